#pragma once
// File systems of a test's own, for a test that needs one in a given state
// (read-only, full, or with a given room) whatever its user may do:
// permissions do not bind root, which CI runs as, but a read-only mount and a
// full disk do.
//
// Such a test runs again, alone, in a new process of the test program whose
// mounts no other process sees (a mount namespace of its own), and mounts
// there; the test program's own process, its threads and its mounts stay as
// they were. It starts the way a test is written:
//
//     if (!testsupport::HasOwnMounts()) return testsupport::RerunWithOwnMounts();
//
// Root gets the namespace as it is. Anyone else gets it inside a user
// namespace of the process's own, where the user's uid and gid stand for
// themselves, so what the test makes there still belongs to the user, and
// where the right to mount is kept (and no other). Only a process with one
// thread can enter a user namespace, and a test program has Qt's and others
// by the time a test runs: the new process, forked with one thread, enters
// both before it starts the program again.

#include <filesystem>
#include <string>

namespace testsupport {

// True in a process that RerunWithOwnMounts started: its mounts are its own.
bool HasOwnMounts();

// Runs the current test again, alone, in a new process of this test program
// with mounts of its own, and reports the outcome as the current test's: a
// failure with the run's output, or a skip with its reason. Where the system
// allows neither root's mounts nor user namespaces, the test is skipped,
// saying why.
void RerunWithOwnMounts();

// A tmpfs mounted at a folder for the object's lifetime, in a process whose
// mounts are its own (HasOwnMounts()); anywhere else, or where the mount
// fails, active() is false and why() says why.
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
