/*
 * Holds the hidden player's movie and keeps its position between 0 and the movie's duration;
 * installing a movie resets the position.
 */
#include "engine/WaveformPlayer.h"

#include <algorithm>

#include "platform/media/Movie.h"

WaveformPlayer::WaveformPlayer() {
    BitSize = 8;
    isPlaying = false;
}

void WaveformPlayer::SetMovie(std::shared_ptr<platform::Movie> movie) {
    movie_ = std::move(movie);
    position_ = 0;
}

double WaveformPlayer::Duration() const {
    if (!movie_) return 0.0;
    // The measured duration when it is known, otherwise the estimate; this never waits for the
    // measurement.
    return movie_->KnownDurationMBS().value_or(movie_->EstimatedDurationMBS());
}

void WaveformPlayer::SetPosition(double seconds) {
    // !(seconds > 0) also catches NaN and negative values, putting the position at 0.
    if (!movie_ || !(seconds > 0)) {
        position_ = 0;
        return;
    }
    position_ = std::min(seconds, Duration());
}

void WaveformPlayer::SetPlayerPosition(double fraction, double songDuration) {
    double target = fraction * songDuration;
    // An exact comparison: a target equal to the current position does nothing.
    if (position_ != target) SetPosition(target);
}
