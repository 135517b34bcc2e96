// The waveform build's packets read back from the song file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/media/SoundPackets.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::ffmpeg::FileWindow;

class FileDescriptor {
  public:
    explicit FileDescriptor(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// Reads in any order through one window give the file's bytes, as far as the
// file holds them.
TEST(FileWindow, GivesTheFileBytesWhereverTheReadsGo) {
    testsupport::TempFolder folder;
    std::string bytes(700 * 1024 + 13, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 / 13);
    const fs::path path = folder.write("bytes", bytes);
    FileDescriptor file(path);
    ASSERT_GE(file.get(), 0);

    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    struct Read {
        std::int64_t pos;
        std::size_t size;
    } reads[] = {
        {0, 418},                  // the first window
        {418, 417},                // the next packet, from the same window
        {256 * 1024 - 100, 300},   // across the window's end
        {10, 20},                  // back before the window
        {300 * 1024, 400 * 1024},  // larger than a window
        {size - 5, 5},             // the last bytes
        {size - 5, 50},            // running past the end: cut short
        {size, 10},                // at the end: nothing
        {size + 4096, 10},         // past the end: nothing
        {1000, 1000},              // and back again
    };
    FileWindow window;
    for (const Read& r : reads) {
        SCOPED_TRACE(r.pos);
        std::size_t got = 99;
        const std::uint8_t* data = window.Read(file.get(), r.pos, r.size, got);
        const std::int64_t left = std::max<std::int64_t>(size - r.pos, 0);
        ASSERT_EQ(got, std::min<std::size_t>(r.size, static_cast<std::size_t>(left)));
        if (got > 0) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), got),
                      bytes.substr(static_cast<std::size_t>(r.pos), got));
        }
    }
}

// A song cut short after its packets were listed: the packets past the cut
// come back short or empty, those before it whole.
TEST(SoundPackets, ASongCutShortGivesShortPackets) {
    testsupport::TempFolder folder;
    const fs::path song = folder / "song.wav";
    testsupport::encodeSong(song, testsupport::SongFormat::Wav, 4, 2, 44100, 440);
    auto packets = platform::ffmpeg::SoundPackets::Open(song);
    ASSERT_TRUE(packets);
    packets->Fill([] { return true; });
    ASSERT_TRUE(packets->WaitComplete());
    ASSERT_GT(packets->size(), 4u);

    platform::ffmpeg::PacketScratch scratch;
    std::vector<int> whole;
    for (std::size_t i = 0; i < packets->size(); ++i)
        whole.push_back(packets->Get(i, scratch)->size);
    const auto cut = fs::file_size(song) / 2;
    fs::resize_file(song, cut);

    platform::ffmpeg::PacketScratch after;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < packets->size(); ++i) {
        const AVPacket* packet = packets->Get(i, after);
        EXPECT_LE(packet->size, whole[i]);
        total += packet->size;
    }
    EXPECT_LT(total, static_cast<std::int64_t>(cut));
    EXPECT_GT(total, static_cast<std::int64_t>(cut) - 4096);
}

// A cancel is seen within a few packets read, whichever streams they belong
// to: a movie's pictures come between few packets of sound.
TEST(SoundPackets, TheReadingEndsSoonOnceNoLongerWanted) {
    testsupport::TempFolder folder;
    struct Case {
        const char* what;
        fs::path file;
    } cases[] = {{.what = "a song", .file = folder / "song.mp3"},
                 {.what = "a movie with slow sound", .file = folder / "movie.mkv"}};
    // Half a minute of MP3 is over 1100 packets; half a minute of this
    // movie's pictures is 750 packets, with under 250 of sound among them.
    testsupport::encodeSong(cases[0].file, testsupport::SongFormat::Mp3, 30, 1, 44100, 440);
    testsupport::encodeMovie(cases[1].file, testsupport::MovieContainer::Matroska, 30, true, 1,
                             8000);
    for (const Case& c : cases) {
        auto packets = platform::ffmpeg::SoundPackets::Open(c.file);
        ASSERT_TRUE(packets) << c.what;
        packets->Fill([] { return false; });
        EXPECT_FALSE(packets->WaitComplete()) << c.what;
        EXPECT_LE(packets->size(), platform::ffmpeg::SoundPackets::kAskEveryPackets) << c.what;
    }
}

// Packets foretold ahead of the reading (an MP3's frame headers, an MP4's
// sample table) are the packets the reading gives, time, place and bytes:
// the reading here stopped after its first packets, every later one
// foretold, against a reading of the whole file. An MP3's last frame, which
// carries the encoder's padding, is left to the reading.
TEST(SoundPackets, PacketsForetoldAreThePacketsRead) {
    testsupport::TempFolder folder;
    struct Case {
        const char* name;
        testsupport::SongFormat format;
        testsupport::SongOptions options;
        std::size_t leftToTheReading;
        int repeats = 1;  // of a 30 s song, one after another
    } cases[] = {
        {"song.mp3", testsupport::SongFormat::Mp3, {}, 1},
        {"variable.mp3", testsupport::SongFormat::Mp3, {.variableBitRate = true}, 1},
        {"song.m4a", testsupport::SongFormat::M4a, {}, 0},
        // Long enough to be walked in parts at once.
        {"long.mp3", testsupport::SongFormat::Mp3, {}, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path song = folder / c.name;
        if (c.repeats > 1) {
            const fs::path part = folder / (std::string("part-") + c.name);
            testsupport::encodeSong(part, c.format, 30, 2, 44100, 440, c.options);
            testsupport::repeatSong(part, song, c.repeats);
            ASSERT_GT(static_cast<std::int64_t>(fs::file_size(song)),
                      platform::ffmpeg::SoundPackets::kForetellPartBytes);
        } else {
            testsupport::encodeSong(song, c.format, 30, 2, 44100, 440, c.options);
        }
        auto whole = platform::ffmpeg::SoundPackets::Open(song);
        ASSERT_TRUE(whole);
        whole->Fill([] { return true; });
        ASSERT_TRUE(whole->WaitComplete());

        auto told = platform::ffmpeg::SoundPackets::Open(song, true);
        ASSERT_TRUE(told);
        told->Fill([] { return false; });  // the first packets only
        told->ForetellFrames([] { return true; });
        EXPECT_FALSE(told->ForecastBroken());
        ASSERT_EQ(told->size() + c.leftToTheReading, whole->size());
        platform::ffmpeg::PacketScratch fromTold, fromWhole;
        for (std::size_t i = platform::ffmpeg::SoundPackets::kFirstForetold; i < told->size();
             ++i) {
            ASSERT_EQ(told->pts(i), whole->pts(i)) << i;
            const AVPacket* a = told->Get(i, fromTold);
            const AVPacket* b = whole->Get(i, fromWhole);
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(a->data), a->size),
                      std::string(reinterpret_cast<const char*>(b->data), b->size))
                << i;
        }
    }
}

}  // namespace
