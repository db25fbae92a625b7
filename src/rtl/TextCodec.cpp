#include "rtl/TextCodec.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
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

// Converts `in` with iconv. Where iconv stops at input it cannot take, `onInvalid(out, rest,
// truncated)` writes what stands for the input at the start of `rest` and returns how many
// bytes to skip (at least `unit`); `truncated` tells a sequence cut off at the very end.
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
        size_t skip = onInvalid(out, std::span(reinterpret_cast<const std::byte*>(src), srcLeft),
                                err == EINVAL);
        skip = std::min(std::max(skip, unit), srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// The bytes that Windows-1252 leaves undefined; Windows reads each as the control character of
// the same value and writes that character back as the byte.
constexpr unsigned char kUndefinedBytes[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool IsUndefinedByte(wchar_t c) {
    return std::find(std::begin(kUndefinedBytes), std::end(kUndefinedBytes), c) !=
           std::end(kUndefinedBytes);
}

// Writes the one byte that stands for the character at the start of `rest`, which the code page
// cannot hold as it is, and returns the character's length. The system conversion maps each
// character to one byte, so a transliteration into several ("->" for an arrow, "ij" for the
// ligature) or into none (a lone combining mark) gives "?" instead.
size_t WriteNearest(const Iconv& nearest, std::span<const std::byte> rest, std::string& out) {
    std::mbstate_t state{};
    wchar_t c = 0;
    const char* first = reinterpret_cast<const char*>(rest.data());
    const size_t length = std::mbrtowc(&c, first, rest.size(), &state);
    if (length == 0 || length > rest.size()) {  // malformed or cut off: one "?" for each byte
        out += '?';
        return 1;
    }
    if (IsUndefinedByte(c)) {
        out += static_cast<char>(c);
        return length;
    }
    auto* src = const_cast<char*>(first);
    size_t srcLeft = length;
    char buf[8];
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const size_t rc = iconv(nearest.Get(), &src, &srcLeft, &dst, &dstLeft);
    iconv(nearest.Get(), nullptr, nullptr, nullptr, nullptr);
    out += rc != static_cast<size_t>(-1) && srcLeft == 0 && dst - buf == 1 ? buf[0] : '?';
    return length;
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
    auto replacement = [](std::string& out, std::span<const std::byte>, bool truncated) {
        AppendUtf8(out, 0xFFFD);
        return truncated ? SIZE_MAX : size_t{0};
    };
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return Convert("UTF-8", "UTF-8", bytes.subspan(3), 1, replacement);
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return Convert("UTF-8", "UTF-16LE", bytes.subspan(2), 2, replacement);
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return Convert("UTF-8", "UTF-16BE", bytes.subspan(2), 2, replacement);
    return Convert("UTF-8", "CP1252", bytes, 1,
                   [](std::string& out, std::span<const std::byte> rest, bool) {
                       AppendUtf8(out, std::to_integer<char32_t>(rest[0]));  // kUndefinedBytes
                       return size_t{1};
                   });
}

std::vector<std::byte> EncodeAnsi(std::string_view utf8) {
    PinnedCType pinned;
    const Iconv nearest("CP1252//TRANSLIT", "UTF-8");
    // Malformed UTF-8 (never produced by the window, but a memo can hold anything) is written
    // as the replacement character, one for each byte.
    const std::string ansi =
        Convert("CP1252", "UTF-8", std::as_bytes(std::span(utf8.data(), utf8.size())), 1,
                [&nearest](std::string& out, std::span<const std::byte> rest, bool) {
                    return WriteNearest(nearest, rest, out);
                });
    const auto* first = reinterpret_cast<const std::byte*>(ansi.data());
    return {first, first + ansi.size()};
}

std::string LowerCaseAfterFirst(std::string_view utf8) {
    PinnedCType pinned;
    std::string out;
    out.reserve(utf8.size());
    std::mbstate_t state{};
    for (size_t i = 0; i < utf8.size();) {
        wchar_t c = 0;
        const size_t length = std::mbrtowc(&c, utf8.data() + i, utf8.size() - i, &state);
        if (length == 0 || length > utf8.size() - i) {  // no UTF-8 (or a NUL): the byte as it is
            state = {};
            out += utf8[i++];
            continue;
        }
        char lowered[MB_LEN_MAX];
        std::mbstate_t loweredState{};
        const auto lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        const size_t written = std::wcrtomb(lowered, lower, &loweredState);
        if (i == 0 || written > sizeof lowered)
            out.append(utf8.substr(i, length));
        else
            out.append(lowered, written);
        i += length;
    }
    return out;
}

}  // namespace rtl
