// Decoding a file's sound as spans on several decoders at once.

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "platform/media/ParallelSoundSpans.h"
#include "platform/text/Text.h"
#include "tests/support/SongFiles.h"
#include "tests/support/TempHome.h"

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

Decoded decode(const fs::path& file, int decoders, int rate, std::int64_t maxSpans = 1000,
               const std::function<bool()>& stillWanted = always) {
    platform::SoundSpanRequest r;
    r.channels = 2;
    r.rate = rate;
    r.spanFrames = rate;  // one-second spans: many joins in a short song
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
    fs::path song(const std::string& name, int channels, const std::string& options,
                  double seconds = 12.5) {
        const fs::path wav = home.path() / (name + ".wav");
        testsupport::WriteWav(wav, 44100, channels, static_cast<std::int64_t>(seconds * 44100),
                              [](std::int64_t f, int c) { return testsupport::TestMusic(f, c, 44100); });
        if (options.empty()) return wav;
        const fs::path out = home.path() / name;
        EXPECT_TRUE(testsupport::EncodeWithFfmpeg(wav, out, options)) << name;
        return out;
    }
    testsupport::TempHome home;
};

// Several decoders give exactly what one continuous decoding gives, and that
// is what the ffmpeg tool decodes too.
TEST_F(ParallelSoundSpans, SpansEqualOneContinuousDecoding) {
    struct Case {
        const char* name;
        int channels;
        const char* options;
    } cases[] = {
        {"stereo.mp3", 2, "-c:a libmp3lame -b:a 192k"},
        {"mono.mp3", 1, "-c:a libmp3lame -b:a 96k"},
        {"vbr.mp3", 2, "-c:a libmp3lame -q:a 4"},
        {"song.m4a", 2, "-c:a aac -b:a 128k"},
        {"song.flac", 2, "-c:a flac"},
        {"song.ogg", 2, "-c:a libvorbis -q:a 3"},
        {"song.wav", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = song(c.name, c.channels, c.options);
        Decoded one = decode(file, 1, 44100);
        ASSERT_EQ(one.result, SoundSpanResult::Done);
        ASSERT_GE(one.spans.size(), 12u);
        for (const auto& [i, v] : one.spans) {
            if (i + 1 < static_cast<std::int64_t>(one.spans.size())) {
                EXPECT_EQ(v.size(), 88200u) << "span " << i << " is whole";
            }
        }
        for (int decoders : {2, 4, 7}) {
            Decoded many = decode(file, decoders, 44100);
            ASSERT_EQ(many.result, SoundSpanResult::Done) << decoders;
            EXPECT_TRUE(many.spans == one.spans) << decoders << " decoders";
        }
        auto reference = testsupport::DecodeWithFfmpeg(file, 2, 44100);
        ASSERT_TRUE(reference);
        EXPECT_TRUE(one.joined() == *reference) << "the ffmpeg tool's decoding";
    }
}

TEST_F(ParallelSoundSpans, StopsAtMaxSpansAndAtTheEnd) {
    const fs::path file = song("short.wav", 2, "", 3.5);
    for (int decoders : {1, 3}) {
        Decoded limited = decode(file, decoders, 44100, 2);
        EXPECT_EQ(limited.result, SoundSpanResult::Done);
        EXPECT_EQ(limited.spans.size(), 2u);
        Decoded all = decode(file, decoders, 44100);
        ASSERT_EQ(all.spans.size(), 4u);
        EXPECT_EQ(all.spans[3].size(), 44100u) << "the last half second";
    }
}

TEST_F(ParallelSoundSpans, OtherRatesAreDecodedInOnePass) {
    const fs::path file = song("song.wav", 2, "", 4);
    Decoded d = decode(file, 4, 22050);
    ASSERT_EQ(d.result, SoundSpanResult::Done);
    std::size_t values = d.joined().size();
    EXPECT_NEAR(static_cast<double>(values), 4 * 22050 * 2, 64);
}

TEST_F(ParallelSoundSpans, CancelledAndUnreadable) {
    const fs::path file = song("song.mp3", 2, "-c:a libmp3lame", 12);
    int asked = 0;
    EXPECT_EQ(decode(file, 4, 44100, 1000, [&] { return ++asked < 20; }).result,
              SoundSpanResult::Cancelled);

    const fs::path junk = home.path() / "junk.mp3";
    platform::WriteFileAtomically(junk, std::string(5000, 'x'));
    EXPECT_EQ(decode(junk, 4, 44100).result, SoundSpanResult::NotPossible);
    EXPECT_EQ(decode(home.path() / "missing.mp3", 4, 44100).result, SoundSpanResult::NotPossible);
}

}  // namespace
