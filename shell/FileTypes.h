#pragma once
// The two file types declared at start-up: loop files and any file.

#include "platform/files/FileType.h"

namespace FileTypes {

using platform::FileType;

// The loop document type; nothing reads it after start-up.
inline FileType pPractello;
// Any file: what the main window accepts for drops.
inline FileType pAny;

// Fills and registers both types; called once at start-up.
void _Initialize();

// The any-file type, the same object on every call.
const FileType& Any();

}  // namespace FileTypes
