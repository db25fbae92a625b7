#include "rtl/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/SystemCalls.h"

namespace rtl {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& name, int err) {
    throw Exception(what + " \"" + ExpandFileName(name) + "\". " + SysErrorMessage(err));
}

// A name no other writer picks: the target's name hidden behind a dot, with a random part.
std::string TempNameFor(const std::string& target) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device device;
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kAlphabet[device() % (sizeof kAlphabet - 1)];
    std::filesystem::path path(target);
    std::string hidden = ".";
    hidden += path.filename().string();
    hidden += '.';
    hidden += suffix;
    hidden += ".tmp";
    path.replace_filename(hidden);
    return path.string();
}

// Makes the new name itself durable. The file already stands complete under that name, so a
// failure here is not worth reporting as a failed write.
void SyncFolderOf(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(name).parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

enum class Moved { Yes, No, NotOffered };

// The errors by which a kernel or file system says it has no such call, as opposed to refusing
// this one move.
bool NoReplaceNotOffered(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}
bool LinksNotOffered(int err) {
    return err == EPERM || err == ENOSYS || err == EOPNOTSUPP;
}

Moved MoveByLink(const std::string& from, const std::string& to) {
    if (sys::Link(from, to) != 0) return LinksNotOffered(errno) ? Moved::NotOffered : Moved::No;
    if (sys::Unlink(from) == 0) return Moved::Yes;
    int err = errno;
    sys::Unlink(to);
    errno = err;
    return Moved::No;
}

// Every way that refuses to replace on its own; NotOffered leaves the choice of a last resort
// to the caller.
Moved MoveNoReplace(const std::string& from, const std::string& to) {
    if (sys::RenameNoReplace(from, to) == 0) return Moved::Yes;
    if (!NoReplaceNotOffered(errno)) return Moved::No;
    return MoveByLink(from, to);
}

}  // namespace

bool RenameByLink(const std::string& from, const std::string& to) {
    return MoveByLink(from, to) == Moved::Yes;
}

bool RenameIfFree(const std::string& from, const std::string& to) {
    struct stat st {};
    if (sys::Lstat(to, &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && sys::Rename(from, to) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    switch (MoveNoReplace(from, to)) {
        case Moved::Yes:
            return true;
        case Moved::NotOffered:
            return RenameIfFree(from, to);
        case Moved::No:
            break;
    }
    return false;
}

bool OwnFile::Create(const std::string& name) {
    Discard();
    fd_ = sys::Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) name_ = name;
    return fd_ >= 0;
}

void OwnFile::WriteAll(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        ssize_t n = sys::Write(fd_, bytes.data(), bytes.size(), name_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("Cannot write file", name_, n < 0 ? errno : EIO);
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    // An error that only shows at this point (a full disk under delayed allocation) still counts.
    if (sys::Fsync(fd_, name_) != 0) Fail("Cannot write file", name_, errno);
}

void OwnFile::Keep() {
    if (fd_ >= 0) sys::Close(fd_, name_);
    fd_ = -1;
    name_.clear();
}

void OwnFile::Discard() {
    if (fd_ < 0) return;
    RemoveIfSameFile(fd_, name_);
    Keep();
}

PendingFile::PendingFile(const std::string& target, std::span<const std::byte> bytes)
    : target_(target), bytes_(bytes.begin(), bytes.end()) {
    for (int attempt = 0; !temp_.Create(TempNameFor(target)); ++attempt)
        if (errno != EEXIST || attempt == 100) Fail("Cannot create file", target, errno);
    temp_.WriteAll(bytes_);
}

void PendingFile::PutInPlace() {
    switch (MoveNoReplace(temp_.Name(), target_)) {
        case Moved::Yes:
            temp_.Keep();
            break;
        case Moved::No:
            Fail("Cannot create file", target_, errno);
        case Moved::NotOffered: {
            OwnFile target;
            if (!target.Create(target_)) Fail("Cannot create file", target_, errno);
            target.WriteAll(bytes_);
            target.Keep();
            temp_.Discard();
            break;
        }
    }
    SyncFolderOf(target_);
}

void WriteNewFile(const std::string& name, std::span<const std::byte> bytes) {
    PendingFile(name, bytes).PutInPlace();
}

}  // namespace rtl
