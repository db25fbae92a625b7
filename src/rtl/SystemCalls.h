#pragma once
// The file-system calls whose failures the tool must survive, behind one seam: tests make a
// single call fail as a full disk or a limited mount would, or act just before it runs.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace rtl::sys {

// Asked before each call with the call's name ("open", "write", "fsync", "close", "renameat2",
// "link", "rename", "unlink", "lstat", "fstat") and the name it acts on (for write, fsync,
// close and fstat: the name the descriptor was opened with; for the moves: the source). 0 lets
// the call run; any other value is the errno with which it fails instead.
using FaultFunc = std::function<int(std::string_view call, const std::string& name)>;
void SetFaultFunc(FaultFunc f);  // empty: every call runs

int Open(const std::string& name, int flags, mode_t mode);
ssize_t Write(int fd, const void* data, size_t size, const std::string& name);
int Fsync(int fd, const std::string& name);
int Close(int fd, const std::string& name);
int Fstat(int fd, struct stat* st, const std::string& name);
int Lstat(const std::string& name, struct stat* st);
int Unlink(const std::string& name);
// renameat2 with RENAME_NOREPLACE, relative to the current directory.
int RenameNoReplace(const std::string& from, const std::string& to);
int Link(const std::string& from, const std::string& to);
int Rename(const std::string& from, const std::string& to);

}  // namespace rtl::sys
