/*
 * Wraps each decoder that the movie opens so that reading stalls once the frame count reaches the
 * hold, until Release or until a minute passes.
 */
#include "tests/support/HeldFrontMovie.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/support/ForwardingDecoder.h"

namespace testsupport {

namespace {

constexpr auto kHeldAtMost = std::chrono::seconds(60);

class HeldDecoder : public ForwardingDecoder {
  public:
    HeldDecoder(std::unique_ptr<platform::AudioDecoder> decoder, std::int64_t heldAfter,
                std::shared_ptr<std::atomic<bool>> released,
                std::shared_ptr<std::atomic<std::int64_t>> given)
        : ForwardingDecoder(std::move(decoder)),
          heldAfter_(heldAfter),
          released_(std::move(released)),
          given_(std::move(given)) {}

    std::size_t Read(float* out, std::size_t maxFrames) override {
        const auto giveUp = std::chrono::steady_clock::now() + kHeldAtMost;
        // Every decoder this movie opens shares one count and one release flag, so their frames
        // add up toward the same hold.
        while (given_->load() >= heldAfter_ && !released_->load() &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!released_->load()) {
            const std::int64_t left = std::max<std::int64_t>(heldAfter_ - given_->load(), 0);
            // Cuts the read so that it stops exactly at the hold: with a hold of 10000 and 8192
            // frames already given, an 8192-frame read gives 1808.
            maxFrames = std::min(maxFrames, static_cast<std::size_t>(left));
            if (maxFrames == 0) maxFrames = 1;  // held no longer: the limit passed
        }
        const std::size_t got = decoder_->Read(out, maxFrames);
        // Counted after the read, with what the inner decoder actually gave.
        given_->fetch_add(static_cast<std::int64_t>(got));
        return got;
    }

  private:
    const std::int64_t heldAfter_;
    const std::shared_ptr<std::atomic<bool>> released_;
    const std::shared_ptr<std::atomic<std::int64_t>> given_;
};

}  // namespace

std::unique_ptr<platform::AudioDecoder> HeldFrontMovie::OpenDecoder(int channels, int rate,
                                                                    std::string* reason) const {
    std::unique_ptr<platform::AudioDecoder> decoder = movie_->OpenDecoder(channels, rate, reason);
    // A failed open passes through unwrapped, with whatever reason the wrapped movie gave.
    if (!decoder) return decoder;
    return std::make_unique<HeldDecoder>(std::move(decoder), heldAfterFrames_, released_, given_);
}

}  // namespace testsupport
