#pragma once
// The folder the program reads its skin pictures and help text from.

#include "platform/files/FolderItem.h"

namespace platform {

// The folder "Resources" in the parent of the folder that holds the running
// executable (<build>/bin/practello reads <build>/Resources). A non-empty
// PRACTELLO_RESOURCES environment variable names another folder instead. Nil
// when the executable's own path cannot be found. The folder itself may be
// missing; readers of its children then find nothing.
FolderItem ResourcesFolder();

}  // namespace platform
