#pragma once
// The folder the program reads its skin pictures and help text from.

#include "platform/files/FolderItem.h"

namespace platform {

// The folder "Resources" in the parent of the folder that holds the running
// executable (<build>/bin/practello reads <build>/Resources); when that is no
// folder, "share/practello" there (an installed program: PREFIX/bin/practello
// reads PREFIX/share/practello). A non-empty PRACTELLO_RESOURCES environment
// variable names another folder instead of both. Nil when the executable's
// own path cannot be found. When neither folder exists the first is given;
// readers of its children then find nothing.
FolderItem ResourcesFolder();

// The same for an executable in executableFolder and the variable's value
// (nullptr: not set).
FolderItem ResourcesFolderFor(const std::filesystem::path& executableFolder, const char* variable);

}  // namespace platform
