// A long song played far in by hand on the real main window while its
// decoding from the start is still in its first seconds (held there): a click
// on the waveform near its end then space, the mark in set there then Return,
// or a click there then R, and the song is heard from there.
// A song that can be read in order only waits instead, and the position label
// says the song is still being read rather than showing a clock that stands
// still; once the decoding gets there the clock runs from where it was asked.

#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/PlayerConstants.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"
#include "tests/shell/ProgramWindowFixture.h"
#include "tests/support/ForwardingDecoder.h"
#include "tests/support/ForwardingMovie.h"
#include "tests/support/HeldFrontMovie.h"

namespace {

constexpr double kFarSongSeconds = 60;
constexpr double kFarHeldSeconds = 2;
constexpr double kFarClickAt = 0.9;  // of the waveform's width

// A song whose container estimates its length longer than its sound, as a
// fragmented MP4's estimate is where its first packets are smaller than the
// rest: everything else is the real song's, its measured length too.
constexpr double kEstimateOver = 1.1;

class LongEstimateDecoder : public testsupport::ForwardingDecoder {
  public:
    using ForwardingDecoder::ForwardingDecoder;
    double durationEstimate() const override {
        return decoder_->durationEstimate() * kEstimateOver;
    }
};

class LongEstimateMovie : public testsupport::ForwardingMovie {
  public:
    using ForwardingMovie::ForwardingMovie;
    std::unique_ptr<platform::AudioDecoder> OpenDecoder(int channels, int rate,
                                                        std::string* reason) const override {
        auto decoder = movie_->OpenDecoder(channels, rate, reason);
        if (!decoder) return decoder;
        return std::make_unique<LongEstimateDecoder>(std::move(decoder));
    }
};

// While it lives, every movie the program opens has its decoding from the
// start held after the first seconds (and, with longEstimates, its length
// estimated long).
class HeldFronts {
  public:
    explicit HeldFronts(bool longEstimates = false) {
        platform::SetMovieOpenHook([this, longEstimates](std::shared_ptr<platform::Movie> movie) {
            if (longEstimates) movie = std::make_shared<LongEstimateMovie>(std::move(movie));
            auto held = std::make_shared<testsupport::HeldFrontMovie>(
                std::move(movie), static_cast<std::int64_t>(kFarHeldSeconds * 44100));
            std::lock_guard lock(mutex_);
            movies_.push_back(held);
            return std::shared_ptr<platform::Movie>(held);
        });
    }
    ~HeldFronts() {
        platform::SetMovieOpenHook({});
        ReleaseAll();
    }
    void ReleaseAll() {
        std::lock_guard lock(mutex_);
        for (const auto& movie : movies_) movie->Release();
    }
    std::int64_t MostFrontFrames() {
        std::lock_guard lock(mutex_);
        std::int64_t most = 0;
        for (const auto& movie : movies_) most = std::max(most, movie->FrontFrames());
        return most;
    }

  private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<testsupport::HeldFrontMovie>> movies_;
};

class FarPlayScenario : public ProgramWindowTest {
  protected:
    platform::FolderItem longSong(const char* name, testsupport::SongFormat format) {
        const auto path = songs / name;
        testsupport::encodeSong(path, format, kFarSongSeconds, 2, 44100, 440);
        return platform::FolderItem(path);
    }
    // A click on the waveform at a fraction of its width.
    void clickAt(double fraction) {
        QWidget& strip = *window->WaveformCanvas1->widget();
        const QPoint at =
            onWindow(strip, QPoint(static_cast<int>(fraction * strip.width()), strip.height() / 2));
        QTest::mouseClick(surface(), Qt::LeftButton, {}, at);
    }
    // A click on the waveform at a fraction of its width, then space.
    void playFrom(double fraction) {
        clickAt(fraction);
        key(Qt::Key_Space);
    }
    double clickedAt() { return kFarClickAt * player().Duration(); }
};

// Each way a user goes far in by hand: the song plays from there, forwards
// or backwards, while its decoding from the start is held in its first
// seconds, and the position label shows the clock.
TEST_F(FarPlayScenario, APlayNearTheEndOfALongSongIsHeardBeforeItsStartIsDecoded) {
    const platform::FolderItem song = longSong("long.mp3", testsupport::SongFormat::Mp3);
    const struct {
        const char* name;
        std::function<void()> play;
        int direction;
    } plays[] = {
        {"a click in the waveform, then Space", [&] { playFrom(kFarClickAt); }, 1},
        {"the mark in set there, then Return (play marks) from the song's start",
         [&] {
             clickAt(kFarClickAt);
             key(Qt::Key_I);
             clickAt(0);
             key(Qt::Key_Return);
         },
         1},
        {"a click in the waveform, then R (backwards)",
         [&] {
             clickAt(kFarClickAt);
             key(Qt::Key_R);
         },
         -1},
    };
    for (const auto& p : plays) {
        SCOPED_TRACE(p.name);
        HeldFronts held;
        ASSERT_TRUE(load(song));
        p.play();
        ASSERT_EQ(Trainer::intPlaying, 1);
        const double from = player().Position();
        EXPECT_NEAR(from, clickedAt(), 0.5);
        ASSERT_TRUE(waitUntil([&] { return p.direction * (player().Position() - from) > 0.3; }));
        EXPECT_LE(held.MostFrontFrames(), static_cast<std::int64_t>(kFarHeldSeconds * 44100))
            << "heard while the decoding from the start was held";
        EXPECT_NE(window->labPosition->Text(), kReadingSongText);
        window->doPause();
        held.ReleaseAll();
    }
}

// A song whose container's estimate of its length is long: once the length
// is measured, a click far in the waveform plays from that point of the
// song, not from that point of the estimate.
TEST_F(FarPlayScenario, AClickFarInPlaysFromThereOnceTheLengthIsMeasuredWhateverTheEstimate) {
    HeldFronts held(true);
    ASSERT_TRUE(load(longSong("long.mp3", testsupport::SongFormat::Mp3)));
    // The program has the song's measured length: its watch for it is over.
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<QTimer*>("songLengthWatch"); }));
    const std::optional<double> measured = player().Movie()->KnownDurationMBS();
    ASSERT_TRUE(measured);
    const double length = *measured;
    EXPECT_NEAR(player().Duration(), length, 0.05);
    playFrom(kFarClickAt);
    ASSERT_EQ(Trainer::intPlaying, 1);
    EXPECT_NEAR(player().Position(), kFarClickAt * length, 0.5);
    EXPECT_LE(held.MostFrontFrames(), static_cast<std::int64_t>(kFarHeldSeconds * 44100))
        << "the song's end was not decoded yet";
    window->doPause();
}

TEST_F(FarPlayScenario, ASongReadInOrderOnlySaysItIsStillBeingReadUntilItsSoundComes) {
    HeldFronts held;
    // Its packets' times do not place its frames: read from its start only.
    ASSERT_TRUE(load(longSong("long.mp2", testsupport::SongFormat::Mp2)));
    playFrom(kFarClickAt);
    ASSERT_EQ(Trainer::intPlaying, 1);
    EXPECT_TRUE(waitUntil([&] { return window->labPosition->Text() == kReadingSongText; }));
    const double from = player().Position();
    EXPECT_NEAR(from, clickedAt(), 0.5);
    held.ReleaseAll();
    ASSERT_TRUE(waitUntil([&] { return player().Position() > from + 0.3; }));
    EXPECT_TRUE(waitUntil([&] {
        return window->labPosition->Text() == Trainer::getTimecode(std::floor(player().Position()));
    }));
}

}  // namespace
