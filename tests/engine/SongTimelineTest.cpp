// One timeline per song, in every common format: the decoded sound, the
// measured length, the player's song and the waveform's columns agree sample
// for sample, FFmpeg's own decoding gives as much, and a loop of the song's
// last 0.8 s repeats exactly as a WAV's. A file whose readers could not
// agree is refused.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/WavePictures.h"
#include "engine/WaveformExtraction.h"
#include "engine/WaveformMedia.h"
#include "platform/audio/MoviePlayer.h"
#include "platform/media/Movie.h"
#include "platform/media/SoundDuration.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/PlayerRender.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThreadReads.h"

namespace {

namespace fs = std::filesystem;
using platform::MoviePlayer;
using testsupport::Mp4Edit;
using testsupport::SongFormat;
using namespace testsupport;

constexpr double kLoopSeconds = 0.8;
// The burst sits this far before the song's end, inside the loop.
constexpr double kBurstBeforeEnd = 0.35;
constexpr double kBurstHz = 2000;
constexpr int kColumns = 836;

// Silence with one short 2 kHz burst (a raised cosine 10 ms wide) whose
// middle is at burstAt.
std::vector<std::int16_t> BurstSong(double seconds, int rate, double burstAt) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::llround(seconds * rate)), 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = (t - burstAt) / 0.005;
        if (std::fabs(x) >= 1) continue;
        const double v = 0.5 * std::cos(x * M_PI / 2) * std::sin(2 * M_PI * kBurstHz * t);
        samples[i] = static_cast<std::int16_t>(std::lround(v * 32767));
    }
    return samples;
}

// The middle, in columns (column x spans x .. x + 1), of the columns drawn at
// least half as high as the highest one.
double LoudestColumns(const platform::Picture& pic) {
    std::vector<int> heights(static_cast<std::size_t>(pic.Width()), 0);
    int highest = 0;
    for (int x = 0; x < pic.Width(); ++x) {
        int& h = heights[static_cast<std::size_t>(x)];
        while (h < wave::kMidlineY && pic.PixelAt(x, wave::kMidlineY - 1 - h) == wave::kWaveColor) {
            ++h;
        }
        highest = std::max(highest, h);
    }
    int first = -1, last = -1;
    for (int x = 0; x < pic.Width(); ++x) {
        if (highest == 0 || 2 * heights[static_cast<std::size_t>(x)] < highest) continue;
        if (first < 0) first = x;
        last = x;
    }
    return (first + last + 1) / 2.0;
}

// How a case's file is made from the song as encoded: copied packet for
// packet into another container as `ffmpeg [-itsoffset] -c copy` does, then
// its MP4 boxes edited by hand.
struct Remake {
    const char* copyMuxer = nullptr;    // copied into this container
    const char* copyOptions = nullptr;  // with the muxer's own options
    double offsetSeconds = 0;           // every packet this much later
    // The sound track's edit list written anew for a song of seconds.
    std::vector<Mp4Edit> (*edits)(double seconds) = nullptr;
    // How much later the edits play the sound on the song's timeline than
    // it was written (earlier, by what they skip, when negative).
    double editShift = 0;
    double fragmentShift = 0;             // every fragment decoded this much later
    std::uint32_t firstPacketClaims = 0;  // bytes, when set
    // The first run of the fragment claimingFragment claims so many packets
    // that all runs together claim runsClaim, when set; it then stands at
    // runPlace.
    std::uint32_t runsClaim = 0;
    std::size_t claimingFragment = 0;
    testsupport::RunPlace runPlace = testsupport::RunPlace::TrackFragment;
    // A run claiming so many packets among the sample description's boxes,
    // when set.
    std::uint32_t describedRunClaims = 0;
    bool unknownFirstBox = false;  // a box no reader knows opens the file
    std::size_t coverBytes = 0;    // a cover picture in the movie box
};

// Where a file that its readers could not agree on is refused.
enum class Refused {
    No,
    // By Movie::Open, with the reason.
    WhenOpened,
    // Once its length is measured (the window says so then): 0 s, and the
    // reason as Movie::UnreadableReason gives it (none for a song without
    // sound).
    WhenMeasured,
};

struct FormatCase {
    const char* name;
    SongFormat format;
    int rate = 44100;
    SongOptions options = {};
    // The file tells the encoder's delay (a gapless header, an edit list,
    // pre-skip), so the burst plays where it was written; MP3 without the
    // header, raw AAC and AVI carry nothing of it, nor an MP4 whose movie
    // header FFmpeg writes before its fragments, and FFmpeg keeps whole
    // packets at the ends of each of several edits.
    bool delayKnown = true;
    Remake remake = {};
    // Named as a video (".avi"): the flat picture stands for its waveform.
    bool videoName = false;
    Refused refused = Refused::No;
    // The reason it is refused with; "{size}" stands for the file's size,
    // as the reason tells it.
    const char* reason = "";
    // Opened from its header alone: the opener reads no more than this of
    // it on the window's thread (0: not checked).
    std::uint64_t headerBytes = 0;
    // The length estimated before the measurement is this close (0: not
    // checked).
    double estimateWithin = 0;
};

// The song a case plays: its sound as encoded, seconds long, then remade.
fs::path MakeSong(const fs::path& folder, const FormatCase& f, double seconds, double burstAt) {
    fs::path path = folder / (std::string("song.") + testsupport::extensionFor(f.format));
    testsupport::encodeSamples(path, f.format, BurstSong(seconds, f.rate, burstAt), f.rate,
                               f.options);
    const Remake& remake = f.remake;
    if (remake.copyMuxer) {
        // Named as a song: a sound-only MP4 named ".mp4" would draw as a video.
        const fs::path copy = folder / "copied.m4a";
        testsupport::copySong(path, copy,
                              {.offsetSeconds = remake.offsetSeconds,
                               .muxer = remake.copyMuxer,
                               .muxerOptions = remake.copyOptions});
        fs::remove(path);
        path = copy;
    }
    if (remake.edits) testsupport::writeEditList(path, remake.edits(seconds));
    if (remake.fragmentShift != 0) testsupport::shiftFragmentTimes(path, remake.fragmentShift);
    if (remake.firstPacketClaims > 0) {
        testsupport::claimFirstPacketBytes(path, remake.firstPacketClaims);
    }
    if (remake.runsClaim > 0) {
        testsupport::claimRunPackets(path, remake.claimingFragment, remake.runsClaim,
                                     remake.runPlace);
    }
    if (remake.describedRunClaims > 0) {
        testsupport::hideRunInSampleDescription(path, remake.describedRunClaims);
    }
    if (remake.unknownFirstBox) testsupport::prependUnknownBox(path);
    if (remake.coverBytes > 0) testsupport::addCoverToMovieHeader(path, remake.coverBytes);
    return path;
}

// Edit lists of the rows, for a song of s seconds.
std::vector<Mp4Edit> EditSkippingIntoTheSound(double s) { return {{s - 0.1, 0.1}}; }
std::vector<Mp4Edit> EditPastTheSoundsEnd(double s) { return {{s + 1, 0}}; }
std::vector<Mp4Edit> FivePiecesOfTheSound(double s) { return piecesOfTheSound(s, 5); }
std::vector<Mp4Edit> SixtyFivePiecesOfTheSound(double s) { return piecesOfTheSound(s, 65); }
std::vector<Mp4Edit> EditPastTheMedia(double s) { return {{5, s + 5}}; }
std::vector<Mp4Edit> EmptyEditThenPastTheMedia(double s) { return {{2}, {5, s + 5}}; }
std::vector<Mp4Edit> EditClosedByAnEmptyEdit(double s) { return {{s, 0}, {2}}; }

// Fragments of a quarter of a second: a song of a second has four.
constexpr const char* kQuarterSecondFragments =
    "movflags=frag_keyframe+empty_moov:frag_duration=250000";

// The reason a refused case's file is given.
std::string ReasonFor(const FormatCase& f, const fs::path& file) {
    std::string reason = f.reason;
    if (const auto size = reason.find("{size}"); size != std::string::npos) {
        reason.replace(size, 6, sizeAsTold(file));
    }
    return reason;
}

// Held against a refused file's reading: a small song's memory (a loaded
// 5-minute song is resident in some 44 MB).
constexpr double kSmallSongMb = 64;

// The length FFmpeg's own decoding gives a song may differ from the
// player's by the encoder's padding of the last frame, which the player
// cuts where the file tells the sound's end: at most a frame of the
// longest codec here (Vorbis's 2048 samples).
constexpr double kOneCodecFrame = 2048;

TEST(SongTimeline, EveryReaderOfASongAgreesOnItsSamplesInEveryFormat) {
    const FormatCase formats[] = {
        {.name = "wav", .format = SongFormat::Wav},
        {.name = "mp3 with a gapless header", .format = SongFormat::Mp3},
        {.name = "mp3 without one",
         .format = SongFormat::Mp3,
         .options = {.xingHeader = false},
         .delayKnown = false},
        {.name = "vbr mp3", .format = SongFormat::Mp3, .options = {.variableBitRate = true}},
        {.name = "m4a", .format = SongFormat::M4a},
        {.name = "raw aac", .format = SongFormat::Aac, .delayKnown = false},
        {.name = "flac", .format = SongFormat::Flac},
        {.name = "ogg vorbis", .format = SongFormat::OggVorbis},
        {.name = "opus", .format = SongFormat::Opus, .rate = 48000},
        {.name = "opus in webm", .format = SongFormat::OpusWebm, .rate = 48000},
        {.name = "fragmented mp4", .format = SongFormat::FragmentedMp4, .delayKnown = false},
        {.name = "gapless mp3 copied into an mp4",
         .format = SongFormat::Mp3,
         .remake = {.copyMuxer = "mp4"}},
        {.name = "mp3 in avi",
         .format = SongFormat::AviMp3,
         .delayKnown = false,
         .videoName = true},
        {.name = "pcm in avi", .format = SongFormat::AviPcm, .videoName = true},
        {.name = "m4a copied 2 s later (an empty edit first)",
         .format = SongFormat::M4a,
         .remake = {.copyMuxer = "ipod", .offsetSeconds = 2}},
        {.name = "an edit list that skips into the sound",
         .format = SongFormat::M4a,
         .remake = {.edits = EditSkippingIntoTheSound, .editShift = -0.1}},
        {.name = "an edit list past the sound's end",
         .format = SongFormat::M4a,
         .remake = {.edits = EditPastTheSoundsEnd}},
        {.name = "five edits of the media, as lossless editors cut a song",
         .format = SongFormat::M4a,
         .delayKnown = false,
         .remake = {.edits = FivePiecesOfTheSound}},
        {.name = "65 edits of the media, more than the header's reader looks at",
         .format = SongFormat::M4a,
         .delayKnown = false,
         .remake = {.edits = SixtyFivePiecesOfTheSound}},
        {.name = "an edit past the media",
         .format = SongFormat::M4a,
         .remake = {.edits = EditPastTheMedia},
         .refused = Refused::WhenMeasured},
        {.name = "an empty edit, then an edit past the media",
         .format = SongFormat::M4a,
         .remake = {.edits = EmptyEditThenPastTheMedia},
         .refused = Refused::WhenMeasured},
        {.name = "a fragment 3 s into its stream, its edit list closed by an empty edit",
         .format = SongFormat::FragmentedMp4,
         .delayKnown = false,
         .remake = {.edits = EditClosedByAnEmptyEdit, .fragmentShift = 3}},
        {.name = "a fragment decoded from before 0",
         .format = SongFormat::FragmentedMp4,
         .delayKnown = false,
         .remake = {.fragmentShift = -1.5}},
        {.name = "fragments whose first packet claims 2 GB",
         .format = SongFormat::M4a,
         .remake = {.copyMuxer = "mp4",
                    .copyOptions = testsupport::kShortFragmentsMp4Options,
                    .firstPacketClaims = 1u << 31},
         .refused = Refused::WhenOpened,
         .reason = "The file is damaged: its first fragment claims 2048.0 MB of sound, and the "
                   "file holds {size}."},
        // A fragment's run of 67 million packets would make FFmpeg set aside
        // over half a gigabyte and seconds in each reader.
        {.name = "a fragment whose run claims 67,000,000 packets",
         .format = SongFormat::FragmentedMp4,
         .delayKnown = false,
         .remake = {.runsClaim = 67'000'000},
         .refused = Refused::WhenOpened,
         .reason = "The file is damaged: its first fragment claims 67,000,000 packets of sound, "
                   "and the file holds {size}."},
        {.name = "a later fragment whose run claims 67,000,000 packets",
         .format = SongFormat::M4a,
         .remake = {.copyMuxer = "mp4",
                    .copyOptions = kQuarterSecondFragments,
                    .runsClaim = 67'000'000,
                    .claimingFragment = 2},
         .refused = Refused::WhenMeasured,
         .reason = "The file is damaged: its fragments claim 67,000,000 packets of sound, and the "
                   "file holds {size}."},
        // FFmpeg reads a run wherever it stands in a box it reads into.
        {.name = "a run directly in the fragment claiming 67,000,000 packets",
         .format = SongFormat::FragmentedMp4,
         .delayKnown = false,
         .remake = {.runsClaim = 67'000'000, .runPlace = testsupport::RunPlace::Fragment},
         .refused = Refused::WhenOpened,
         .reason = "The file is damaged: its first fragment claims 67,000,000 packets of sound, "
                   "and the file holds {size}."},
        {.name = "a run in a track fragment's edit list claiming 67,000,000 packets",
         .format = SongFormat::FragmentedMp4,
         .delayKnown = false,
         .remake = {.runsClaim = 67'000'000, .runPlace = testsupport::RunPlace::EditList},
         .refused = Refused::WhenOpened,
         .reason = "The file is damaged: its first fragment claims 67,000,000 packets of sound, "
                   "and the file holds {size}."},
        {.name = "a later fragment's run directly in it claiming 67,000,000 packets",
         .format = SongFormat::M4a,
         .remake = {.copyMuxer = "mp4",
                    .copyOptions = kQuarterSecondFragments,
                    .runsClaim = 67'000'000,
                    .claimingFragment = 2,
                    .runPlace = testsupport::RunPlace::Fragment},
         .refused = Refused::WhenMeasured,
         .reason = "The file is damaged: its fragments claim 67,000,000 packets of sound, and the "
                   "file holds {size}."},
        // The header's reader knows no such first box: the file opens whole,
        // its fragments walked first.
        {.name = "a box no reader knows first, then a run claiming 67,000,000 packets",
         .format = SongFormat::FragmentedMp4,
         .delayKnown = false,
         .remake = {.runsClaim = 67'000'000, .unknownFirstBox = true},
         .refused = Refused::WhenOpened,
         .reason = "The file is damaged: its fragments claim 67,000,000 packets of sound, and the "
                   "file holds {size}."},
        {.name = "an m4a opening with a box no reader knows",
         .format = SongFormat::M4a,
         .remake = {.unknownFirstBox = true}},
        // Where no check of the claims looks, FFmpeg's own limit on a block
        // ends the reading at once.
        {.name = "a run among the sample description's boxes claiming 67,000,000 packets",
         .format = SongFormat::FragmentedMp4,
         .delayKnown = false,
         .remake = {.describedRunClaims = 67'000'000},
         .refused = Refused::WhenOpened,
         .reason = "The file is not a song or movie that can be read."},
        {.name = "a screen recording: h.264 pictures and aac in fragments",
         .format = SongFormat::ScreenRecording,
         .delayKnown = false,
         .videoName = true,
         .headerBytes = 64 * 1024},
        {.name = "a screen recording's sound copied out (its first packet lasts to the second)",
         .format = SongFormat::ScreenRecording,
         .delayKnown = false,
         .remake = {.copyMuxer = "ipod"}},
        {.name = "a fragmented m4a with a 2 MB cover picture in its movie header",
         .format = SongFormat::FragmentedMp4,
         .delayKnown = false,
         .remake = {.coverBytes = 2 << 20},
         .estimateWithin = 4},
    };
    testsupport::TempFolder folder;
    for (const FormatCase& f : formats) {
        for (const double seconds : {1.0, 20.0}) {
            SCOPED_TRACE(std::string(f.name) + ", " + std::to_string(seconds) + " s");
            // On the song's timeline: later by the silence that opens it,
            // earlier by what its edit skips.
            const double shift = f.remake.offsetSeconds + f.remake.editShift;
            const double written = seconds - kBurstBeforeEnd;
            const fs::path path = MakeSong(folder.path(), f, seconds, written);
            const double burstAt = written + shift;

            std::string reason;
            const std::uint64_t before = BytesReadByThisThread();
            const double memoryBefore = RssMb();
            ResetPeakRss();
            auto movie = platform::Movie::Open(platform::FolderItem(path), 127, &reason);
            if (f.headerBytes > 0) {
                EXPECT_LE(BytesReadByThisThread() - before, f.headerBytes);
            }
            if (f.refused == Refused::WhenOpened) {
                EXPECT_FALSE(movie);
                EXPECT_EQ(reason, ReasonFor(f, path));
            } else if (f.refused == Refused::WhenMeasured) {
                ASSERT_TRUE(movie) << reason;
                EXPECT_EQ(movie->DurationMBS(), 0.0);
                EXPECT_EQ(movie->UnreadableReason(), ReasonFor(f, path));
            }
            if (f.refused != Refused::No) {
                EXPECT_LT(PeakRssMb() - memoryBefore, kSmallSongMb);
                fs::remove(path);
                continue;
            }
            ASSERT_TRUE(movie) << reason;
            const double estimate = movie->EstimatedDurationMBS();

            // Decoded frames = measured length = the player's length: one
            // count of samples, turned into seconds once; FFmpeg's own
            // decoding gives as much, after the silence that opens the song.
            const auto decoded = platform::ffmpeg::SoundSamplesDecoded(path);
            ASSERT_TRUE(decoded);
            const double length = movie->DurationMBS();
            EXPECT_EQ(length, static_cast<double>(*decoded) / f.rate);
            EXPECT_NEAR(length, FfmpegDecodedSeconds(path) + f.remake.offsetSeconds,
                        kOneCodecFrame / f.rate);
            if (f.delayKnown && (f.remake.offsetSeconds > 0 || f.remake.edits)) {
                // The sound behind the edits, after the silence they open
                // with: never silence made up at the end.
                EXPECT_NEAR(length, seconds + shift, 0.001);
            }
            if (f.estimateWithin > 0) {
                EXPECT_NEAR(estimate, length, f.estimateWithin);
            }
            MoviePlayer player(MoviePlayer::Output::Offline);
            ASSERT_TRUE(player.SetMovie(movie));
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!player.IsFullyDecoded() && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_TRUE(player.IsFullyDecoded());
            EXPECT_NEAR(player.Duration() * kTestRate, length * kTestRate, 1.0);

            // The loop of the last 0.8 s, as the device takes it.
            player.SetSelection(length - kLoopSeconds, kLoopSeconds);
            player.SetPlaySelectionMBS(true);
            player.SetLoopSelection(true);
            player.SetPosition(length - kLoopSeconds);
            player.Play();
            const std::vector<double> bursts =
                BurstTimes(Render(player, 5 * kLoopSeconds), kBurstHz);
            ASSERT_EQ(bursts.size(), 5u);
            // Where the burst is on the song's own timeline.
            const double heardAt = length - kLoopSeconds + bursts[0];
            if (f.delayKnown) {
                EXPECT_NEAR(heardAt, burstAt, 0.001) << "the encoder's delay is cut";
            }
            for (std::size_t i = 1; i < bursts.size(); ++i) {
                EXPECT_NEAR(bursts[i] - bursts[i - 1], kLoopSeconds, 0.001) << "loop " << i;
            }

            // The waveform draws the burst where the player plays it.
            wave::WaveBuildRequest request;
            request.file = platform::FolderItem(path);
            request.generation = 1;
            request.scratchFolder = platform::FolderItem(folder / "Cache");
            request.decoders = 2;
            const auto built =
                Trainer::getWaveForm(request, wave::programWaveformMedia(), [] { return true; });
            ASSERT_TRUE(built.picture);
            if (f.videoName) {
                EXPECT_EQ(built.outcome, wave::WaveOutcome::Video);
            } else {
                // Within a column, give or take the drawing's own grain: each
                // magnitude is the loudest of 150 stereo frames (2.8 columns on
                // a 1 s song, a seventh of one on 20 s), drawn where its block
                // starts.
                const double grain = kColumns * 150.0 / (length * f.rate);
                EXPECT_NEAR(LoudestColumns(*built.picture), kColumns * heardAt / length,
                            1.0 + grain);
            }
            fs::remove(path);
        }
    }
}

// A whole-second MP3 measures whole seconds, however its encoder's delay and
// padding are counted, and is stored as whole seconds.
TEST(SongTimeline, WholeSecondMp3sMeasureWholeSeconds) {
    testsupport::TempFolder folder;
    for (const int seconds : {1, 4}) {
        SCOPED_TRACE(seconds);
        const fs::path path = folder / (std::to_string(seconds) + ".mp3");
        testsupport::encodeSong(path, SongFormat::Mp3, seconds, 2, 44100, 440);
        auto movie = platform::Movie::Open(platform::FolderItem(path));
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->DurationMBS(), static_cast<double>(seconds));
    }
}

}  // namespace
