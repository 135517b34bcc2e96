// Long songs' data in scratch memory: a decoded song's frames read back
// exactly, and do not stay in the program's anonymous memory, nor in its
// resident memory once written or read past; a disk without room for them
// leaves them in memory.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/SongBuffer.h"
#include "platform/files/ScratchMemory.h"
#include "tests/support/PrivateTmpfs.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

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

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
};

struct Mapping {
    std::uintptr_t from = 0, to = 0;
    FileId file;
};

// The process's mappings, from /proc/self/maps.
std::vector<Mapping> Mappings() {
    std::vector<Mapping> all;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device;
        unsigned long long inode = 0;
        fields >> range >> perms >> offset >> device >> inode;
        const std::size_t dash = range.find('-');
        const std::size_t colon = device.find(':');
        if (dash == std::string::npos || colon == std::string::npos) continue;
        all.push_back(
            {.from = std::stoull(range.substr(0, dash), nullptr, 16),
             .to = std::stoull(range.substr(dash + 1), nullptr, 16),
             .file = {.device = makedev(std::stoul(device.substr(0, colon), nullptr, 16),
                                        std::stoul(device.substr(colon + 1), nullptr, 16)),
                      .inode = static_cast<ino_t>(inode)}});
    }
    return all;
}

// The file mapped at address; inode 0 when none.
FileId MappedFile(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const Mapping& m : Mappings()) {
        if (at >= m.from && at < m.to) return m.file;
    }
    return {};
}

// The mappings of one file the process holds; other mappings come and go
// with the allocator or a sanitizer's own.
int MappingsOf(FileId id) {
    int count = 0;
    for (const Mapping& m : Mappings()) {
        if (id.inode != 0 && m.file.device == id.device && m.file.inode == id.inode) ++count;
    }
    return count;
}

// A long song's many blocks are one mapping: the system keeps one, and the
// song's end lets it go in one step rather than block by block.
TEST(ScratchMemory, ManyBlocksFromTheFileAreOneMapping) {
    FileId file;
    {
        platform::ScratchMemory memory;
        std::vector<std::uint8_t*> blocks;
        for (int i = 0; i < 400; ++i) {
            bool fromFile = false;
            std::uint8_t* block = memory.NewBlock(std::size_t{256} << 10, &fromFile);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(fromFile);
            block[0] = static_cast<std::uint8_t>(i);
            blocks.push_back(block);
        }
        file = MappedFile(blocks.front());
        ASSERT_NE(file.inode, ino_t{0});
        EXPECT_EQ(MappedFile(blocks.back()).inode, file.inode);
        EXPECT_EQ(MappingsOf(file), 1);
        for (int i = 0; i < 400; ++i) ASSERT_EQ(blocks[i][0], static_cast<std::uint8_t>(i));
    }
    EXPECT_EQ(MappingsOf(file), 0);
}

// Whether a process other than this one holds the file open.
bool HeldElsewhere(FileId id) {
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename();
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdError;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
            struct stat file {};
            if (::stat(fd.path().c_str(), &file) == 0 && file.st_ino == id.inode &&
                file.st_dev == id.device)
                return true;
        }
    }
    return false;
}

// At the program's end a helper holds the scratch files, and nothing else
// the program had open (a socket, a lock), until it is let go; then it ends.
TEST(ScratchMemory, AtTheProgramsEndAHelperHoldsOnlyTheScratchFilesUntilLetGo) {
    auto memory = std::make_unique<platform::ScratchMemory>();
    bool fromFile = false;
    std::uint8_t* block = memory->NewBlock(std::size_t{1} << 20, &fromFile);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(fromFile);
    block[0] = 1;
    const FileId inode = MappedFile(block);
    ASSERT_NE(inode.inode, 0u);
    int other[2];
    ASSERT_EQ(::pipe(other), 0);
    auto heldUntil = [inode](bool held) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (HeldElsewhere(inode) != held) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    {
        const platform::ScratchFilesHandOff handOff;
        memory.reset();
        EXPECT_TRUE(heldUntil(true));
        // The other pipe's write end is held by nobody else: its reader sees the end.
        ::close(other[1]);
        pollfd end{.fd = other[0], .events = POLLIN, .revents = 0};
        ASSERT_EQ(::poll(&end, 1, 30000), 1);
        char byte = 0;
        EXPECT_EQ(::read(other[0], &byte, 1), 0);
        EXPECT_TRUE(HeldElsewhere(inode)) << "held until let go";
    }
    EXPECT_TRUE(heldUntil(false));
    ::close(other[0]);
}

TEST(ScratchMemory, WithoutRoomOnTheDiskBlocksComeFromABoundedAllowance) {
    // No file grows: every block must come from anonymous memory.
    testsupport::FileSizeLimit noRoom(0);
    ASSERT_TRUE(noRoom.active());
    constexpr std::size_t kMost = platform::ScratchMemory::kMostAnonymousBytes;
    constexpr std::size_t kPage = 4096;
    {
        platform::ScratchMemory memory;
        EXPECT_TRUE(memory.CanHold(kMost));
        EXPECT_FALSE(memory.CanHold(kMost + 1));
        std::uint8_t* most = memory.NewBlock(kMost - kPage);
        ASSERT_NE(most, nullptr);
        most[0] = most[kMost - kPage - 1] = 7;
        EXPECT_EQ(memory.NewBlock(2 * kPage), nullptr);
        EXPECT_NE(memory.NewBlock(kPage), nullptr);
        EXPECT_FALSE(memory.CanHold(1));
        // The allowance is the whole process's.
        platform::ScratchMemory other;
        EXPECT_EQ(other.NewBlock(1), nullptr);
    }
    // It comes back with the memory that held it.
    platform::ScratchMemory again;
    EXPECT_NE(again.NewBlock(kMost), nullptr);
}

// Ten minutes of stereo 16-bit (106 MB), appended block by block: the left
// channel a saw of 1000 frames, the right its negative.
constexpr std::int64_t kTenMinutes = 600 * 44100;
constexpr std::int64_t kBlock = 4096;

float sampleAt(std::int64_t frame) { return static_cast<float>(frame % 1000) / 1000.0f; }

// frames of the saw, appended block by block, and the song then complete.
void writeSong(platform::audio::SongBuffer& song, std::int64_t frames) {
    std::vector<float> block(kBlock * 2);
    for (std::int64_t done = 0; done < frames; done += kBlock) {
        for (std::int64_t i = 0; i < kBlock; ++i) {
            block[2 * i] = sampleAt(done + i);
            block[2 * i + 1] = -block[2 * i];
        }
        song.Append(block.data(), kBlock);
    }
    song.MarkComplete();
}

void writeTenMinutes(platform::audio::SongBuffer& song) { writeSong(song, kTenMinutes); }

TEST(ScratchMemory, ADecodedSongStaysOutOfAnonymousMemory) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow memory is anonymous memory too";
#endif
    const double before = RssAnonMb();
    platform::audio::SongBuffer song;
    writeTenMinutes(song);
    EXPECT_LT(RssAnonMb() - before, 20.0) << "the frames are in scratch memory";
    float left[3], right[3];
    const std::int64_t at = kTenMinutes - 3;
    song.Read(at, 3, left, right);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(left[i], sampleAt(at + i), 2.0 / 32767);
        EXPECT_NEAR(right[i], -sampleAt(at + i), 2.0 / 32767);
    }
}

TEST(ScratchMemory, ADecodedSongStaysOutOfResidentMemoryWhileItIsWrittenAndRead) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow memory is resident too";
#endif
    // Written, then read through once.
    const double before = RssMb();
    platform::audio::SongBuffer song;
    writeTenMinutes(song);
    EXPECT_LT(RssMb() - before, 20.0) << "written";
    std::vector<float> left(kBlock), right(kBlock);
    for (std::int64_t done = 0; done < kTenMinutes; done += kBlock) {
        song.Read(done, kBlock, left.data(), right.data());
        for (std::int64_t i = 0; i < kBlock; i += 997) {
            ASSERT_NEAR(left[i], sampleAt(done + i), 2.0 / 32767) << done + i;
            ASSERT_NEAR(right[i], -sampleAt(done + i), 2.0 / 32767) << done + i;
        }
    }
    EXPECT_LT(RssMb() - before, 20.0) << "read through";
}

// On a nearly full disk a long song's scratch file finds no room: the blocks
// the disk cannot hold come from memory, and the song decodes whole, rather
// than the program ending (SIGBUS) at the first page written that the disk
// has no room for. A file system of 8 MB of its own, in a run of its own.
TEST(ScratchMemory, ALongSongOnANearlyFullDiskDecodesWholeFromMemory) {
    if (!testsupport::HasOwnMounts()) return testsupport::RerunWithOwnMounts();
    testsupport::TempFolder folder;
    const auto small = folder / "small";
    std::filesystem::create_directory(small);
    testsupport::PrivateTmpfs disk(small, std::size_t{8} << 20,
                                   testsupport::PrivateTmpfs::State::Empty);
    ASSERT_TRUE(disk.active()) << disk.why();
    testsupport::ScopedEnv temporary("TMPDIR", small.string());
    platform::audio::SongBuffer song;
    writeTenMinutes(song);
    // Every second's first frame, as written.
    float left[1], right[1];
    for (std::int64_t at = 0; at < kTenMinutes; at += 44100) {
        song.Read(at, 1, left, right);
        ASSERT_NEAR(left[0], sampleAt(at), 2.0 / 32767) << at;
        ASSERT_NEAR(right[0], -sampleAt(at), 2.0 / 32767) << at;
    }
}

// The player reads a song while its decoder still writes it: the reader
// passes chunk after chunk (letting each go from resident memory) while the
// writer makes new ones, and reads back exactly what was written.
TEST(ScratchMemory, ASongIsReadWhileItIsStillBeingWritten) {
    constexpr std::int64_t kFrames = 120 * platform::audio::SongBuffer::kChunkFrames;
    platform::audio::SongBuffer song;
    std::thread writer([&] { writeSong(song, kFrames); });
    std::vector<float> left(kBlock), right(kBlock);
    std::int64_t read = 0;
    while (read < kFrames) {
        const std::int64_t ready = song.DecodedFrames() - read;
        if (ready <= 0) {
            std::this_thread::yield();
            continue;
        }
        const std::int64_t n = std::min<std::int64_t>(ready, kBlock);
        song.Read(read, n, left.data(), right.data());
        for (std::int64_t i = 0; i < n; i += 331) {
            EXPECT_NEAR(left[i], sampleAt(read + i), 2.0 / 32767) << read + i;
            EXPECT_NEAR(right[i], -sampleAt(read + i), 2.0 / 32767) << read + i;
        }
        if (HasFailure()) break;
        read += n;
    }
    writer.join();
    EXPECT_EQ(read, kFrames);
    EXPECT_TRUE(song.IsComplete());
}

}  // namespace
