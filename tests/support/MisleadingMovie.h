#pragma once
// A movie whose decoder misleads the player the way real files do: it claims
// a length its sound does not have (the container's estimate), it may give
// its sound only once a gate opens (a long decode still running), and it may
// throw after its sound (a decoder out of memory on a damaged file).

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "tests/support/FakeMovie.h"
#include "tests/support/Signals.h"

namespace testsupport {

struct MisleadingSound {
    Stereo sound;              // what the decoder really gives
    double claimedSeconds;     // the estimate, and the movie's DurationMBS
    bool throwsAtEnd = false;  // throws std::bad_alloc instead of ending
    // Frames given at once; the rest only once the gate opens (open from the
    // start when gatedAfterFrames is negative).
    long gatedAfterFrames = -1;
};

class MisleadingMovie : public FakeMovie {
  public:
    explicit MisleadingMovie(MisleadingSound sound);

    // Lets the decoder give the rest of the sound.
    void OpenGate() { gate_->store(true); }

    double DurationMBS() override { return claimedSeconds_; }
    std::unique_ptr<platform::AudioDecoder> OpenDecoder(int channels, int rate,
                                                        std::string* reason) const override;

  private:
    std::shared_ptr<const Stereo> sound_;
    double claimedSeconds_;
    bool throwsAtEnd_;
    long gatedAfterFrames_;
    std::shared_ptr<std::atomic<bool>> gate_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace testsupport
