#include "tests/support/PrivateTmpfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

namespace testsupport {

namespace {

// Set in the environment of the process RerunWithOwnMounts starts.
constexpr const char* kOwnMounts = "PRACTELLO_TEST_OWN_MOUNTS";

std::string ErrorText(int error) { return std::system_category().message(error); }

std::string ErrorText(const char* what) { return std::string(what) + ": " + ErrorText(errno); }

// The steps a new process takes before it starts the test program again.
enum class MountStep {
    MountNamespace,
    UidMap,
    Setgroups,
    GidMap,
    KeepMountRight,
    PrivateMounts,
    Exec
};

// What the new process tells when a step fails (the program never starts).
struct StepFailure {
    MountStep step;
    int error;
    int rootError;  // of the mount namespace alone, as root would get it
};

// Everything the new process needs, made before it is forked: between fork
// and exec it may make system calls only (the other threads' locks are lost).
struct RerunStart {
    const char* program;
    char* const* argv;
    char* const* envp;
    std::string_view uidMap;
    std::string_view gidMap;
    int output;
    int failures;
};

bool WriteProcFile(const char* file, std::string_view text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Keeps the right to mount (CAP_SYS_ADMIN, which the user namespace gives)
// past exec: a program started by a user other than the namespace's root
// starts without its rights unless they are ambient, and an ambient right
// must be inheritable first.
bool KeepMountRight() {
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct rights[2]{};
    if (::syscall(SYS_capget, &header, rights) != 0) return false;
    rights[CAP_TO_INDEX(CAP_SYS_ADMIN)].inheritable |= CAP_TO_MASK(CAP_SYS_ADMIN);
    return ::syscall(SYS_capset, &header, rights) == 0 &&
           ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_ADMIN, 0, 0) == 0;
}

[[noreturn]] void FailStep(const RerunStart& start, StepFailure failure) {
    (void)!::write(start.failures, &failure, sizeof failure);
    ::_exit(127);
}

// In the forked process, which has this one thread: a mount namespace of its
// own (inside a user namespace of its own where that alone is refused), its
// mounts kept from propagating anywhere else, then the test program again.
[[noreturn]] void EnterOwnMountsAndStart(const RerunStart& start) {
    ::dup2(start.output, STDOUT_FILENO);
    ::dup2(start.output, STDERR_FILENO);
    StepFailure failure{.step = MountStep::MountNamespace, .error = 0, .rootError = 0};
    if (::unshare(CLONE_NEWNS) != 0) {
        failure.rootError = errno;
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            FailStep(start, {failure.step, errno, failure.rootError});
        // The user's own uid and gid stand for themselves; supplementary
        // groups must be given up before an unprivileged gid map is taken.
        if (!WriteProcFile("/proc/self/uid_map", start.uidMap))
            FailStep(start, {MountStep::UidMap, errno, 0});
        if (!WriteProcFile("/proc/self/setgroups", "deny"))
            FailStep(start, {MountStep::Setgroups, errno, 0});
        if (!WriteProcFile("/proc/self/gid_map", start.gidMap))
            FailStep(start, {MountStep::GidMap, errno, 0});
        if (!KeepMountRight()) FailStep(start, {MountStep::KeepMountRight, errno, 0});
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        FailStep(start, {MountStep::PrivateMounts, errno, 0});
    // A run whose test program has gone (ended by a time limit) goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::execve(start.program, start.argv, start.envp);
    FailStep(start, {MountStep::Exec, errno, 0});
}

std::string WhyNoOwnMounts(const StepFailure& failure) {
    switch (failure.step) {
        case MountStep::MountNamespace:
            return "no mount namespace of its own (" + ErrorText(failure.rootError) +
                   "), nor a user namespace to have one in (" + ErrorText(failure.error) + ")";
        case MountStep::UidMap:
            return "the user namespace takes no uid map: " + ErrorText(failure.error);
        case MountStep::Setgroups:
            return "the user namespace keeps its groups: " + ErrorText(failure.error);
        case MountStep::GidMap:
            return "the user namespace takes no gid map: " + ErrorText(failure.error);
        case MountStep::KeepMountRight:
            return "the right to mount cannot be kept for the test program: " +
                   ErrorText(failure.error);
        case MountStep::PrivateMounts:
            return "the mounts cannot be made private: " + ErrorText(failure.error);
        case MountStep::Exec:
            return "the test program cannot be started again: " + ErrorText(failure.error);
    }
    return "";
}

std::string HowRunEnded(int status) {
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    }
    return "ended with code " + std::to_string(WEXITSTATUS(status));
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads fd to its end.
std::string ReadToEnd(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            return text;
        }
    }
}

// Writes into folder until its file system has no room left.
bool FillUp(const std::filesystem::path& folder, std::string& why) {
    const int file = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) {
        why = ErrorText("the filler cannot be made");
        return false;
    }
    const std::vector<char> block(4096, 'x');
    while (::write(file, block.data(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    if (!full) why = ErrorText("the file system does not fill up");
    ::close(file);
    return full;
}

}  // namespace

bool HasOwnMounts() { return std::getenv(kOwnMounts) != nullptr; }

void RerunWithOwnMounts() {
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    ASSERT_FALSE(error) << "the test program is not found: " << error.message();
    std::vector<std::string> args = {program, "--gtest_filter=" + name,
                                     "--gtest_also_run_disabled_tests", "--gtest_color=no"};
    // gtest's own settings stay behind: sharding or a repeat count would make
    // the run other than this one test once, and a report would overwrite
    // this program's.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!std::string_view(*e).starts_with("GTEST_")) env.emplace_back(*e);
    }
    env.push_back(std::string(kOwnMounts) + "=1");
    std::vector<char*> argv = CStrings(args);
    std::vector<char*> envp = CStrings(env);
    const std::string uidMap =
        std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1";
    const std::string gidMap =
        std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1";

    int output[2], failures[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0) << ErrorText(errno);
    ASSERT_EQ(::pipe2(failures, O_CLOEXEC), 0) << ErrorText(errno);
    const RerunStart start{.program = program.c_str(),
                           .argv = argv.data(),
                           .envp = envp.data(),
                           .uidMap = uidMap,
                           .gidMap = gidMap,
                           .output = output[1],
                           .failures = failures[1]};
    const pid_t child = ::fork();
    if (child == 0) EnterOwnMountsAndStart(start);
    const int forkError = errno;
    ::close(output[1]);
    ::close(failures[1]);
    if (child < 0) {
        ::close(output[0]);
        ::close(failures[0]);
        FAIL() << "no process to run it in: " << ErrorText(forkError);
    }
    // Empty once the program has started (the pipe closes on exec).
    const std::string failed = ReadToEnd(failures[0]);
    const std::string out = ReadToEnd(output[0]);
    ::close(failures[0]);
    ::close(output[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    if (failed.size() == sizeof(StepFailure)) {
        StepFailure failure;
        std::memcpy(&failure, failed.data(), sizeof failure);
        if (failure.step == MountStep::Exec) FAIL() << WhyNoOwnMounts(failure);
        GTEST_SKIP() << "no mounts of its own here (needs root or user namespaces): "
                     << WhyNoOwnMounts(failure);
    }
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exited && out.find("[       OK ] " + name) != std::string::npos) return;
    if (exited && out.find("[  SKIPPED ] " + name) != std::string::npos)
        GTEST_SKIP() << "skipped in its run with mounts of its own:\n" << out;
    ADD_FAILURE() << "its run with mounts of its own " << HowRunEnded(status) << ":\n" << out;
}

PrivateTmpfs::PrivateTmpfs(const std::filesystem::path& folder, std::size_t bytes, State state)
    : folder_(folder) {
    if (!HasOwnMounts()) {
        // Here the mount would be everyone's.
        why_ = "the process's mounts are not its own (see RerunWithOwnMounts)";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes);
    const unsigned long flags = state == State::ReadOnly ? MS_RDONLY : 0;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        why_ = ErrorText("no tmpfs can be mounted");
        return;
    }
    mounted_ = true;
    if (state == State::Full && !FillUp(folder, why_)) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
}

PrivateTmpfs::~PrivateTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace testsupport
