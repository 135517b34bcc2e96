/*
 * Drives the level meter. The first pass takes the player's current movie and the first sound
 * track from track 1 on, and later passes read only that track's levels. trackIndex_ carries on
 * from the last track looked at, so the final switch-on of further sound tracks resumes after the
 * metered one instead of starting over. The period comes from Trainer::intVURes each time it is
 * asked for.
 */
#include "engine/playThread.h"

#include "engine/Trainer.h"
#include "platform/audio/MoviePlayer.h"
#include "platform/media/Movie.h"

namespace engine {

namespace {
PlaybackDriver* newestPlayThread = nullptr;
}

playThread::playThread(PlaybackWindow& window)
    : PlaybackDriver(newestPlayThread), window_(window) {}

playThread* playThread::Start(PlaybackWindow& window) {
    auto* driver = new playThread(window);
    driver->Run();
    return driver;
}

int playThread::NextPeriodMs() const { return Trainer::intVURes; }

std::shared_ptr<platform::Track> playThread::NextSoundTrack() {
    while (trackIndex_ < movie_->TrackCountMBS()) {
        // The pre-increment makes indices 1-based, and the loop stops once the last track has been
        // looked at.
        std::shared_ptr<platform::Track> track = movie_->GetTrackIndexMBS(++trackIndex_);
        if (track && track->MediaType() == "soun") {
            track->SetSoundLevelMeteringEnabled(true);
            return track;
        }
    }
    return nullptr;
}

bool playThread::Pass() {
    if (!movie_) {
        // The movie is taken only once, so later passes keep metering the same movie.
        movie_ = window_.MoviePlayer1().Movie();
        if (!movie_) return false;  // no song: nothing to meter
        metered_ = NextSoundTrack();
    }
    // A movie with no sound track ends the driver at its first pass.
    if (!metered_) return false;
    if (Trainer::intPlaying != 1) {
        // The play is over: the remaining sound tracks are switched on unread.
        while (NextSoundTrack()) {
        }
        return false;
    }
    int channels = 0, left = 0, right = 0;
    metered_->SoundLevelMeterInfo(channels, left, right);
    // A nonzero Lasterror skips this reading, and the meters keep their last levels.
    if (metered_->Lasterror() == 0) window_.updateVU(left, right);
    return true;
}

}  // namespace engine
