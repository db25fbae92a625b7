#pragma once
// Character data of BIFF files: 8-bit strings in the workbook's code page, BIFF8's
// compressed (Latin-1) and UTF-16LE strings.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace wb::biff {

void AppendUtf8(std::string& out, char32_t cp);

// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::span<const std::byte> bytes);
// One byte per character, U+0000 to U+00FF.
std::string Latin1ToUtf8(std::span<const std::byte> bytes);

// Decodes 8-bit strings of one code page (the CODEPAGE record's number) through iconv.
class CodepageDecoder {
public:
    explicit CodepageDecoder(uint16_t codepage = 1252);
    ~CodepageDecoder();
    CodepageDecoder(const CodepageDecoder&) = delete;
    CodepageDecoder& operator=(const CodepageDecoder&) = delete;

    void SetCodepage(uint16_t codepage);
    std::string Decode(std::span<const std::byte> bytes) const;

private:
    void Close();
    void* cd_ = nullptr;  // iconv_t; null when iconv lacks the code page (Latin-1 then)
};

}  // namespace wb::biff
