#include "workbook/biff/Hyperlink.h"

#include <algorithm>
#include <array>
#include <string>

#include "workbook/biff/ByteReader.h"
#include "workbook/biff/Text.h"

namespace wb::biff {

namespace {

constexpr uint32_t kHasMoniker = 0x01, kHasLocation = 0x08, kHasDisplayName = 0x10,
                   kHasFrameName = 0x80, kMonikerSavedAsString = 0x100;

constexpr std::array<uint8_t, 16> kUrlMoniker = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                                 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr std::array<uint8_t, 16> kFileMoniker = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                  0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

std::string WithoutTrailingNuls(std::string s) {
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// A character count (terminating NUL included) followed by UTF-16 characters.
std::string CountedUtf16(ByteReader& r) {
    const size_t cch = r.U32();
    if (cch > r.Remaining() / 2) r.Truncated();
    return WithoutTrailingNuls(Utf16ToUtf8(r.Bytes(cch * 2)));
}

bool Is(std::span<const std::byte> clsid, const std::array<uint8_t, 16>& expected) {
    return std::equal(clsid.begin(), clsid.end(), expected.begin(),
                      [](std::byte a, uint8_t b) { return std::to_integer<uint8_t>(a) == b; });
}

std::string UrlMoniker(ByteReader& r) {
    const size_t length = r.U32();
    auto bytes = r.Bytes(std::min(length, r.Remaining()));
    std::string url = Utf16ToUtf8(bytes.first(bytes.size() & ~size_t{1}));
    const size_t nul = url.find('\0');
    return nul == std::string::npos ? url : url.substr(0, nul);
}

std::string FileMoniker(ByteReader& r) {
    const size_t upLevels = r.U16();
    const size_t ansiLength = r.U32();
    std::string path = WithoutTrailingNuls(Latin1ToUtf8(r.Bytes(ansiLength)));
    r.Skip(2 + 2 + 20);  // end server, version, reserved
    const uint32_t unicodeSize = r.U32();
    if (unicodeSize > 0) {
        const size_t bytes = r.U32();
        r.Skip(2);
        path = WithoutTrailingNuls(Utf16ToUtf8(r.Bytes(bytes)));
    }
    std::string prefix;
    for (size_t i = 0; i < upLevels && i < 256; ++i) prefix += "..\\";
    return prefix + path;
}

}  // namespace

Hyperlink ParseHyperlink(std::span<const std::byte> body) {
    ByteReader r(body, "HLINK record");
    Hyperlink link;
    link.firstRow = r.U16();
    link.lastRow = r.U16();
    link.firstCol = r.U16();
    link.lastCol = r.U16();
    r.Skip(16 + 4);  // class id, stream version
    const uint32_t flags = r.U32();
    if (flags & kHasDisplayName) CountedUtf16(r);
    if (flags & kHasFrameName) CountedUtf16(r);
    std::string address;
    if (flags & kHasMoniker) {
        if (flags & kMonikerSavedAsString) {
            address = CountedUtf16(r);
        } else {
            auto clsid = r.Bytes(16);
            if (Is(clsid, kUrlMoniker)) {
                address = UrlMoniker(r);
            } else if (Is(clsid, kFileMoniker)) {
                address = FileMoniker(r);
            } else {
                return link;  // a moniker kind that gives no plain target
            }
        }
    }
    std::string location;
    if (flags & kHasLocation) location = CountedUtf16(r);
    if (address.empty()) {
        link.target = location;
    } else {
        link.target = location.empty() ? address : address + "#" + location;
    }
    return link;
}

}  // namespace wb::biff
