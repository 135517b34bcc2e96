// Raw sound spans: exact PCM, nothing at or past the end, and spans read one
// after another that join into exactly the whole decoded sound.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/media/Movie.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::FolderItem;
using platform::Movie;
using testsupport::SongFormat;
using Samples = std::vector<std::int16_t>;

std::shared_ptr<Movie> OpenMovie(const std::filesystem::path& path) {
    std::string reason;
    auto movie = Movie::Open(FolderItem(path), 127, &reason);
    EXPECT_TRUE(movie) << reason;
    return movie;
}

// The whole sound in one request.
Samples WholeSound(const std::filesystem::path& path, int channels, int rate) {
    auto movie = OpenMovie(path);
    auto all = movie->SoundRawDataMBS(0, 1e12, channels, 16, rate);
    return all ? *all : Samples{};
}

// The sound read as the waveform reads it: spans of spanSeconds, the start
// moved on by the length of what came back, until nothing comes.
Samples ReadInSpans(Movie& movie, double spanSeconds, int channels, int rate, int* spans) {
    Samples joined;
    double t = 0;
    *spans = 0;
    while (auto span = movie.SoundRawDataMBS(t, spanSeconds, channels, 16, rate)) {
        joined.insert(joined.end(), span->begin(), span->end());
        t += static_cast<double>(span->size()) / channels / rate;
        if (++*spans > 10000) break;  // a reader that never ends
    }
    return joined;
}

TEST(SoundRawData, TenSecondsOfAOneSecondSongIsTheWholeSongExactly) {
    testsupport::TempFolder folder;
    auto path = folder / "one.wav";
    Samples tone = testsupport::makeTone(1.0, 2, 44100, 440);
    testsupport::writeWav(path, tone, 2, 44100);
    auto movie = OpenMovie(path);

    auto whole = movie->SoundRawDataMBS(0, 10, 2, 16, 44100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, tone);

    auto secondHalf = movie->SoundRawDataMBS(0.5, 10, 2, 16, 44100);
    ASSERT_TRUE(secondHalf);
    EXPECT_EQ(*secondHalf, Samples(tone.begin() + 44100, tone.end()));

    auto middle = movie->SoundRawDataMBS(0.25, 0.5, 2, 16, 44100);
    ASSERT_TRUE(middle);
    EXPECT_EQ(*middle, Samples(tone.begin() + 22050, tone.begin() + 66150));

    for (double start : {1.0, 1.5, 60.0}) {
        EXPECT_FALSE(movie->SoundRawDataMBS(start, 10, 2, 16, 44100)) << start;
    }
    // Once the duration is known the answer past the end comes without reading.
    EXPECT_DOUBLE_EQ(movie->DurationMBS(), 1.0);
    EXPECT_FALSE(movie->SoundRawDataMBS(1.0, 10, 2, 16, 44100));
}

TEST(SoundRawData, RequestsThatAskForNothingGiveNothing) {
    testsupport::TempFolder folder;
    auto path = folder / "one.wav";
    testsupport::writeWav(path, testsupport::makeTone(1.0, 2, 44100, 440), 2, 44100);
    auto movie = OpenMovie(path);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double start, length;
        int channels;
        double rate;
    } cases[] = {{-1, 10, 2, 44100},  {0, 0, 2, 44100},   {0, -5, 2, 44100},
                 {nan, 10, 2, 44100}, {0, nan, 2, 44100}, {0, 10, -1, 44100},
                 {0, 10, 2, -44100},  {0, 10, 2, nan},    {0, 1e-9, 2, 44100}};
    for (const auto& c : cases) {
        EXPECT_FALSE(movie->SoundRawDataMBS(c.start, c.length, c.channels, 16, c.rate))
            << c.start << " " << c.length << " " << c.channels << " " << c.rate;
    }
    // A length far beyond the end gives the song, not a huge block.
    auto all = movie->SoundRawDataMBS(0, 1e300, 2, 16, 44100);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 88200u);
}

TEST(SoundRawData, ZeroChannelsAndRateMeanTheSongsOwn) {
    testsupport::TempFolder folder;
    auto path = folder / "mono.wav";
    Samples tone = testsupport::makeTone(0.5, 1, 22050, 440);
    testsupport::writeWav(path, tone, 1, 22050);
    auto span = OpenMovie(path)->SoundRawDataMBS(0, 10, 0, 16, 0);
    ASSERT_TRUE(span);
    EXPECT_EQ(*span, tone);
}

struct SpanCase {
    const char* name;
    SongFormat format;
    double seconds;
    double spanSeconds;
    int channels;  // asked for
    int rate;      // asked for
};

void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.name; }

class SpanJoins : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanJoins, SpansReadInOrderJoinIntoTheWholeDecode) {
    const SpanCase& c = GetParam();
    testsupport::TempFolder folder;
    auto path = folder / (std::string("song.") + testsupport::extensionFor(c.format));
    testsupport::encodeSong(path, c.format, c.seconds, 2, 44100, 330);

    Samples whole = WholeSound(path, c.channels, c.rate);
    ASSERT_FALSE(whole.empty());
    auto movie = OpenMovie(path);
    int spans = 0;
    Samples joined = ReadInSpans(*movie, c.spanSeconds, c.channels, c.rate, &spans);
    EXPECT_EQ(joined.size(), whole.size());
    EXPECT_TRUE(joined == whole);
    EXPECT_EQ(spans,
              static_cast<int>(std::ceil(
                  static_cast<double>(whole.size()) / c.channels / c.rate / c.spanSeconds - 1e-9)));
    // The whole decode is as long as the song, give or take a codec frame.
    EXPECT_NEAR(static_cast<double>(whole.size()) / c.channels / c.rate, movie->DurationMBS(),
                2048.0 / 44100);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, SpanJoins,
    ::testing::Values(SpanCase{"mp3_10s_spans", SongFormat::Mp3, 25, 10, 2, 44100},
                      SpanCase{"mp3_odd_spans_mono_22k", SongFormat::Mp3, 4, 0.37, 1, 22050},
                      SpanCase{"aac_10s_spans", SongFormat::Aac, 21, 10, 2, 44100},
                      SpanCase{"m4a_resampled_48k", SongFormat::M4a, 12, 10, 2, 48000},
                      SpanCase{"ogg_odd_spans", SongFormat::OggVorbis, 5, 0.73, 2, 44100},
                      SpanCase{"flac_to_six_channels", SongFormat::Flac, 3, 1, 6, 44100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundRawData, TheWaveformsReadingKeepsOneDecodingFromStartToEnd) {
    testsupport::TempFolder folder;
    auto path = folder / "song.mp3";
    testsupport::encodeSong(path, SongFormat::Mp3, 25, 2, 44100, 440);
    Samples whole = WholeSound(path, 2, 44100);
    auto movie = OpenMovie(path);

    // The first span is asked for twice: once to see whether the sound can
    // be read at all, then again by the reading loop.
    auto probe = movie->SoundRawDataMBS(0, 10, 2, 16, 44100);
    ASSERT_TRUE(probe);
    // With the file gone, only the decoding already under way can go on.
    std::filesystem::remove(path);
    int spans = 0;
    Samples joined = ReadInSpans(*movie, 10, 2, 44100, &spans);
    EXPECT_EQ(Samples(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(probe->size())),
              *probe);
    EXPECT_TRUE(joined == whole);
    EXPECT_EQ(spans, 3);
}

TEST(SoundRawData, SpansInAnyOrderGiveTheSameFrames) {
    testsupport::TempFolder folder;
    auto path = folder / "song.mp3";
    testsupport::encodeSong(path, SongFormat::Mp3, 12, 2, 44100, 440);
    Samples whole = WholeSound(path, 2, 44100);
    auto frames = [&](double start, double length) {
        auto first = static_cast<std::ptrdiff_t>(std::llround(start * 44100) * 2);
        auto last = std::min<std::ptrdiff_t>(first + std::llround(length * 44100) * 2,
                                             static_cast<std::ptrdiff_t>(whole.size()));
        return Samples(whole.begin() + first, whole.begin() + last);
    };
    auto movie = OpenMovie(path);
    // Forward past unread sound, back to the start, back within the last
    // span, and across a change of format and back.
    struct {
        double start, length;
    } order[] = {{6, 2}, {0.5, 1}, {9, 5}, {10, 1}, {2, 3}, {2, 3}};
    for (const auto& s : order) {
        auto span = movie->SoundRawDataMBS(s.start, s.length, 2, 16, 44100);
        ASSERT_TRUE(span) << s.start;
        EXPECT_TRUE(*span == frames(s.start, s.length)) << s.start;
    }
    EXPECT_TRUE(movie->SoundRawDataMBS(1, 1, 1, 16, 8000));
    auto again = movie->SoundRawDataMBS(4, 1, 2, 16, 44100);
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == frames(4, 1));
}

}  // namespace
