// Decoding a file's sound as spans on several decoders at once.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/media/Movie.h"
#include "platform/media/ParallelSoundSpans.h"
#include "platform/text/Text.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::SoundSpanResult;

const auto always = [] { return true; };

struct Decoded {
    SoundSpanResult result;
    std::map<std::int64_t, std::vector<std::int16_t>> spans;
    std::vector<std::int16_t> joined() const {
        std::vector<std::int16_t> all;
        for (const auto& [i, v] : spans) all.insert(all.end(), v.begin(), v.end());
        return all;
    }
};

// One-second spans unless told: many joins in a short song.
Decoded decode(const fs::path& file, int decoders, int rate, std::int64_t maxSpans = 1000,
               const std::function<bool()>& stillWanted = always, std::int64_t spanFrames = 0) {
    platform::SoundSpanRequest r;
    r.channels = 2;
    r.rate = rate;
    r.spanFrames = spanFrames > 0 ? spanFrames : rate;
    r.maxSpans = maxSpans;
    r.decoders = decoders;
    Decoded d;
    std::mutex m;
    d.result = platform::DecodeSoundSpans(
        file, r,
        [&](std::int64_t i, const std::int16_t* v, std::size_t frames) {
            std::lock_guard lock(m);
            d.spans[i].assign(v, v + frames * 2);
        },
        stillWanted);
    return d;
}

class ParallelSoundSpans : public ::testing::Test {
  protected:
    fs::path song(const std::string& name, testsupport::SongFormat format, int channels,
                  double seconds = 12.5, int rate = 44100) {
        const fs::path path = folder / name;
        testsupport::encodeSong(path, format, seconds, channels, rate, 440);
        return path;
    }
    testsupport::TempFolder folder;
};

// The same spans read one after another through the movie.
Decoded throughTheMovie(const fs::path& file, int rate) {
    Decoded d;
    auto movie = platform::Movie::Open(platform::FolderItem(file));
    if (!movie) return d;
    for (std::int64_t k = 0;; ++k) {
        auto span = movie->SoundRawDataMBS(static_cast<double>(k), 1.0, 2, 16, rate);
        if (!span || span->empty()) break;
        d.spans[k] = *span;
    }
    return d;
}

// Several decoders give exactly what one continuous decoding gives, and that
// is what the movie gives span after span. Its cost: nine formats, each song
// decoded five times (one, two, four and seven decoders, and the movie's
// spans): about 5 s plain, 15 s under AddressSanitizer and 35 s under
// ThreadSanitizer, on eight idle cores running the suite.
TEST_F(ParallelSoundSpans, SpansEqualOneContinuousDecoding) {
    using F = testsupport::SongFormat;
    struct Case {
        const char* name;
        F format;
        int channels;
        int rate;
    } cases[] = {
        {"stereo.mp3", F::Mp3, 2, 44100}, {"mono.mp3", F::Mp3, 1, 44100},
        {"song.m4a", F::M4a, 2, 44100},   {"song.aac", F::Aac, 2, 44100},
        {"song.flac", F::Flac, 2, 44100}, {"song.ogg", F::OggVorbis, 2, 44100},
        {"song.opus", F::Opus, 2, 48000}, {"song.wav", F::Wav, 2, 44100},
        {"song.aif", F::Aiff, 1, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = song(c.name, c.format, c.channels, 12.5, c.rate);
        Decoded one = decode(file, 1, c.rate);
        ASSERT_EQ(one.result, SoundSpanResult::Done);
        ASSERT_GE(one.spans.size(), 12u);
        for (const auto& [i, v] : one.spans) {
            if (i + 1 < static_cast<std::int64_t>(one.spans.size())) {
                EXPECT_EQ(v.size(), 2u * c.rate) << "span " << i << " is whole";
            }
        }
        for (int decoders : {2, 4, 7}) {
            Decoded many = decode(file, decoders, c.rate);
            ASSERT_EQ(many.result, SoundSpanResult::Done) << decoders;
            EXPECT_TRUE(many.spans == one.spans) << decoders << " decoders";
        }
        EXPECT_TRUE(throughTheMovie(file, c.rate).spans == one.spans) << "the movie's spans";
    }
}

// An MP3 file whose header frame's frame count (what the length is taken
// from) is multiplied by factor; nothing without one.
std::string withMp3FrameCountScaled(std::string bytes, double factor) {
    std::size_t at = bytes.find("Info");
    if (at == std::string::npos) at = bytes.find("Xing");
    if (at == std::string::npos || at + 12 > bytes.size()) return {};
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    if ((byte(at + 7) & 1) == 0) return {};  // no frame count
    std::uint32_t frames =
        byte(at + 8) << 24 | byte(at + 9) << 16 | byte(at + 10) << 8 | byte(at + 11);
    frames = static_cast<std::uint32_t>(frames * factor);
    for (int i = 3; i >= 0; --i, frames >>= 8) {
        bytes[at + 8 + static_cast<std::size_t>(i)] = static_cast<char>(frames & 0xFF);
    }
    return bytes;
}

// The decoders share out the work by the container's claimed length while
// the packets are still being read: a claim beyond the sound leaves ranges
// with nothing, one short of it leaves more to the last range.
TEST_F(ParallelSoundSpans, AWrongClaimedLengthChangesNoSpan) {
    const fs::path written = song("written.mp3", testsupport::SongFormat::Mp3, 2, 8.5);
    std::ifstream in(written, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    for (double factor : {3.0, 0.4}) {
        SCOPED_TRACE(factor);
        const std::string changed = withMp3FrameCountScaled(bytes, factor);
        ASSERT_FALSE(changed.empty()) << "no frame count found";
        const fs::path file = folder.write("claiming.mp3", changed);
        Decoded one = decode(file, 1, 44100);
        ASSERT_EQ(one.result, SoundSpanResult::Done);
        ASSERT_GE(one.spans.size(), 9u);
        for (int decoders : {2, 4, 7}) {
            Decoded many = decode(file, decoders, 44100);
            ASSERT_EQ(many.result, SoundSpanResult::Done) << decoders;
            EXPECT_TRUE(many.spans == one.spans) << decoders << " decoders";
        }
    }
}

// With spans of 10 ms, a short song is shared out as a long one is: ranges
// of many spans each, which shrink to single spans near the end so that the
// decoders finish together. They still give exactly the spans of one
// continuous decoding, also where the claimed length is too long or short.
TEST_F(ParallelSoundSpans, RangesOfManySpansGiveTheSameSpans) {
    constexpr std::int64_t kTenMilliseconds = 441;
    constexpr std::int64_t kEnoughSpans = 100000;
    const fs::path written = song("many-spans.mp3", testsupport::SongFormat::Mp3, 2, 12.5);
    std::ifstream in(written, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    for (double factor : {1.0, 3.0, 0.4}) {
        SCOPED_TRACE(factor);
        const std::string changed = withMp3FrameCountScaled(bytes, factor);
        ASSERT_FALSE(changed.empty()) << "no frame count found";
        const fs::path file = folder.write("many-spans-claiming.mp3", changed);
        const Decoded one = decode(file, 1, 44100, kEnoughSpans, always, kTenMilliseconds);
        ASSERT_EQ(one.result, SoundSpanResult::Done);
        ASSERT_GE(one.spans.size(), 1250u);
        for (int decoders : {2, 7}) {
            const Decoded many =
                decode(file, decoders, 44100, kEnoughSpans, always, kTenMilliseconds);
            ASSERT_EQ(many.result, SoundSpanResult::Done) << decoders;
            EXPECT_TRUE(many.spans == one.spans) << decoders << " decoders";
        }
    }
}

TEST_F(ParallelSoundSpans, StopsAtMaxSpansAndAtTheEnd) {
    const fs::path file = song("short.wav", testsupport::SongFormat::Wav, 2, 3.5);
    for (int decoders : {1, 3}) {
        Decoded limited = decode(file, decoders, 44100, 2);
        EXPECT_EQ(limited.result, SoundSpanResult::Done);
        EXPECT_EQ(limited.spans.size(), 2u);
        Decoded all = decode(file, decoders, 44100);
        ASSERT_EQ(all.spans.size(), 4u);
        EXPECT_EQ(all.spans[3].size(), 44100u) << "the last half second";
    }
}

// Spans handed on in pieces as they are decoded: each span's pieces come in
// order from its start and make up the span the whole-span reading gives;
// an empty piece after the last span says where the sound ended.
TEST_F(ParallelSoundSpans, PiecesMakeUpTheSpans) {
    struct Case {
        const char* name;
        testsupport::SongFormat format;
    } cases[] = {{"song.mp3", testsupport::SongFormat::Mp3},
                 {"song.wav", testsupport::SongFormat::Wav}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = song(c.name, c.format, 2, 6.5);
        for (int decoders : {1, 4}) {
            for (std::int64_t maxSpans : {3, 1000}) {
                const Decoded whole = decode(file, decoders, 44100, maxSpans);
                ASSERT_EQ(whole.result, SoundSpanResult::Done);
                platform::SoundSpanRequest r;
                r.rate = r.spanFrames = 44100;
                r.maxSpans = maxSpans;
                r.decoders = decoders;
                std::mutex m;
                std::map<std::int64_t, std::vector<std::int16_t>> spans;
                std::vector<std::int64_t> ends;  // spans given an empty first piece
                bool inOrder = true;
                const SoundSpanResult result = platform::DecodeSoundSpanPieces(
                    file, r,
                    [&](std::int64_t i, std::int64_t offset, const std::int16_t* v,
                        std::size_t frames) {
                        std::lock_guard lock(m);
                        if (offset == 0 && frames == 0) {
                            ends.push_back(i);
                            return;
                        }
                        std::vector<std::int16_t>& span = spans[i];
                        if (offset == 0) span.clear();
                        inOrder = inOrder && static_cast<std::size_t>(offset) * 2 == span.size();
                        span.insert(span.end(), v, v + frames * 2);
                    },
                    always);
                SCOPED_TRACE(std::to_string(decoders) + " decoders, at most " +
                             std::to_string(maxSpans) + " spans");
                ASSERT_EQ(result, SoundSpanResult::Done);
                EXPECT_TRUE(inOrder);
                EXPECT_TRUE(spans == whole.spans);
                if (maxSpans == 3) {
                    EXPECT_TRUE(ends.empty()) << "the sound goes on past the spans asked for";
                } else {
                    EXPECT_EQ(ends, std::vector<std::int64_t>{7}) << "after 6.5 s in 7 spans";
                }
            }
        }
    }
}

TEST_F(ParallelSoundSpans, OtherRatesAreDecodedInOnePass) {
    const fs::path file = song("song.wav", testsupport::SongFormat::Wav, 2, 4);
    Decoded d = decode(file, 4, 22050);
    ASSERT_EQ(d.result, SoundSpanResult::Done);
    std::size_t values = d.joined().size();
    EXPECT_NEAR(static_cast<double>(values), 4 * 22050 * 2, 64);
}

TEST_F(ParallelSoundSpans, CancelledAndUnreadable) {
    const fs::path file = song("song.mp3", testsupport::SongFormat::Mp3, 2, 12);
    std::atomic<int> asked{0};  // asked by every decoder
    EXPECT_EQ(decode(file, 4, 44100, 1000, [&] { return ++asked < 20; }).result,
              SoundSpanResult::Cancelled);

    const fs::path junk = folder.write("junk.mp3", std::string(5000, 'x'));
    EXPECT_EQ(decode(junk, 4, 44100).result, SoundSpanResult::NotPossible);
    EXPECT_EQ(decode(folder / "missing.mp3", 4, 44100).result, SoundSpanResult::NotPossible);
}

}  // namespace
