// Exporting a movie's sound to an AIFF file.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/media/Movie.h"
#include "platform/media/MovieExporter.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::FolderItem;
using platform::Movie;
using platform::QTMovieExporterMBS;
using testsupport::SongFormat;

// On failure this records a failed expectation and returns the null pointer. Callers that go on
// with the result check it with ASSERT.
std::shared_ptr<Movie> OpenMovie(const std::filesystem::path& path) {
    std::string reason;
    auto movie = Movie::Open(FolderItem(path), 127, &reason);
    EXPECT_TRUE(movie) << reason;
    return movie;
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so comparisons do not depend on the order the directory iterator returns entries.
    std::sort(names.begin(), names.end());
    return names;
}

// For MP3, WAV and M4A sources, exports 3 s of sound to AIFF. The progress shares must start at 0,
// end at 1 and never decrease. The AIFF must keep the channel count and rate, use 16-bit samples
// and hold the very same decoded samples.
TEST(MovieExporter, WritesTheSoundAsAnAiffOfTheSameLengthAndSamples) {
    testsupport::TempFolder folder;
    struct {
        SongFormat format;
        int channels, rate;
    } cases[] = {
        {SongFormat::Mp3, 2, 44100}, {SongFormat::Wav, 1, 22050}, {SongFormat::M4a, 2, 48000}};
    for (const auto& c : cases) {
        auto source = folder / (std::string("song.") + testsupport::extensionFor(c.format));
        SCOPED_TRACE(source.filename().string());
        testsupport::encodeSong(source, c.format, 3.0, c.channels, c.rate, 440);
        auto movie = OpenMovie(source);
        auto target = folder / "temp.aif";

        QTMovieExporterMBS exporter;
        exporter.Progress = false;
        std::vector<double> shares;
        exporter.onProgress = [&](double share) { shares.push_back(share); };
        ASSERT_TRUE(exporter.ConvertMovieToFile(*movie, FolderItem(target), "AIFF", "", 8));
        EXPECT_EQ(exporter.Lasterror, 0);
        ASSERT_GE(shares.size(), 2u);
        EXPECT_EQ(shares.front(), 0.0);
        EXPECT_EQ(shares.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));

        auto exported = OpenMovie(target);
        ASSERT_TRUE(exported);
        auto description = exported->SoundTrack()->MediaSampleDescription(1);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->ChannelCount, c.channels);
        EXPECT_EQ(description->SampleRate, c.rate);
        EXPECT_EQ(description->SampleSize, 16);
        // The AIFF holds exactly the decoded sound of the movie.
        auto original = movie->SoundRawDataMBS(0, 100, 0, 16, 0);
        // Both movies are read with the same arguments over a 100-second window that covers the
        // whole 3-second song, so equality compares like with like.
        auto copy = exported->SoundRawDataMBS(0, 100, 0, 16, 0);
        ASSERT_TRUE(original && copy);
        EXPECT_TRUE(*original == *copy);
        // Allows up to 1024 frames of difference, for example 1024 / 48000 ≈ 0.021 s for the M4A
        // case.
        EXPECT_NEAR(exported->DurationMBS(), movie->DurationMBS(), 1024.0 / c.rate);
        EXPECT_EQ(FolderNames(folder.path()).size(), 2u);  // the song and the AIFF, no leftovers
        // Removing the source each round keeps the folder at exactly two names. temp.aif is
        // written over by the next case.
        std::filesystem::remove(source);
    }
}

TEST(MovieExporter, AFailedExportLeavesTheTargetAsItWas) {
    testsupport::TempFolder folder;
    auto source = folder / "song.wav";
    testsupport::writeWav(source, testsupport::makeTone(1.0, 2, 44100, 440), 2, 44100);
    auto movie = OpenMovie(source);
    auto existing = folder / "old.aif";
    // The temporary stream writes and closes at the end of this statement.
    std::ofstream(existing) << "old content";

    QTMovieExporterMBS exporter;
    EXPECT_FALSE(exporter.ConvertMovieToFile(*movie, FolderItem(existing), "WAVE", "", 8));
    EXPECT_EQ(exporter.Lasterror, QTMovieExporterMBS::kUnsupportedFileType);

    EXPECT_FALSE(
        exporter.ConvertMovieToFile(*movie, FolderItem(folder / "no" / "such.aif"), "AIFF", "", 8));
    EXPECT_EQ(exporter.Lasterror, QTMovieExporterMBS::kCannotWriteFile);
    EXPECT_FALSE(exporter.ConvertMovieToFile(*movie, FolderItem(folder.path()), "AIFF", "", 8));
    EXPECT_EQ(exporter.Lasterror, QTMovieExporterMBS::kCannotWriteFile);

    // The song went away after it was opened: nothing to read, nothing written.
    std::filesystem::remove(source);
    // The movie object is still open, but its file is gone.
    EXPECT_FALSE(exporter.ConvertMovieToFile(*movie, FolderItem(existing), "AIFF", "", 8));
    EXPECT_EQ(exporter.Lasterror, QTMovieExporterMBS::kCannotReadMovie);

    std::ifstream in(existing);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old content");
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"old.aif"});

    // A good export replaces it in one step.
    auto song = folder / "song2.wav";
    testsupport::writeWav(song, testsupport::makeTone(1.0, 2, 44100, 440), 2, 44100);
    // A later success must replace old.aif in place, so that it now holds the new 1-second sound.
    ASSERT_TRUE(exporter.ConvertMovieToFile(*OpenMovie(song), FolderItem(existing), "AIFF", "", 8));
    EXPECT_EQ(exporter.Lasterror, 0);
    EXPECT_NEAR(OpenMovie(existing)->DurationMBS(), 1.0, 1e-9);
}

}  // namespace
