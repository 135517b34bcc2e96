// Where the program finds its skin pictures and help text.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "platform/files/ResourcesFolder.h"

namespace {

// Saves PRACTELLO_RESOURCES when the fixture is built and puts it back when it is destroyed, so
// each test can set or unset the variable without changing what later tests see.
class ResourcesFolderTest : public ::testing::Test {
  protected:
    ResourcesFolderTest() {
        // hadValue separates a variable that was unset from one set to an empty string, so the
        // destructor can restore exactly the earlier state.
        if (const char* v = std::getenv("PRACTELLO_RESOURCES")) saved = v, hadValue = true;
    }
    ~ResourcesFolderTest() override {
        if (hadValue)
            setenv("PRACTELLO_RESOURCES", saved.c_str(), 1);
        else
            unsetenv("PRACTELLO_RESOURCES");
    }
    std::string saved;
    bool hadValue = false;
};

TEST_F(ResourcesFolderTest, TheEnvironmentNamesTheFolderWhenItExists) {
    QTemporaryDir dir;
    setenv("PRACTELLO_RESOURCES", dir.path().toUtf8().constData(), 1);
    EXPECT_EQ(platform::ResourcesFolder().path(), std::filesystem::path(dir.path().toStdString()));
    // A variable naming a folder that does not exist gives a nil folder; it does not fall back to
    // the folder beside the executable.
    setenv("PRACTELLO_RESOURCES", (dir.path() + "/missing").toUtf8().constData(), 1);
    EXPECT_TRUE(platform::ResourcesFolder().isNil());
}

TEST_F(ResourcesFolderTest, OtherwiseItIsResourcesBesideTheExecutablesFolder) {
    unsetenv("PRACTELLO_RESOURCES");
    platform::FolderItem folder = platform::ResourcesFolder();
    std::error_code ec;
    // The expected folder is the executable's folder's parent joined with Resources; the existence
    // check below picks whether that path or a nil folder is expected.
    auto expected =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() /
        "Resources";
    if (std::filesystem::is_directory(expected))
        EXPECT_EQ(folder.path(), expected);
    else
        EXPECT_TRUE(folder.isNil());
}

}  // namespace
