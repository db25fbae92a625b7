#pragma once
// The bytes of "config.ini": written in Windows-1252 without a BOM (this system has no ANSI
// code page), read back by BOM (UTF-8, UTF-16 LE/BE) or else as Windows-1252. Beside them, the
// one case change of UTF-8 text that the tool needs.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// UTF-8 text of a file's bytes. Invalid input never stops the decoding: a malformed UTF-8 or
// UTF-16 sequence becomes U+FFFD, and the five bytes Windows-1252 leaves undefined become the
// control characters of the same value, as Windows decodes them.
std::string DecodeText(std::span<const std::byte> bytes);

// Windows-1252 bytes of UTF-8 text, one byte for each character. A character the code page
// cannot hold becomes its nearest single equivalent where one exists ("a" for "ā"), else "?";
// the control characters that decoding gives the five undefined bytes become those bytes again.
std::vector<std::byte> EncodeAnsi(std::string_view utf8);

// The UTF-8 text with every character after the first in lower case, by Unicode's simple case
// mapping; bytes that are no UTF-8 stay as they are.
std::string LowerCaseAfterFirst(std::string_view utf8);

}  // namespace rtl
