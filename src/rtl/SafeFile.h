#pragma once
// File operations that never destroy what already bears the target name.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace rtl {

// Moves `from` to `to` within one file system; fails (false, errno set) instead of replacing
// an existing entry named `to`. Uses renameat2 with RENAME_NOREPLACE, RenameByLink where the
// file system or kernel does not offer it, and RenameIfFree where links are not offered either.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The fallback: link() refuses an existing name just as RENAME_NOREPLACE does. Leaves both
// names as they were when the old name cannot be removed afterwards.
bool RenameByLink(const std::string& from, const std::string& to);

// The last resort, for mounts (some network and FUSE file systems) that offer neither: a plain
// rename once `to` is seen to be free. Only an entry created in the instant between the look
// and the rename could be replaced.
bool RenameIfFree(const std::string& from, const std::string& to);

// A file this code created and still holds open, so that it only ever removes that very file:
// the name is removed only while it still leads to it.
class OwnFile {
public:
    OwnFile() = default;
    ~OwnFile() { Discard(); }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    // Creates `name` as a new, empty file; false (errno set) when any entry bears that name or
    // the file cannot be created.
    bool Create(const std::string& name);
    // Writes all of `bytes` and flushes them to disk; raises Exception when that fails.
    void WriteAll(std::span<const std::byte> bytes);
    // Closes and keeps the file.
    void Keep();
    // Removes the file unless its name now leads elsewhere, and closes it.
    void Discard();

    const std::string& Name() const { return name_; }

private:
    int fd_ = -1;
    std::string name_;
};

// The content of a new file, written in full and flushed under a temporary name in its
// target's folder, where it waits to be put in place; removed if dropped before that.
class PendingFile {
public:
    // Raises Exception, leaving nothing behind, when the content cannot be written in full.
    PendingFile(const std::string& target, std::span<const std::byte> bytes);

    // Gives the content the target's name without replacing an entry of that name: moved
    // there, or, where the file system offers no move that refuses to replace, written anew by
    // an exclusive creation of the target. Raises Exception and leaves the name as it found it.
    void PutInPlace();

private:
    std::string target_;
    std::vector<std::byte> bytes_;  // for the exclusive creation
    OwnFile temp_;
};

// Creates the file `name` holding exactly `bytes`, or raises Exception and leaves no trace:
// `name` never holds a partial content and an existing entry of that name (a file, a folder,
// a link) is never touched.
void WriteNewFile(const std::string& name, std::span<const std::byte> bytes);

}  // namespace rtl
