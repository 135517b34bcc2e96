#pragma once
// A song whose measured length reaches the program at a moment the test
// chooses, for tests of what depends on when it arrives: the real movie the
// program opened, whose KnownDurationMBS answers nothing until its cue. Once
// it answers, it waits for the real measurement, so the length is there at
// that very question. Until a length held back is released, the player's
// decode gets no further than the container's estimate either: a short song
// decoded whole would tell its length too. While a ScopedLengthCue lives,
// every movie the program opens of the given file is one of these.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"
#include "tests/support/ForwardingMovie.h"

namespace testsupport {

enum class LengthArrives {
    BeforeTheFirstQuestion,      // known when first asked (a short song's, or a quick machine's)
    RightAfterTheFirstQuestion,  // the first asker hears nothing, every later one the length
    WhenReleased,                // nothing until the test calls Release
};

class LengthOnCue : public ForwardingMovie {
  public:
    LengthOnCue(std::shared_ptr<platform::Movie> movie, LengthArrives arrives);

    void Release() { released_->store(true); }

    std::optional<double> KnownDurationMBS() override;
    void StartDurationMBS() override {}
    std::unique_ptr<platform::AudioDecoder> OpenDecoder(int channels, int rate,
                                                        std::string* reason) const override;
    // Read from its start only: a decoding from anywhere else that met the
    // song's end would tell its length too.
    std::unique_ptr<platform::SoundIndex> OpenIndex(int, int) const override { return nullptr; }

  private:
    const LengthArrives arrives_;
    const std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> questions_{0};
};

// While it lives, the movies opened of file measure their length on cue.
class ScopedLengthCue {
  public:
    ScopedLengthCue(std::filesystem::path file, LengthArrives arrives);
    ~ScopedLengthCue();
    ScopedLengthCue(const ScopedLengthCue&) = delete;
    ScopedLengthCue& operator=(const ScopedLengthCue&) = delete;

    // The length arrives for every movie opened so far (WhenReleased), as
    // it does when the object goes.
    void Release();

  private:
    // Shared with the hook, which a worker may still be running when the
    // object goes.
    struct Opened {
        std::mutex mutex;
        std::vector<std::weak_ptr<LengthOnCue>> movies;
    };
    std::shared_ptr<Opened> opened_ = std::make_shared<Opened>();
};

}  // namespace testsupport
