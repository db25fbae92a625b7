#include "rtl/TextCodec.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace rtl {

namespace {

// iconv's transliteration follows LC_CTYPE; pin it so the bytes on disk do not depend on the
// environment the program was started in.
class PinnedCType {
public:
    PinnedCType() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        if (locale_) previous_ = uselocale(locale_);
    }
    ~PinnedCType() {
        if (!locale_) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    PinnedCType(const PinnedCType&) = delete;
    PinnedCType& operator=(const PinnedCType&) = delete;

private:
    locale_t locale_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Converts `in` with iconv. Where iconv stops at input it cannot take, `onInvalid(out, byte,
// truncated)` writes what stands for it and returns how many bytes to skip (at least `unit`);
// `truncated` tells a sequence cut off at the very end.
template <class OnInvalid>
std::string Convert(const char* to, const char* from, std::span<const std::byte> in, size_t unit,
                    OnInvalid onInvalid) {
    Iconv cd(to, from);
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    auto* src = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t rc = iconv(cd.Get(), &src, &srcLeft, &dst, &dstLeft);
        int err = errno;
        out.append(buf, static_cast<size_t>(dst - buf));
        if (rc != static_cast<size_t>(-1) || err == E2BIG) continue;
        size_t skip = onInvalid(out, static_cast<unsigned char>(*src), err == EINVAL);
        skip = std::min(std::max(skip, unit), srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

bool StartsWith(std::span<const std::byte> bytes, std::initializer_list<unsigned char> bom) {
    if (bytes.size() < bom.size()) return false;
    size_t i = 0;
    for (unsigned char b : bom)
        if (std::to_integer<unsigned char>(bytes[i++]) != b) return false;
    return true;
}

}  // namespace

std::string DecodeText(std::span<const std::byte> bytes) {
    auto replacement = [](std::string& out, unsigned char, bool truncated) {
        AppendUtf8(out, 0xFFFD);
        return truncated ? SIZE_MAX : size_t{0};
    };
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return Convert("UTF-8", "UTF-8", bytes.subspan(3), 1, replacement);
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return Convert("UTF-8", "UTF-16LE", bytes.subspan(2), 2, replacement);
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return Convert("UTF-8", "UTF-16BE", bytes.subspan(2), 2, replacement);
    return Convert("UTF-8", "CP1252", bytes, 1, [](std::string& out, unsigned char b, bool) {
        AppendUtf8(out, b);  // 0x81, 0x8D, 0x8F, 0x90, 0x9D
        return size_t{1};
    });
}

std::vector<std::byte> EncodeAnsi(std::string_view utf8) {
    PinnedCType pinned;
    // Malformed UTF-8 (never produced by the window, but a memo can hold anything) is written
    // as the replacement character, one for each byte.
    const std::string ansi =
        Convert("CP1252//TRANSLIT", "UTF-8", std::as_bytes(std::span(utf8.data(), utf8.size())), 1,
                [](std::string& out, unsigned char, bool) {
                    out += '?';
                    return size_t{1};
                });
    const auto* first = reinterpret_cast<const std::byte*>(ansi.data());
    return {first, first + ansi.size()};
}

}  // namespace rtl
