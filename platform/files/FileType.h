#pragma once
// A kind of file: a name, an extension and the old platform's Mac codes.
// Turning a type into text registers it and gives its name, which dialogs
// and drop declarations then use.

#include <string>
#include <vector>

namespace platform {

struct FileType {
    std::string Name;
    std::string Extensions;  // with the leading dot, or empty
    std::string MacType;
    std::string MacCreator;

    // Registers the type (replacing one of the same name and extension) and
    // returns its name.
    std::string toText() const;
};

// The name that matches files of every kind.
inline constexpr const char* kAnyFileTypeName = "special/any";

// The types registered so far, in order of first registration.
std::vector<FileType> RegisteredFileTypes();

// The filter text of a file dialog for a type: "practello (*.practello)", or
// "All files (*)" for the any-file type and types without an extension.
std::string DialogFilter(const FileType& type);

}  // namespace platform
