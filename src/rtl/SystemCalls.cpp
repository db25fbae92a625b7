#include "rtl/SystemCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace rtl::sys {

namespace {

FaultFunc& FaultSeam() {
    static FaultFunc f;
    return f;
}

// Runs `call` unless the seam has it fail; a failure looks like the system's own: -1 and errno.
template <typename Call>
auto Guarded(std::string_view what, const std::string& name, Call call) -> decltype(call()) {
    if (FaultSeam()) {
        if (int err = FaultSeam()(what, name)) {
            errno = err;
            return -1;
        }
    }
    return call();
}

}  // namespace

void SetFaultFunc(FaultFunc f) {
    FaultSeam() = std::move(f);
}

int Open(const std::string& name, int flags, mode_t mode) {
    return Guarded("open", name, [&] { return ::open(name.c_str(), flags, mode); });
}

ssize_t Write(int fd, const void* data, size_t size, const std::string& name) {
    return Guarded("write", name, [&] { return ::write(fd, data, size); });
}

int Fsync(int fd, const std::string& name) {
    return Guarded("fsync", name, [&] { return ::fsync(fd); });
}

int Close(int fd, const std::string& name) {
    // A refused close still has to release the descriptor, as a failed close(2) does.
    if (FaultSeam()) {
        if (int err = FaultSeam()("close", name)) {
            ::close(fd);
            errno = err;
            return -1;
        }
    }
    return ::close(fd);
}

int Fstat(int fd, struct stat* st, const std::string& name) {
    return Guarded("fstat", name, [&] { return ::fstat(fd, st); });
}

int Lstat(const std::string& name, struct stat* st) {
    return Guarded("lstat", name, [&] { return ::lstat(name.c_str(), st); });
}

int Unlink(const std::string& name) {
    return Guarded("unlink", name, [&] { return ::unlink(name.c_str()); });
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    return Guarded("renameat2", from, [&] {
        return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    });
}

int Link(const std::string& from, const std::string& to) {
    return Guarded("link", from, [&] { return ::link(from.c_str(), to.c_str()); });
}

int Rename(const std::string& from, const std::string& to) {
    return Guarded("rename", from, [&] { return ::rename(from.c_str(), to.c_str()); });
}

}  // namespace rtl::sys
