#pragma once
// The hidden waveform player (the main window's MoviePlayerW): a non-visual
// movie holder with the few properties of the legacy waveform creation. The
// waveform loading installs the movie that the legacy creation opened in it;
// the waveform view takes it as its player.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/MemoryModule.h"

namespace platform {
class Movie;
}

class WaveformPlayer {
  public:
    WaveformPlayer();

    // Nothing in the program reads SoundMemoryBlock, lastError,
    // SoundSampleRate, BitSize or isPlaying; they are kept with their start
    // values.
    std::shared_ptr<MemoryModule::MemoryBlock> SoundMemoryBlock;  // nil
    std::string lastError;
    std::int32_t SoundSampleRate = 0;
    std::int32_t BitSize = 8;
    // The movie of the most recent legacy waveform creation.
    std::shared_ptr<platform::Movie> m;
    bool isPlaying = false;

    // The player's own movie; nil while none is installed. Installing one
    // puts the position at its start.
    const std::shared_ptr<platform::Movie>& Movie() const { return movie_; }
    void SetMovie(std::shared_ptr<platform::Movie> movie);
    // The installed movie's duration in seconds: the measured one when it is
    // known, until then the container's figure; 0 without a movie. Never
    // waits for the measurement (GUI thread).
    double Duration() const;
    // Seconds into the movie, kept within 0 .. Duration(); stays 0 without a
    // movie.
    double Position() const { return position_; }
    void SetPosition(double seconds);

    // Puts the position at fraction x songDuration, when it is not there
    // already. songDuration is the duration of the main window's song player,
    // which the caller passes in.
    void SetPlayerPosition(double fraction, double songDuration);

  private:
    std::shared_ptr<platform::Movie> movie_;
    double position_ = 0;
};
