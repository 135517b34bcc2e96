#pragma once
// The quick-help text that the help window shows: "help.rtf" from the
// resources folder, read once per run.

#include <functional>
#include <string>

#include "platform/files/FolderItem.h"

// A text file that is looked for once: the first Text() marks it loaded
// before anything is read, then reads the file whole; every later call
// returns what that first call read, even when the file changed or appeared
// in between. Empty when the first call found no readable file.
class OnceReadText {
  public:
    OnceReadText(std::function<platform::FolderItem()> folder, std::string fileName);
    const std::string& Text();

  private:
    std::function<platform::FolderItem()> folder_;
    std::string fileName_;
    bool loaded_ = false;
    std::string permaText_;
};

// The whole content of "help.rtf" in the resources folder, as RTF text; empty
// for the whole run when the first call found no file.
std::string help();
