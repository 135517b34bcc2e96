// The legacy waveform creation at the edges: samples beyond full scale or
// not numbers at all, and a decoder that throws on the progress dialog's
// worker.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "engine/WaveformCanvas.h"
#include "platform/gui/LongTask.h"
#include "platform/media/Movie.h"
#include "tests/support/FakeWaveformHost.h"
#include "tests/support/MisleadingMovie.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/Signals.h"
#include "tests/support/TempFolder.h"

namespace {

// One byte per sample follows this header in SoundMemoryBlock, so a one-second 8000 Hz sound gives
// 72 + 8000 bytes.
constexpr std::size_t kHeaderBytes = 72;

// A mono 32-bit float WAV of the given samples.
std::string FloatWav(const std::vector<float>& samples, int rate) {
    // Each value is appended little-endian, in the given number of bytes, as the RIFF fields
    // require.
    auto put = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    std::string out = "RIFF";
    // The RIFF size counts the 36 header bytes after this field ("WAVE", the 24-byte fmt chunk and
    // the 8-byte data chunk header) plus the sample bytes.
    put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    // The fields that follow are one channel, the sample rate, a byte rate of rate x 4 for one
    // 4-byte frame per sample, a block align of 4 and 32 bits per sample.
    put(out, 3, 2);  // IEEE float
    put(out, 1, 2);
    put(out, static_cast<std::uint32_t>(rate), 4);
    put(out, static_cast<std::uint32_t>(rate) * 4, 4);
    put(out, 4, 2);
    put(out, 32, 2);
    out += "data";
    put(out, dataBytes, 4);
    std::string data(dataBytes, '\0');
    std::memcpy(data.data(), samples.data(), dataBytes);
    return out + data;
}

class WaveformEdges : public ::testing::Test, testsupport::WithQtApp {
  protected:
    void SetUp() override { Trainer::resetToProgramStart(); }
    void TearDown() override { Trainer::resetToProgramStart(); }

    testsupport::FakeWaveformHost host;
    WaveformCanvas& strip = host.strip;
};

// Zero and NaN both map to 128, and anything beyond full scale, infinities included, clamps to 0
// or 255. Half scale gives 64 and 192. The first ten samples carry the cases and the rest are 0.
TEST_F(WaveformEdges, LegacySoundHoldsSamplesBeyondFullScaleAndNotANumber) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float sample;
        std::uint8_t byte;
    } cases[] = {
        {std::nanf(""), 128}, {1e30f, 255}, {-1e30f, 0}, {kInf, 255}, {-kInf, 0},
        {2.0f, 255},          {-2.0f, 0},   {0.5f, 192}, {-0.5f, 64}, {0.0f, 128},
    };
    constexpr int kRate = 8000;
    std::vector<float> samples(kRate, 0.0f);  // one second
    for (std::size_t i = 0; i < std::size(cases); ++i) samples[i] = cases[i].sample;
    testsupport::TempFolder folder;
    const auto path = folder.write("odd.wav", FloatWav(samples, kRate));
    std::string reason;
    auto movie = platform::Movie::Open(platform::FolderItem(path), 127, &reason);
    ASSERT_TRUE(movie) << reason;

    // If GetWave fails, strip.lastError carries the reason into the failure message.
    ASSERT_TRUE(strip.GetWave(1, 0, -1, movie, false)) << strip.lastError;
    ASSERT_EQ(strip.SoundMemoryBlock.size(), kHeaderBytes + kRate);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(strip.SoundMemoryBlock[kHeaderBytes + i], cases[i].byte) << cases[i].sample;
    }
}

// SoundMemoryBlock is seeded with {1, 2, 3} so the test can show that a failed creation leaves it
// as it was. lastError must carry the fixed message.
TEST_F(WaveformEdges, ADecoderThatThrowsOnTheWorkerFailsTheCreationOnly) {
    // The progress dialog's runner decodes on its own thread: what the
    // decoder throws there must come back as this creation's failure.
    auto runner = platform::MakeDialogTaskRunner();
    strip.setTaskRunner(runner.get());
    auto movie = std::make_shared<testsupport::MisleadingMovie>(testsupport::MisleadingSound{
        .sound = testsupport::Tone(440, 1.0), .claimedSeconds = 3.0, .throwsAtEnd = true});
    strip.SoundMemoryBlock = {1, 2, 3};
    EXPECT_FALSE(strip.GetWave(1, 0, -1, movie, true));
    EXPECT_EQ(strip.lastError, "PutMovieIntoTypedHandle failed.");
    EXPECT_EQ(strip.SoundMemoryBlock, (MemoryModule::MemoryBlock{1, 2, 3})) << "kept as it was";
    // The dialog runner is local to this test and is destroyed at its end, while the strip lives
    // in the fixture's host. So the host's own runner is put back before then.
    strip.setTaskRunner(&host.tasks);
}

}  // namespace
