#pragma once
// File operations that never destroy what already bears the target name.
#include <cstddef>
#include <span>
#include <string>

namespace rtl {

// Moves `from` to `to` within one file system; fails (false, errno set) instead of replacing
// an existing entry named `to`. Uses renameat2 with RENAME_NOREPLACE, or RenameByLink where
// the file system or kernel does not offer it.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The fallback: link() refuses an existing name just as RENAME_NOREPLACE does. Leaves both
// names as they were when the old name cannot be removed afterwards.
bool RenameByLink(const std::string& from, const std::string& to);

// Creates the file `name` holding exactly `bytes`, or raises Exception and leaves no trace.
// The bytes go to a new temporary file in the same folder that is flushed to disk and then
// moved to `name` without replacing, so `name` never holds a partial content and an existing
// entry of that name (a file, a folder, a link) is never touched.
void WriteNewFile(const std::string& name, std::span<const std::byte> bytes);

}  // namespace rtl
