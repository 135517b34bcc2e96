// Trainer::getWaveForm: the outcomes of a build, the export fallback and
// cancelling.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/WavePictures.h"
#include "engine/WaveformExtraction.h"
#include "tests/support/FakeWaveMovie.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::FakeSound;
using testsupport::FakeWaveMovie;
using wave::WaveOutcome;

// Builds a request for a file in the scratch folder, with a fixed key, generation 7 and 3
// decoders. Its scratch folder for exported copies is the Cache subfolder, which the export test
// checks each copy's path against.
wave::WaveBuildRequest requestFor(const std::string& name, const std::filesystem::path& scratch) {
    wave::WaveBuildRequest r;
    r.file = platform::FolderItem(scratch / name);
    r.key = "abc";
    r.generation = 7;
    r.scratchFolder = platform::FolderItem(scratch / "Cache");
    r.decoders = 3;
    return r;
}

// True only when the picture exists and its image equals a freshly made placeholder of that kind,
// so a null picture never counts as a placeholder.
bool isPlaceholder(const platform::PicturePtr& pic, wave::Placeholder kind) {
    auto expected = wave::makePlaceholder(kind);
    return pic && pic->image() == expected->image();
}

// Runs one request per song through a table and checks both the outcome and which picture comes
// back. No request here allows an export.
TEST(WaveformExtraction, OutcomeBySong) {
    testsupport::TempFolder home;
    testsupport::FakeWaveMedia media;
    FakeSound video = testsupport::SwellingSound(20);
    video.hasVideoTrack = true;
    FakeSound silent = testsupport::SwellingSound(20);
    // Unreadable from 0 on, so no sound can be read at all; the table expects this to fail rather
    // than give a flat line.
    silent.unreadableFrom = 0;
    FakeSound broken = testsupport::SwellingSound(40);
    // Readable only before 20 of the 40 it was made with, so the reading stops part-way; the table
    // expects a Partial outcome with a drawn waveform.
    broken.unreadableFrom = 20;
    FakeSound quiet = testsupport::SwellingSound(20);
    // Every sample is zero: the reading succeeds, but the table expects the flat placeholder
    // rather than a drawn wave.
    quiet.sample = [](std::int64_t) { return std::int16_t{0}; };
    // Ordinary readable sounds under several names. All but song.mp3 and song.aif carry extensions
    // the table treats as video, upper case included, though none of their sounds has a video
    // track.
    for (const char* name :
         {"song.mp3", "clip.mov", "CLIP.MOV", "clip.mp4", "clip.dat", "x.4v", "song.aif"}) {
        media.sounds[name] = testsupport::SwellingSound(20);
    }
    media.sounds["film.mp3"] = video;
    media.sounds["mute.mp3"] = silent;
    media.sounds["broken.mp3"] = broken;
    media.sounds["quiet.mp3"] = quiet;

    struct Case {
        const char* file;
        WaveOutcome outcome;
        const char* picture;  // "flat", "failure" or "wave"
    } cases[] = {
        {"song.mp3", WaveOutcome::Complete, "wave"},
        {"song.aif", WaveOutcome::Complete, "wave"},
        {"clip.mov", WaveOutcome::Video, "flat"},  // sound only, but a video's extension
        {"CLIP.MOV", WaveOutcome::Video, "flat"},
        {"clip.mp4", WaveOutcome::Video, "flat"},
        {"clip.dat", WaveOutcome::Video, "flat"},
        {"x.4v", WaveOutcome::Video, "flat"},
        {"film.mp3", WaveOutcome::Video, "flat"},          // a video track
        {"missing.mp3", WaveOutcome::Failure, "failure"},  // not a movie
        {"mute.mp3", WaveOutcome::Failure, "failure"},     // no readable sound: never a flat line
        {"broken.mp3", WaveOutcome::Partial, "wave"},      // shown, not to be cached
        {"quiet.mp3", WaveOutcome::Complete, "flat"},      // silence: a flat waveform
    };
    // Each case builds from scratch with a stillWanted that always answers yes, so no case is
    // cancelled.
    for (const Case& c : cases) {
        auto result = Trainer::getWaveForm(requestFor(c.file, home.path()), media.media(),
                                           testsupport::AlwaysWanted);
        EXPECT_EQ(result.outcome, c.outcome) << c.file;
        const std::string p = c.picture;
        if (p == "flat") {
            EXPECT_TRUE(isPlaceholder(result.picture, wave::Placeholder::Flat)) << c.file;
        } else if (p == "failure") {
            EXPECT_TRUE(isPlaceholder(result.picture, wave::Placeholder::Failure)) << c.file;
        } else {
            ASSERT_TRUE(result.picture) << c.file;
            // A drawn waveform is 836 by 44 pixels, and it must not equal the flat placeholder.
            EXPECT_EQ(result.picture->Width(), 836);
            EXPECT_EQ(result.picture->Height(), 44);
            EXPECT_FALSE(isPlaceholder(result.picture, wave::Placeholder::Flat)) << c.file;
        }
    }
    // Even mute.mp3, whose raw sound cannot be read, makes no exported copy, because none of these
    // requests set allowExport.
    EXPECT_TRUE(media.exports.empty());
}

// A song of even loudness throughout: every full window reaches the peak, so
// the columns fill the picture's height from the left edge on (only the last
// few columns, whose windows run past the end, may be shorter).
TEST(WaveformExtraction, EvenLoudnessFillsTheColumns) {
    testsupport::TempFolder home;
    testsupport::FakeWaveMedia media;
    FakeSound even = testsupport::SwellingSound(95);
    // Alternating between +20000 and -20000 gives every window of two or more frames the same
    // peak.
    even.sample = [](std::int64_t f) { return std::int16_t(f % 2 ? 20000 : -20000); };
    media.sounds["song.mp3"] = even;
    auto result = Trainer::getWaveForm(requestFor("song.mp3", home.path()), media.media(),
                                       testsupport::AlwaysWanted);
    ASSERT_EQ(result.outcome, WaveOutcome::Complete);
    ASSERT_TRUE(result.picture);
    // Only the first 800 of the 836 columns are checked, which leaves out the last 36. Every
    // checked pixel must be the wave colour.
    for (int x = 0; x < 800; ++x)
        for (int y = 0; y < 44; ++y)
            ASSERT_EQ(result.picture->PixelAt(x, y), wave::kWaveColor) << x << "," << y;
}

TEST(WaveformExtraction, ExportFallbackReadsATemporaryCopyAndDeletesIt) {
    testsupport::TempFolder home;
    testsupport::FakeWaveMedia media;
    FakeSound raw = testsupport::SwellingSound(20);
    raw.unreadableFrom = 0;  // the song's sound cannot be read raw
    media.sounds["song.m4p"] = raw;

    // song.m4p's raw sound fails, so this build can only succeed through an exported copy.
    auto request = requestFor("song.m4p", home.path());
    request.allowExport = true;
    media.exportedSound = testsupport::SwellingSound(20);  // the export can be read
    auto m = media.media();
    auto first = Trainer::getWaveForm(request, m, testsupport::AlwaysWanted);
    // The second build differs only in its generation, and the copies made by the two builds must
    // lie at different paths.
    request.generation = 8;
    auto second = Trainer::getWaveForm(request, m, testsupport::AlwaysWanted);

    EXPECT_EQ(first.outcome, WaveOutcome::Complete);
    EXPECT_EQ(second.outcome, WaveOutcome::Complete);
    // The copy's sound is measured as the song's own would be.
    media.sounds["direct.mp3"] = testsupport::SwellingSound(20);
    auto direct =
        Trainer::getWaveForm(requestFor("direct.mp3", home.path()), m, testsupport::AlwaysWanted);
    ASSERT_TRUE(first.picture && direct.picture);
    // The copy's picture must match, pixel for pixel, one built directly from an identical
    // readable sound.
    EXPECT_TRUE(first.picture->image() == direct.picture->image());
    // Each of the two builds exported once, and media.exports keeps the path each copy was written
    // to.
    ASSERT_EQ(media.exports.size(), 2u);
    EXPECT_NE(media.exports[0], media.exports[1]) << "each build has its own file";
    for (const auto& p : media.exports) {
        // Copies go into the request's scratch folder as .aif files and no longer exist once
        // getWaveForm returns.
        EXPECT_EQ(p.parent_path(), home.path() / "Cache");
        EXPECT_EQ(p.extension(), ".aif");
        EXPECT_FALSE(std::filesystem::exists(p)) << "deleted after the build";
    }

    // Without allowExport the same unreadable song ends in Failure, and the export list stays at
    // two.
    request.allowExport = false;
    EXPECT_EQ(Trainer::getWaveForm(request, m, testsupport::AlwaysWanted).outcome,
              WaveOutcome::Failure);
    EXPECT_EQ(media.exports.size(), 2u) << "no export without leave";
}

// Cancellation is tested at four depths by letting the stillWanted callback answer yes only to its
// first stopAt - 1 calls.
TEST(WaveformExtraction, CancelledBuildsGiveNoPicture) {
    testsupport::TempFolder home;
    testsupport::FakeWaveMedia media;
    media.sounds["song.mp3"] = testsupport::SwellingSound(60);
    int asked = 0;
    for (int stopAt : {1, 3, 7, 50}) {  // during the reading, and during the columns
        asked = 0;
        auto result = Trainer::getWaveForm(requestFor("song.mp3", home.path()), media.media(),
                                           [&] { return ++asked < stopAt; });
        EXPECT_EQ(result.outcome, WaveOutcome::Cancelled) << stopAt;
        // A cancelled build gives no picture at all, not even a placeholder.
        EXPECT_FALSE(result.picture);
    }
}

// The open and export hooks are wrapped so the cancel flag turns on in the middle of the call. The
// counts then show which later steps the build still took.
TEST(WaveformExtraction, ACancelDuringALongStepEndsTheBuildBeforeTheNext) {
    // Opening, measuring and exporting take seconds on an hour-long song; a
    // build cancelled meanwhile goes no further.
    testsupport::TempFolder home;
    testsupport::FakeWaveMedia fakes;
    int measured = 0;
    FakeSound raw = testsupport::SwellingSound(20);
    raw.unreadableFrom = 0;  // read through the export
    // Counts every time the raw song's length is asked for.
    raw.onDuration = [&] { ++measured; };
    fakes.sounds["song.m4p"] = raw;
    fakes.exportedSound = testsupport::SwellingSound(20);
    enum class Step { Open, Export };
    struct Case {
        const char* name;
        Step cancelDuring;
        int opens;     // songs opened, the exported copy included
        int measures;  // lengths measured
    } cases[] = {
        {"while opening", Step::Open, 1, 0},
        {"while exporting", Step::Export, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool cancelled = false;
        int opens = 0;
        measured = 0;
        // base keeps the fake media's own functions. media copies them and replaces open and
        // exportAiff with wrappers that count or cancel before delegating to base.
        wave::WaveformMedia base = fakes.media(), media = base;
        media.open = [&](const platform::FolderItem& f) {
            ++opens;
            // Cancelling inside the first open must stop the build before it measures the length,
            // so opens stays 1 and measures 0.
            if (c.cancelDuring == Step::Open) cancelled = true;
            return base.open(f);
        };
        media.exportAiff = [&](platform::Movie& m, const platform::FolderItem& f,
                               const std::function<bool()>& stillWanted) {
            // Cancelling inside the export comes after one open and one measurement of the raw
            // song. The exported copy is never opened, so opens stays 1.
            if (c.cancelDuring == Step::Export) cancelled = true;
            return base.exportAiff(m, f, stillWanted);
        };
        auto request = requestFor("song.m4p", home.path());
        request.allowExport = true;
        // stillWanted reads the flag the wrappers set, so the build sees the cancel only when it
        // next asks.
        auto result = Trainer::getWaveForm(request, media, [&] { return !cancelled; });
        EXPECT_EQ(result.outcome, WaveOutcome::Cancelled);
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(measured, c.measures);
    }
}

}  // namespace
