#include "rtl/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rtl/Exceptions.h"
#include "rtl/SystemCalls.h"

namespace rtl {

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileExists(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
    // A NUL would cut the name short and ask about some other entry.
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case ELOOP:
            return false;
        default:
            return true;
    }
}

std::string IncludeTrailingPathDelimiter(const std::string& name) {
    return !name.empty() && name.back() == '/' ? name : name + '/';
}

bool RemoveIfSameFile(int fd, const std::string& name) {
    struct stat ours {};
    struct stat named {};
    if (sys::Fstat(fd, &ours, name) != 0 || sys::Lstat(name, &named) != 0) return false;
    if (ours.st_dev != named.st_dev || ours.st_ino != named.st_ino) return false;
    return sys::Unlink(name) == 0;
}

std::string RootOfCurrentFileSystem() {
    std::string folder = ".";
    struct stat here {};
    if (::stat(folder.c_str(), &here) != 0) return folder;
    for (;;) {
        const std::string parent = folder == "." ? ".." : folder + "/..";
        struct stat above {};
        // A parent that cannot be looked at is as far as the walk can see.
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != here.st_dev) return folder;
        if (above.st_ino == here.st_ino) return folder;  // "/": its own parent
        folder = parent;
        here = above;
    }
}

std::vector<std::byte> ReadWholeFile(const std::string& name) {
    auto fail = [&](int err) { return EFOpenError(ExpandFileName(name), SysErrorMessage(err)); };
    // Non-blocking, so that a pipe of that name cannot hold the window; only a regular file
    // is read, so that a device cannot feed it endlessly.
    Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) throw fail(errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) throw fail(errno);
    if (S_ISDIR(st.st_mode)) throw fail(EISDIR);
    if (!S_ISREG(st.st_mode)) throw fail(EINVAL);

    std::vector<std::byte> data;
    if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    std::byte buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail(errno);
        }
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    return data;
}

}  // namespace rtl
