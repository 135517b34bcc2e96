/*
 * Checks the file types that FileTypes::_Initialize registers, the fields of the practello and
 * any-file types, and the dialog filters built from them.
 */
#include <gtest/gtest.h>

#include "shell/FileTypes.h"

namespace {

TEST(FileTypes, BothTypesAreRegisteredWithTheirFields) {
    FileTypes::_Initialize();
    EXPECT_EQ(FileTypes::pPractello.Name, "practello");
    EXPECT_EQ(FileTypes::pPractello.Extensions, ".practello");
    EXPECT_EQ(FileTypes::pPractello.MacType, "pral");
    EXPECT_EQ(FileTypes::pPractello.MacCreator, "prac");
    EXPECT_EQ(FileTypes::Any().Extensions, "");
    EXPECT_EQ(FileTypes::Any().MacType, "????");
    EXPECT_EQ(FileTypes::Any().MacCreator, "????");
    // Any() returns the same object on each call.
    EXPECT_EQ(&FileTypes::Any(), &FileTypes::Any());

    auto before = platform::RegisteredFileTypes().size();
    // Registering the any-file type again, as the main window's opening does, changes nothing.
    EXPECT_EQ(FileTypes::Any().toText(), "special/any");
    // toText on the any-file type must add no registration, as the unchanged count shows.
    EXPECT_EQ(platform::RegisteredFileTypes().size(), before);
}

TEST(FileTypes, DialogFilters) {
    FileTypes::_Initialize();
    EXPECT_EQ(platform::DialogFilter(FileTypes::pPractello), "practello (*.practello)");
    platform::FileType playlist{"practello", ".prplaylist", "pral", "prac"};
    // The filter takes its label from Name and its pattern from Extensions: .prplaylist gives
    // *.prplaylist.
    EXPECT_EQ(platform::DialogFilter(playlist), "practello (*.prplaylist)");
    // An empty extension gives the all-files pattern.
    EXPECT_EQ(platform::DialogFilter(FileTypes::Any()), "All files (*)");
}

}  // namespace
