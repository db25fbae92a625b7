#pragma once
// File and folder helpers with the answers the window's handlers rely on.
#include <cstddef>
#include <string>
#include <vector>

namespace rtl {

// Owns an open file descriptor (negative: none) and closes it when dropped.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// True when a file (not a folder) of that name exists; a link counts by what it leads to.
bool FileExists(const std::string& name);

// True when the name leads to a folder, links followed. A name that cannot be looked up because
// it, or a folder on its way, is missing, or because it is too long or malformed, names no
// folder; when the lookup fails for any other reason (no right to search a parent, for one)
// something may well stand there, so it counts as a folder. An empty text names no folder.
bool DirectoryExists(const std::string& name);

// The text with the native delimiter '/' added unless it already ends with one; an empty
// text gives "/".
std::string IncludeTrailingPathDelimiter(const std::string& name);

// Removes `name` only while it still leads to the file open as `fd` (the same device and
// inode), so that an entry that someone else moved onto the name meanwhile is left alone. True
// when it was removed.
bool RemoveIfSameFile(int fd, const std::string& name);

// The folder at the root of the file system that holds the current directory, its mount
// point: the current directory's last ancestor on the same device, or "/" itself. Given as a
// path relative to the current directory ("." or "../.." ...), so that it holds even when the
// current directory's own path cannot be named.
std::string RootOfCurrentFileSystem();

// The whole content of a file, opened for reading only. Raises EFOpenError with the full path
// and the system's text when it cannot be opened or read (a folder included).
std::vector<std::byte> ReadWholeFile(const std::string& name);

}  // namespace rtl
