/*
 * Fills the two start-up file types, each reset to a blank FileType before its fields are set, and
 * hands out the any-file type by reference.
 */
#include "shell/FileTypes.h"

namespace FileTypes {

void _Initialize() {
    pPractello = FileType{};
    pPractello.Name = "practello";
    pPractello.Extensions = ".practello";
    pPractello.MacType = "pral";
    pPractello.MacCreator = "prac";
    pPractello.toText();

    pAny = FileType{};
    pAny.Name = platform::kAnyFileTypeName;
    pAny.Extensions = "";
    pAny.MacType = "????";
    pAny.MacCreator = "????";
    pAny.toText();
}

const FileType& Any() { return pAny; }

}  // namespace FileTypes
