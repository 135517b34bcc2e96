#pragma once
// A file written piece by piece that appears at its path only when complete:
// the pieces go to an unnamed file in the path's folder, which Commit names
// and renames over the path. Until then the path keeps its old content (or
// stays absent), and a write cut short, even by the process being killed,
// leaves nothing behind, but for a kill in the instant between the naming
// and the rename: that leaves the complete file under its temporary name
// (".NAME.practello-PID-XXXXXX", PID the writing process's id) for the
// sweeps below. Where the system cannot make unnamed files, the pieces go
// to such a hidden temporary file from the start.
// A path that is a symbolic link is written through: the file it leads to is
// replaced in its own folder and the link stays. For data held whole in
// memory, WriteFileAtomically (platform/text/Text.h) is simpler. Any thread;
// one object is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

class AtomicFile {
  public:
    // Creates the temporary file; ok() tells whether that worked.
    explicit AtomicFile(std::filesystem::path path);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once anything failed; every later call then fails too.
    bool ok() const { return fd_ >= 0; }
    // Why the first failure happened (the system's error); empty while none did.
    std::error_code error() const { return error_; }
    // Appends size bytes.
    bool Write(const void* data, std::size_t size);
    // Overwrites bytes already written at offset (a header patched at the end).
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Flushes the file to disk and renames it over the path, with the old
    // file's permissions (a new file: rw-r--r-- less the umask). False on any
    // failure, the path then untouched.
    bool Commit();
    // As Commit, but nothing is ever replaced: false, with error() EEXIST,
    // when something has the path's name by then (a link too).
    bool CommitAsNew();

  private:
    bool Finish(bool replace);
    void Abandon();
    // Keeps errno (or code) as the failure's cause unless one is kept already.
    void Failed(int code = 0);

    std::filesystem::path path_;  // the file written, links followed
    std::string temp_;            // the temporary's name, while it has one
    int fd_ = -1;
    std::error_code error_;
};

// Renames from to to unless something (a link too) has the name to; never
// replaces it. Empty, or the system's error (EEXIST when to was taken).
std::error_code RenameWithoutReplacing(const std::filesystem::path& from,
                                       const std::filesystem::path& to);

// Removes from folder the temporary files that writes through AtomicFile left
// when the program was stopped mid-write: regular files named exactly as a
// temporary is (".NAME.practello-PID-XXXXXX") whose process PID no longer
// runs. Earlier versions named a temporary ".NAME.XXXXXX", without the
// process: such a file goes only when ownFile(NAME) says NAME is a file the
// program itself writes in that folder. Anything else stays: the user's own
// files, links, folders, and a running writer's temporary.
void RemoveLeftoverTemporaries(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view name)>& ownFile = {});

// As RemoveLeftoverTemporaries, for the temporaries of one file only (a file
// the user chose, in a folder of the user's): those that writes of file
// (links followed) left beside it, whose process no longer runs. Another
// file's temporaries, a running writer's and older writers' ones (which name
// no process) stay. A name too long to be kept whole in a temporary's name
// is known by the part that is kept.
void RemoveLeftoverTemporariesOf(const std::filesystem::path& file);

}  // namespace platform
