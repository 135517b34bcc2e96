/*
 * A text file read lazily, and the help text built on it.
 */
#include "mainwindow/QuickHelp.h"

#include "platform/files/Resources.h"
#include "platform/text/Text.h"

OnceReadText::OnceReadText(std::function<platform::FolderItem()> folder, std::string fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)) {}

const std::string& OnceReadText::Text() {
    if (!loaded_) {
        loaded_ = true;  // before reading: a failed read is not tried again
        platform::FolderItem folder = folder_();
        // With no resources folder nothing is read, and since loaded_ is already set, the text
        // stays empty.
        if (folder) {
            if (auto text = platform::ReadWholeFile(folder.Child(fileName_).path()))
                permaText_ = std::move(*text);
        }
    }
    return permaText_;
}

std::string help() {
    // Built on the first call; every call returns a copy of the text read then.
    static OnceReadText text(platform::ResourcesFolder, "help.rtf");
    return text.Text();
}
