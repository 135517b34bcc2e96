#pragma once
// A tmpfs mounted where only the calling thread sees it, for a test that
// needs a file system with a given state (read-only, full, or with a given
// room) whatever its user may do: permissions do not bind root, which CI
// runs as, but a read-only mount and a full disk do. The calling thread moves into a mount
// namespace of its own (a copy of the process's; the other threads stay
// where they are) the first time; the mount goes with the object. Needs the
// right to mount: where the system gives none, active() is false and why()
// says why.

#include <filesystem>
#include <string>

namespace testsupport {

class PrivateTmpfs {
  public:
    // Empty: writable, its whole size free.
    enum class State { ReadOnly, Full, Empty };
    // folder must exist; bytes is the file system's size.
    PrivateTmpfs(const std::filesystem::path& folder, std::size_t bytes, State state);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    bool active() const { return mounted_; }
    const std::string& why() const { return why_; }

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace testsupport
