/*
 * Lets a test choose when a movie's length becomes known. LengthOnCue answers KnownDurationMBS
 * with nothing until its cue, and under WhenReleased it also wraps each decoder so that it stalls
 * at the estimated length until released. ScopedLengthCue sets an open hook that wraps only the
 * movies of one path and keeps weak references to them, so Release and its destructor can let them
 * all go.
 */
#include "tests/support/LengthOnCue.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/support/ForwardingDecoder.h"

namespace testsupport {

namespace {

// The player's decoder, which gives nothing past the estimate until the
// length is released (a test that never releases it is not kept waiting
// for ever).
class DecoderHeldAtTheEstimate : public ForwardingDecoder {
  public:
    DecoderHeldAtTheEstimate(std::unique_ptr<platform::AudioDecoder> decoder,
                             std::shared_ptr<std::atomic<bool>> released)
        : ForwardingDecoder(std::move(decoder)),
          released_(std::move(released)),
          estimatedFrames_(static_cast<std::size_t>(
              std::max(0.0, decoder_->durationEstimate() * decoder_->sampleRate()))) {}

    std::size_t Read(float* out, std::size_t maxFrames) override {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Waits only once the estimate is reached; after a minute without a release, reads go on
        // uncapped.
        while (next_ >= estimatedFrames_ && !released_->load() &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!released_->load() && next_ < estimatedFrames_)
            maxFrames = std::min(maxFrames, estimatedFrames_ - next_);
        const std::size_t got = decoder_->Read(out, maxFrames);
        next_ += got;
        return got;
    }
    bool Seek(double seconds) override {
        if (!decoder_->Seek(seconds)) return false;
        // Moves the held position along with the seek, only when the inner seek succeeded; a
        // negative time counts as frame 0.
        next_ = static_cast<std::size_t>(std::max(0.0, seconds * decoder_->sampleRate()));
        return true;
    }

  private:
    const std::shared_ptr<std::atomic<bool>> released_;
    const std::size_t estimatedFrames_;
    std::size_t next_ = 0;
};

}  // namespace

LengthOnCue::LengthOnCue(std::shared_ptr<platform::Movie> movie, LengthArrives arrives)
    : ForwardingMovie(std::move(movie)), arrives_(arrives) {}

std::optional<double> LengthOnCue::KnownDurationMBS() {
    // Every call counts, whatever the mode.
    const int question = questions_.fetch_add(1);
    switch (arrives_) {
        case LengthArrives::BeforeTheFirstQuestion:
            break;
        case LengthArrives::RightAfterTheFirstQuestion:
            if (question == 0) return std::nullopt;
            break;
        case LengthArrives::WhenReleased:
            if (!released_->load()) return std::nullopt;
            break;
    }
    // Asks the wrapped movie for its full duration once the cue has come.
    return movie_->DurationMBS();
}

std::unique_ptr<platform::AudioDecoder> LengthOnCue::OpenDecoder(int channels, int rate,
                                                                 std::string* reason) const {
    std::unique_ptr<platform::AudioDecoder> decoder = movie_->OpenDecoder(channels, rate, reason);
    // Only WhenReleased holds decoding; the other modes give the decoder unwrapped.
    if (!decoder || arrives_ != LengthArrives::WhenReleased) return decoder;
    return std::make_unique<DecoderHeldAtTheEstimate>(std::move(decoder), released_);
}

ScopedLengthCue::ScopedLengthCue(std::filesystem::path file, LengthArrives arrives) {
    // The hook holds the shared list rather than this object; the lock guards that list against
    // Release.
    platform::SetMovieOpenHook(
        [opened = opened_, file = std::move(file),
         arrives](std::shared_ptr<platform::Movie> movie) -> std::shared_ptr<platform::Movie> {
            if (movie->File().path() != file) return movie;
            auto cued = std::make_shared<LengthOnCue>(std::move(movie), arrives);
            const std::lock_guard lock(opened->mutex);
            // Weak references, so the cue keeps no movie alive; Release skips those already gone.
            opened->movies.push_back(cued);
            return cued;
        });
}

ScopedLengthCue::~ScopedLengthCue() {
    platform::SetMovieOpenHook({});
    Release();  // nothing stays held back for the songs still loaded
}

void ScopedLengthCue::Release() {
    const std::lock_guard lock(opened_->mutex);
    for (const std::weak_ptr<LengthOnCue>& movie : opened_->movies)
        if (const std::shared_ptr<LengthOnCue> m = movie.lock()) m->Release();
}

}  // namespace testsupport
