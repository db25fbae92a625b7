#include "workbook/biff/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include <string>

namespace wb::biff {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string IconvName(uint16_t codepage) {
    switch (codepage) {
        case 367:
            return "ASCII";
        case 1200:
            return "UTF-16LE";
        case 10000:
        case 32768:
            return "MACINTOSH";
        case 32769:
            return "CP1252";
        case 10001:
            return "SHIFT_JIS";
        case 10007:
            return "MAC-CYRILLIC";
        case 10029:
            return "MAC-CENTRALEUROPE";
        case 10006:
            return "MACGREEK";
        case 10081:
            return "MACTURKISH";
        case 10079:
            return "MACICELAND";
        default:
            return "CP" + std::to_string(codepage);
    }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf16ToUtf8(std::span<const std::byte> bytes) {
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) {
        return static_cast<char32_t>(std::to_integer<uint32_t>(bytes[2 * i]) |
                                     (std::to_integer<uint32_t>(bytes[2 * i + 1]) << 8));
    };
    size_t ascii = 0;
    while (ascii < units && unit(ascii) < 0x80) ++ascii;
    // Converted in place into a string of the exact size for the plain-ASCII part, the usual
    // one; the cell keeps the string, so its capacity is memory held for the whole import.
    std::string out(ascii, '\0');
    for (size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(unit(i));
    if (ascii == units) return out;
    out.reserve(ascii + (units - ascii) * 3);
    for (size_t i = ascii; i < units; ++i) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units) {
            const char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, cp);
    }
    out.shrink_to_fit();
    return out;
}

std::string Latin1ToUtf8(std::span<const std::byte> bytes) {
    if (bytes.empty()) return {};
    size_t high = 0;
    for (std::byte b : bytes) high += std::to_integer<unsigned>(b) >> 7;
    std::string out(bytes.size() + high, '\0');
    if (high == 0) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    }
    char* p = out.data();
    for (std::byte b : bytes) {
        const auto c = std::to_integer<unsigned char>(b);
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

CodepageDecoder::CodepageDecoder(uint16_t codepage) {
    SetCodepage(codepage);
}

CodepageDecoder::~CodepageDecoder() {
    Close();
}

void CodepageDecoder::Close() {
    if (cd_) iconv_close(static_cast<iconv_t>(cd_));
    cd_ = nullptr;
}

void CodepageDecoder::SetCodepage(uint16_t codepage) {
    Close();
    iconv_t cd = iconv_open("UTF-8", IconvName(codepage).c_str());
    if (cd == kNoConverter) cd = iconv_open("UTF-8", "CP1252");
    cd_ = cd == kNoConverter ? nullptr : static_cast<void*>(cd);
}

std::string CodepageDecoder::Decode(std::span<const std::byte> bytes) const {
    if (!cd_) return Latin1ToUtf8(bytes);
    auto cd = static_cast<iconv_t>(cd_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    // A code page character yields at most 4 UTF-8 bytes; U+FFFD (3 bytes) replaces a bad one.
    std::string buffer(bytes.size() * 4 + 8, '\0');
    // Converters of code pages with combining marks (1255, 1258) hold a character back until
    // they see what follows: flushing emits it.
    auto flush = [&] {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
    };
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // An invalid or incomplete sequence: show a replacement and go on with the next byte.
        flush();
        AppendUtf8(out, 0xFFFD);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    flush();
    return out;
}

}  // namespace wb::biff
