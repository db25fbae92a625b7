#pragma once
// Builds BIFF record streams byte by byte for the reader's tests.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/Workbook.h"

namespace bifftest {

using Bytes = std::vector<std::byte>;

// Little-endian field writer.
class Body {
public:
    Body& U8(unsigned v) {
        bytes_.push_back(std::byte(v & 0xFF));
        return *this;
    }
    Body& U16(unsigned v) { return U8(v).U8(v >> 8); }
    Body& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Body& F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
    }
    Body& Raw(std::string_view s) {
        for (char c : s) U8(static_cast<unsigned char>(c));
        return *this;
    }
    Body& Raw(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // UTF-16LE of an ASCII (or Latin-1 byte) string.
    Body& Utf16(std::string_view s) {
        for (char c : s) U16(static_cast<unsigned char>(c));
        return *this;
    }
    // BIFF8 string with a 16-bit count, compressed.
    Body& Str16(std::string_view s) { return U16(s.size()).U8(0).Raw(s); }
    // BIFF8 string with an 8-bit count, compressed.
    Body& Str8(std::string_view s) { return U8(s.size()).U8(0).Raw(s); }
    // Byte string with an 8-bit count (BIFF2-5).
    Body& Bytes8(std::string_view s) { return U8(s.size()).Raw(s); }

    const Bytes& Data() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }

private:
    Bytes bytes_;
};

class Stream {
public:
    // Appends a record; returns the stream offset of its header.
    size_t Add(uint16_t type, const Body& body) {
        const size_t at = bytes_.size();
        Body head;
        head.U16(type).U16(body.Size());
        bytes_.insert(bytes_.end(), head.Data().begin(), head.Data().end());
        bytes_.insert(bytes_.end(), body.Data().begin(), body.Data().end());
        return at;
    }
    size_t Add(uint16_t type) { return Add(type, Body()); }
    // Rewrites the 32-bit value at `offset` (a BOUNDSHEET's stream position).
    void Patch32(size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[offset + i] = std::byte((v >> (8 * i)) & 0xFF);
    }
    size_t Size() const { return bytes_.size(); }
    Bytes& Data() { return bytes_; }
    std::span<const std::byte> View() const { return bytes_; }

private:
    Bytes bytes_;
};

// Record types used by the tests.
enum : uint16_t {
    kBof8 = 0x0809,
    kEof = 0x000A,
    kBoundSheet = 0x0085,
    kWindow1 = 0x003D,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kNumber = 0x0203,
    kFormula = 0x0006,
    kShrFmla = 0x04BC,
    kArray = 0x0221,
    kHlink = 0x01B8,
    kFilePass = 0x002F,
    kCodePage = 0x0042,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kBoolErr = 0x0205,
    kName = 0x0018
};

inline Body Bof8(uint16_t docType) {
    Body b;
    b.U16(0x0600).U16(docType).U16(0).U16(1997).U32(0).U32(6);
    return b;
}

// A BIFF8 workbook: globals with the given extra records, one BOUNDSHEET per sheet, then each
// sheet's records between BOF and EOF. `active` goes into WINDOW1.
struct Book8 {
    std::vector<Body> leading;  // right after the BOF (FILEPASS)
    std::vector<Body> globals;
    std::vector<std::pair<std::string, std::vector<std::pair<uint16_t, Body>>>> sheets;
    unsigned active = 0;

    Stream Build() const {
        Stream s;
        s.Add(kBof8, Bof8(0x0005));
        for (const auto& g : leading) AddGlobal(s, g);
        s.Add(kWindow1,
              Body().U16(0).U16(0).U16(100).U16(100).U16(0x38).U16(active).U16(0).U16(1).U16(600));
        for (const auto& g : globals) AddGlobal(s, g);
        std::vector<size_t> positions;
        for (const auto& sheet : sheets) {
            positions.push_back(s.Add(kBoundSheet, Body().U32(0).U16(0).Str8(sheet.first)) + 4);
        }
        s.Add(kEof);
        for (size_t i = 0; i < sheets.size(); ++i) {
            s.Patch32(positions[i], static_cast<uint32_t>(s.Size()));
            s.Add(kBof8, Bof8(0x0010));
            for (const auto& [type, body] : sheets[i].second) s.Add(type, body);
            s.Add(kEof);
        }
        return s;
    }

private:
    static void AddGlobal(Stream& s, const Body& g) {
        const auto& d = g.Data();
        Body rec;
        rec.Raw(Bytes(d.begin() + 2, d.end()));
        s.Add(static_cast<uint16_t>(std::to_integer<unsigned>(d[0]) |
                                    (std::to_integer<unsigned>(d[1]) << 8)),
              rec);
    }
};

// A global record for Book8::globals: its type followed by its body.
inline Body Global(uint16_t type, const Body& body) {
    Body b;
    b.U16(type).Raw(body.Data());
    return b;
}

// The text of a cell of `sheet`, or "<none>".
inline std::string TextAt(const wb::Sheet& sheet, uint32_t row, uint32_t col) {
    for (const auto& c : sheet.cells) {
        if (c.row == row && c.col == col) return c.text;
    }
    return "<none>";
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), {});
    Bytes out(s.size());
    std::memcpy(out.data(), s.data(), s.size());
    return out;
}

}  // namespace bifftest
