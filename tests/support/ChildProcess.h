#pragma once
// Runs part of a test in a forked child that may have a small disk of its own, another root
// folder, or no privileges: what the test process itself must not change, or cannot (root
// passes every permission check).
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

struct ChildSetup {
    std::filesystem::path tmpfs;  // when set: a tmpfs mounted here, seen by the child only
    std::string tmpfsOptions;     // such as "size=64k,mode=0755"
    std::filesystem::path root;   // when set: the child's root folder
    std::filesystem::path cwd;    // when set: the child's current directory (after the root)
    bool unprivileged = false;    // run as uid and gid 65534 when started as root
};

struct ChildOutcome {
    std::string skipped;  // why the child could not be set up as asked; empty when it ran
    std::string report;   // what the body found wrong, one line each; empty when nothing
};

namespace detail {

// The reason the set-up failed, or empty.
inline std::string SetUpChild(const ChildSetup& setup) {
    auto failed = [](const std::string& what) { return what + ": " + std::strerror(errno); };
    if (!setup.tmpfs.empty()) {
        // Private, so that the mount never reaches the machine's own namespace.
        if (::unshare(CLONE_NEWNS) != 0)
            return failed("no mount namespace of its own (needs root)");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed("mounts cannot be made private");
        if (::mount("tmpfs", setup.tmpfs.c_str(), "tmpfs", 0, setup.tmpfsOptions.c_str()) != 0)
            return failed("no tmpfs can be mounted");
    }
    if (!setup.root.empty() && ::chroot(setup.root.c_str()) != 0)
        return failed("no root folder of its own (needs root)");
    if (!setup.root.empty() && ::chdir("/") != 0) return failed("chdir");
    if (!setup.cwd.empty() && ::chdir(setup.cwd.c_str()) != 0) return failed("chdir");
    if (setup.unprivileged && ::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return failed("cannot drop root's privileges");
    }
    return {};
}

}  // namespace detail

// `body` returns what it found wrong; it runs only in the child.
inline ChildOutcome RunInChild(const ChildSetup& setup, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {"", "pipe failed"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string why = detail::SetUpChild(setup);
        // Appended rather than "R" + body(): GCC 12 at -O3 takes a literal before a temporary
        // string for an overlapping copy (-Wrestrict).
        std::string message(1, why.empty() ? 'R' : 'S');
        message.append(why.empty() ? body() : why);
        if (::write(fds[1], message.data(), message.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || message.empty())
        return {"", message + "child failed"};
    if (message[0] == 'S') return {message.substr(1), ""};
    return {"", message.substr(1)};
}

}  // namespace testsupport
