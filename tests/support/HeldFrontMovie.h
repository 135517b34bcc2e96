#pragma once
// A real song whose decoding from its start stops after a number of frames
// until the test lets it go on: what a long song's decoding looks like while
// it has not got far yet, held there for as long as a test needs. Everything
// else is the real movie's: its length, and its index, through which the
// player decodes from anywhere else (left out when asked, for a song read in
// order only). Any thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"
#include "tests/support/ForwardingMovie.h"

namespace testsupport {

class HeldFrontMovie : public ForwardingMovie {
  public:
    // The decoding from the start gives heldAfterFrames frames, then waits
    // for Release (a minute at most).
    HeldFrontMovie(std::shared_ptr<platform::Movie> movie, std::int64_t heldAfterFrames,
                   bool withIndex = true)
        : ForwardingMovie(std::move(movie)),
          heldAfterFrames_(heldAfterFrames),
          withIndex_(withIndex) {}

    void Release() { released_->store(true); }
    // Frames the decoding from the start has given so far.
    std::int64_t FrontFrames() const { return given_->load(); }

    std::unique_ptr<platform::AudioDecoder> OpenDecoder(int channels, int rate,
                                                        std::string* reason) const override;
    std::unique_ptr<platform::SoundIndex> OpenIndex(int channels, int rate) const override {
        return withIndex_ ? movie_->OpenIndex(channels, rate) : nullptr;
    }

  private:
    const std::int64_t heldAfterFrames_;
    const bool withIndex_;
    const std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<std::int64_t>> given_ =
        std::make_shared<std::atomic<std::int64_t>>(0);
};

}  // namespace testsupport
