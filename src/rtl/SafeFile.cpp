#include "rtl/SafeFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "rtl/Exceptions.h"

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

// The temporary file under construction; removed unless it has been moved to its target.
class TempFile {
public:
    explicit TempFile(const std::string& target) {
        for (int attempt = 0; fd_ < 0; ++attempt) {
            path_ = TempNameFor(target);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
                int err = errno;
                path_.clear();  // not ours: never remove it
                Fail("Cannot create file", target, err);
            }
        }
    }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::span<const std::byte> bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail("Cannot write file", path_, n < 0 ? errno : EIO);
            bytes = bytes.subspan(static_cast<size_t>(n));
        }
    }

    // Flushes and closes: an error that only shows at this point still counts.
    void Finish() {
        if (::fsync(fd_) != 0) Fail("Cannot write file", path_, errno);
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) Fail("Cannot write file", path_, errno);
    }

    void MoveTo(const std::string& target) {
        if (!RenameNoReplace(path_, target)) Fail("Cannot create file", target, errno);
        path_.clear();
    }

private:
    int fd_ = -1;
    std::string path_;
};

// Makes the new name itself durable. The file already stands complete under that name, so a
// failure here is not worth reporting as a failed write.
void SyncFolderOf(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(name).parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool RenameByLink(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) == 0) return true;
    int err = errno;
    ::unlink(to.c_str());
    errno = err;
    return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    return RenameByLink(from, to);
}

void WriteNewFile(const std::string& name, std::span<const std::byte> bytes) {
    TempFile temp(name);
    temp.Write(bytes);
    temp.Finish();
    temp.MoveTo(name);
    SyncFolderOf(name);
}

}  // namespace rtl
