#pragma once
// The folder the program reads its skin pictures and help text from: the
// folder "Resources" in the parent of the folder that holds the running
// executable, or the folder named by the environment variable
// PRACTELLO_RESOURCES when it is set (the tests point it at the build's
// resources). Nil when that folder does not exist.

#include "platform/files/FolderItem.h"

namespace platform {

FolderItem ResourcesFolder();

}  // namespace platform
