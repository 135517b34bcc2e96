// Long songs' data in scratch memory: a decoded song's frames read back
// exactly, and do not stay in the program's anonymous memory, nor in its
// resident memory once written or read past.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/SongBuffer.h"
#include "platform/files/ScratchMemory.h"
#include "tests/support/ProcessMemory.h"

namespace {

using testsupport::RssAnonMb;
using testsupport::RssMb;

TEST(ScratchMemory, BlocksStartZeroedAndKeepWhatIsWritten) {
    platform::ScratchMemory memory;
    std::vector<std::uint8_t*> blocks;
    for (std::size_t bytes : {1u, 4096u, 5000u, 1u << 20}) {
        std::uint8_t* block = memory.NewBlock(bytes);
        ASSERT_NE(block, nullptr);
        for (std::size_t i = 0; i < bytes; ++i) ASSERT_EQ(block[i], 0) << bytes;
        for (std::size_t i = 0; i < bytes; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + bytes);
        blocks.push_back(block);
    }
    std::size_t b = 0;
    for (std::size_t bytes : {1u, 4096u, 5000u, 1u << 20}) {
        for (std::size_t i = 0; i < bytes; ++i) {
            ASSERT_EQ(blocks[b][i], static_cast<std::uint8_t>(i * 7 + bytes)) << bytes;
        }
        ++b;
    }
}

TEST(ScratchMemory, ADecodedSongStaysOutOfAnonymousMemory) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow memory is anonymous memory too";
#endif
    // Ten minutes of stereo 16-bit: 106 MB.
    constexpr std::int64_t kFrames = 600 * 44100;
    constexpr std::int64_t kBlock = 8192;
    std::vector<float> block(kBlock * 2);
    const double before = RssAnonMb();
    platform::audio::SongBuffer song;
    for (std::int64_t done = 0; done < kFrames; done += kBlock) {
        for (std::int64_t i = 0; i < kBlock; ++i) {
            block[2 * i] = static_cast<float>((done + i) % 1000) / 1000.0f;
            block[2 * i + 1] = -block[2 * i];
        }
        song.Append(block.data(), kBlock);
    }
    song.MarkComplete();
    EXPECT_LT(RssAnonMb() - before, 20.0) << "the frames are in scratch memory";
    float left[3], right[3];
    const std::int64_t at = kFrames - 3;
    song.Read(at, 3, left, right);
    for (int i = 0; i < 3; ++i) {
        const float expected = static_cast<float>((at + i) % 1000) / 1000.0f;
        EXPECT_NEAR(left[i], expected, 2.0 / 32767);
        EXPECT_NEAR(right[i], -expected, 2.0 / 32767);
    }
}

TEST(ScratchMemory, ADecodedSongStaysOutOfResidentMemoryWhileItIsWrittenAndRead) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow memory is resident too";
#endif
    // Ten minutes of stereo 16-bit: 106 MB, written, then read through once.
    constexpr std::int64_t kFrames = 600 * 44100;
    constexpr std::int64_t kBlock = 4096;
    auto value = [](std::int64_t frame) { return static_cast<float>(frame % 1000) / 1000.0f; };
    std::vector<float> block(kBlock * 2);
    const double before = RssMb();
    platform::audio::SongBuffer song;
    for (std::int64_t done = 0; done < kFrames; done += kBlock) {
        for (std::int64_t i = 0; i < kBlock; ++i) {
            block[2 * i] = value(done + i);
            block[2 * i + 1] = -block[2 * i];
        }
        song.Append(block.data(), kBlock);
    }
    song.MarkComplete();
    EXPECT_LT(RssMb() - before, 20.0) << "written";
    std::vector<float> left(kBlock), right(kBlock);
    for (std::int64_t done = 0; done < kFrames; done += kBlock) {
        song.Read(done, kBlock, left.data(), right.data());
        for (std::int64_t i = 0; i < kBlock; i += 997) {
            ASSERT_NEAR(left[i], value(done + i), 2.0 / 32767) << done + i;
            ASSERT_NEAR(right[i], -value(done + i), 2.0 / 32767) << done + i;
        }
    }
    EXPECT_LT(RssMb() - before, 20.0) << "read through";
}

}  // namespace
