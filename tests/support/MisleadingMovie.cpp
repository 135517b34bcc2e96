/*
 * Gives a FakeMovie a decoder that reads out the stored stereo sound while reporting the claimed
 * length instead of the real one. It can hold back frames until a shared gate flag is set, and it
 * can throw std::bad_alloc where it would end. The movie keeps the sound and the gate in shared
 * pointers and hands both to every decoder OpenDecoder makes, so OpenGate reaches decoders already
 * open. Each decoder keeps its own read position.
 */
#include "tests/support/MisleadingMovie.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

namespace testsupport {

namespace {

class MisleadingDecoder : public platform::AudioDecoder {
  public:
    MisleadingDecoder(std::shared_ptr<const Stereo> sound, int channels, double claimedSeconds,
                      bool throwsAtEnd, long gatedAfterFrames,
                      std::shared_ptr<std::atomic<bool>> gate)
        : sound_(std::move(sound)),
          channels_(channels),
          claimedSeconds_(claimedSeconds),
          throwsAtEnd_(throwsAtEnd),
          gatedAfterFrames_(gatedAfterFrames),
          gate_(std::move(gate)) {}

    int channels() const override { return channels_; }
    int sampleRate() const override { return kTestRate; }
    double durationEstimate() const override { return claimedSeconds_; }
    // Copies up to maxFrames frames into out, with channels_ values per frame. Output channel c
    // takes source channel c%2, so a one-channel output gets the left channel and channels beyond
    // two repeat left and right.
    std::size_t Read(float* out, std::size_t maxFrames) override {
        std::size_t limit = Frames(*sound_);
        // While the gate is shut, only the first gatedAfterFrames_ frames can be read. A read at
        // that point blocks, polling every millisecond, until the gate opens or 60 seconds pass.
        if (gatedAfterFrames_ >= 0 && !gate_->load()) {
            limit = std::min(limit, static_cast<std::size_t>(gatedAfterFrames_));
            // A test that never opens the gate is not kept waiting for ever.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (next_ >= limit && !gate_->load() && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The gate is checked again after the wait, so the rest of the sound follows at once.
            // After a time-out the limit stays, and the read ends (or throws) below.
            if (gate_->load()) limit = Frames(*sound_);
        }
        if (next_ >= limit) {
            if (throwsAtEnd_) throw std::bad_alloc();
            return 0;
        }
        // For example, with 1000 frames, next_ at 900 and maxFrames 512, n is 100.
        const std::size_t n = std::min(maxFrames, limit - next_);
        for (std::size_t i = 0; i < n; ++i) {
            for (int c = 0; c < channels_; ++c) {
                out[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)] =
                    (*sound_)[2 * (next_ + i) + static_cast<std::size_t>(c % 2)];
            }
        }
        next_ += n;
        return n;
    }
    // Every seek is refused.
    bool Seek(double) override { return false; }

  private:
    std::shared_ptr<const Stereo> sound_;
    int channels_;
    double claimedSeconds_;
    bool throwsAtEnd_;
    long gatedAfterFrames_;
    std::shared_ptr<std::atomic<bool>> gate_;
    // The next source frame to give; only Read advances it.
    std::size_t next_ = 0;
};

}  // namespace

MisleadingMovie::MisleadingMovie(MisleadingSound sound)
    : FakeMovie(sound.sound),
      sound_(std::make_shared<const Stereo>(std::move(sound.sound))),
      claimedSeconds_(sound.claimedSeconds),
      throwsAtEnd_(sound.throwsAtEnd),
      gatedAfterFrames_(sound.gatedAfterFrames) {}

std::unique_ptr<platform::AudioDecoder> MisleadingMovie::OpenDecoder(int channels, int,
                                                                     std::string*) const {
    // A channel count of zero or less means stereo.
    return std::make_unique<MisleadingDecoder>(sound_, channels > 0 ? channels : 2, claimedSeconds_,
                                               throwsAtEnd_, gatedAfterFrames_, gate_);
}

}  // namespace testsupport
