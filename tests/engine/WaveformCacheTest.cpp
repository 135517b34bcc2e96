// The waveform cache: lookup, writer and emptying.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/Trainer.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCache.h"
#include "platform/text/Text.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrainerScope.h"

namespace {

class WaveformCache : public ::testing::Test {
  protected:
    testsupport::ScopedTrainer trainer;
    void SetUp() override {
        testsupport::ensureQtApp();
        wave::completePictureKey.clear();
    }

    static platform::PicturePtr waveLike() {
        auto pic = wave::makeGroundWithMidline(wave::kWaveColor);
        for (int x = 0; x < 836; x += 2) wave::drawColumnLine(*pic, x, 10, 34, wave::kWaveColor);
        return pic;
    }
    std::filesystem::path cacheFile(const std::string& key) const {
        return support_.cacheHome() / "practello" / key;
    }

    testsupport::ScopedSupportFolder support_;
};

TEST_F(WaveformCache, RoundTripStores836AndGives418) {
    const std::string key = "0123456789abcdef0123456789abcde";
    wave::saveCachePicture(waveLike(), key, true);
    auto stored = platform::Picture::Open(cacheFile(key).string());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Width(), 836);
    EXPECT_EQ(stored->Height(), 44);
    EXPECT_EQ(stored->image(), waveLike()->image()) << "lossless";
    ASSERT_TRUE(Trainer::picWaveForm);
    EXPECT_EQ(Trainer::picWaveForm->image(), waveLike()->image()) << "a copy stays in memory";

    Trainer::strLastFileHash = "another";
    Trainer::picWaveForm.reset();
    wave::checkHash(key);
    EXPECT_TRUE(Trainer::boolUseCachePic);
    ASSERT_TRUE(Trainer::picWaveForm);
    EXPECT_EQ(Trainer::picWaveForm->Width(), 418);
    EXPECT_EQ(Trainer::picWaveForm->Height(), 44);
    EXPECT_EQ(Trainer::picWaveForm->PixelAt(200, 0), wave::kGroundColor);
    EXPECT_EQ(Trainer::strLastFileHash, key);
}

TEST_F(WaveformCache, LookupCases) {
    const std::string cached = "aaaa";
    wave::saveCachePicture(waveLike(), cached, true);
    platform::WriteFileAtomically(cacheFile("bbbb"), "not a picture at all");

    struct Case {
        const char* what;
        std::string key;
        bool found;
    } cases[] = {
        {"cached song", cached, true},
        {"same song again, in memory", cached, true},
        {"file that is no picture", "bbbb", false},
        {"song never analysed", "cccc", false},
        {"unreadable song (empty key)", "", false},
        {"cached song after others", cached, true},
    };
    for (const Case& c : cases) {
        Trainer::boolUseCachePic = !c.found;
        wave::checkHash(c.key);
        EXPECT_EQ(Trainer::boolUseCachePic, c.found) << c.what;
        EXPECT_EQ(Trainer::strLastFileHash, c.key) << c.what;
    }
}

// Pictures drawn by an earlier version of the waveform carry no format mark,
// or an older one: the lookup takes them for misses, so the song is built
// again, and the new picture replaces the old file.
TEST_F(WaveformCache, PicturesOfAnOlderFormatAreMisses) {
    struct Case {
        const char* what;
        const char* mark;  // nullptr: none
        bool found;
    } cases[] = {
        {.what = "no mark (written before the mark existed)", .mark = nullptr, .found = false},
        {.what = "an older mark", .mark = "1", .found = false},
        {.what = "the current mark", .mark = "2", .found = true},
    };
    wave::cacheFolder();
    for (const Case& c : cases) {
        platform::Picture stored(waveLike()->image());
        if (c.mark) stored.image().setText("Waveform", c.mark);
        ASSERT_TRUE(stored.SavePng(cacheFile("aaaa").string()));
        Trainer::strLastFileHash.clear();
        wave::checkHash("aaaa");
        EXPECT_EQ(Trainer::boolUseCachePic, c.found) << c.what;
    }

    platform::Picture old(waveLike()->image());
    ASSERT_TRUE(old.SavePng(cacheFile("bbbb").string()));
    wave::saveCachePicture(waveLike(), "bbbb", true);
    Trainer::strLastFileHash.clear();
    wave::checkHash("bbbb");
    EXPECT_TRUE(Trainer::boolUseCachePic) << "the writer marks what it writes";
}

TEST_F(WaveformCache, MemoryStandsForASongOnlyWhileItHoldsItsCompleteWaveform) {
    wave::saveCachePicture(waveLike(), "aaaa", true);
    wave::checkHash("aaaa");
    EXPECT_TRUE(Trainer::boolUseCachePic);

    // A new build for the same song put its placeholder in memory; the cache
    // file is gone: the song is not "in memory" any more.
    wave::installIncompletePicture(wave::makePlaceholder(wave::Placeholder::Generating));
    std::filesystem::remove(cacheFile("aaaa"));
    wave::checkHash("aaaa");
    EXPECT_FALSE(Trainer::boolUseCachePic);
}

TEST_F(WaveformCache, WriterRules) {
    wave::saveCachePicture(waveLike(), "", true);
    EXPECT_FALSE(Trainer::picWaveForm) << "no key: nothing written, memory unchanged";
    EXPECT_TRUE(std::filesystem::is_directory(cacheFile("")));

    wave::saveCachePicture(waveLike(), "dddd", false);
    EXPECT_FALSE(std::filesystem::exists(cacheFile("dddd"))) << "waveforms off: not saved";
    ASSERT_TRUE(Trainer::picWaveForm) << "but kept in memory";
    wave::checkHash("dddd");
    EXPECT_FALSE(Trainer::boolUseCachePic) << "another key was looked up last";
    Trainer::strLastFileHash = "dddd";
    wave::saveCachePicture(waveLike(), "dddd", false);
    wave::checkHash("dddd");
    EXPECT_TRUE(Trainer::boolUseCachePic);
}

TEST_F(WaveformCache, EmptyingRemovesEveryFile) {
    wave::saveCachePicture(waveLike(), "aaaa", true);
    platform::WriteFileAtomically(cacheFile("temp.aif"), "FORM");
    ASSERT_TRUE(wave::emptyWaveformCache());
    EXPECT_TRUE(std::filesystem::is_empty(cacheFile("")));
    // The picture in memory and the last key stay.
    Trainer::strLastFileHash = "aaaa";
    wave::checkHash("aaaa");
    EXPECT_TRUE(Trainer::boolUseCachePic);
}

// Earlier versions kept the cache in the support folder ("Cache"). The first
// use of the cache in a run removes that folder: the pictures, "temp.aif" and
// cut-short writes in it go, and the folder when nothing else is left; links
// (the folder itself, or in it) are never followed, other files stay.
TEST_F(WaveformCache, TheOldFolderGoesOnceWithOnlyWhatTheProgramPutThere) {
    namespace fs = std::filesystem;
    const auto picture = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(platform::Picture(4, 4).SavePng(file.string()));
    };
    const auto write = [](const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    };
    const std::string key1 = "0123456789abcdef0123456789abcde";
    const std::string key2 = "f0123456789abcdef0123456789abcd";
    testsupport::TempFolder outside;
    picture(outside / key1);

    {  // Only what the program put there: the folder goes.
        testsupport::ScopedSupportFolder support;
        const fs::path old = support.dataHome() / "Practello" / "Cache";
        picture(old / key1);
        picture(old / key2);
        write(old / "temp.aif", "FORM");
        write(old / ("." + key1 + ".Ab12Cd"), "half a picture");
        const platform::FolderItem cache = wave::cacheFolder();
        EXPECT_FALSE(fs::exists(fs::symlink_status(old)));
        EXPECT_TRUE(fs::is_directory(support.dataHome() / "Practello"));
        EXPECT_EQ(cache.path(), support.cacheHome() / "practello");
        EXPECT_TRUE(fs::is_directory(cache.path()));
    }
    {  // Something else in it: that stays, with the folder, and only once a run.
        testsupport::ScopedSupportFolder support;
        const fs::path old = support.dataHome() / "Practello" / "Cache";
        picture(old / key2);
        write(old / "notes.txt", "mine");
        write(old / "abcdefabcdefabcdefabcdefabcdefa", "31 digits, no picture");
        picture(old / "sub" / key2);
        fs::create_symlink(outside / key1, old / key1);
        wave::cacheFolder();
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(old)) left.insert(e.path().filename());
        EXPECT_EQ(left, (std::set<std::string>{"notes.txt", "abcdefabcdefabcdefabcdefabcdefa",
                                               "sub", key1}));
        EXPECT_TRUE(fs::exists(old / "sub" / key2));
        EXPECT_TRUE(fs::is_symlink(old / key1));
        EXPECT_TRUE(fs::exists(outside / key1));
        picture(old / key2);
        wave::cacheFolder();
        EXPECT_TRUE(fs::exists(old / key2)) << "removed once a run, not at every use";
    }
    {  // The old folder is a link: left alone.
        testsupport::ScopedSupportFolder support;
        const fs::path old = support.dataHome() / "Practello" / "Cache";
        fs::create_directories(old.parent_path());
        fs::create_directory_symlink(outside.path(), old);
        wave::cacheFolder();
        EXPECT_TRUE(fs::is_symlink(old));
        EXPECT_TRUE(fs::exists(outside / key1));
    }
}

}  // namespace
