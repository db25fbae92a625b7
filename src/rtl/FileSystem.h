#pragma once
// File and folder helpers with the answers the window's handlers rely on.
#include <cstddef>
#include <string>
#include <vector>

namespace rtl {

// True when a file (not a folder) of that name exists; a link counts by what it leads to.
bool FileExists(const std::string& name);

// The text with the native delimiter '/' added unless it already ends with one; an empty
// text gives "/".
std::string IncludeTrailingPathDelimiter(const std::string& name);

// The whole content of a file, opened for reading only. Raises EFOpenError with the full path
// and the system's text when it cannot be opened or read (a folder included).
std::vector<std::byte> ReadWholeFile(const std::string& name);

}  // namespace rtl
