#pragma once
// Reading a workbook file in a test and naming the outcome as the corpus table does.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "workbook/Workbook.h"

namespace wbtest {

inline std::vector<std::byte> ToBytes(const std::string& s) {
    std::vector<std::byte> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<std::byte>(s[i]);
    return out;
}

inline std::vector<std::byte> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
    return bytes;
}

struct Outcome {
    std::string kind;  // ok, zero-bytes, not-supported, invalid-password, unsupported-encryption,
                       // damaged, or "crash: ..." for anything that is not a reader error
    std::string message;
    wb::Workbook book;
};

// Any reader error other than the four fixed messages counts as damage.
inline std::string KindOf(const rtl::EWorkbookError& e) {
    const std::string m = e.Message();
    if (m == rtl::EWorkbookError::ZeroBytes().Message()) return "zero-bytes";
    if (m == rtl::EWorkbookError::NotSupported().Message()) return "not-supported";
    if (m == rtl::EWorkbookError::InvalidPassword().Message()) return "invalid-password";
    if (m == rtl::EWorkbookError::UnsupportedEncryption().Message())
        return "unsupported-encryption";
    return "damaged";
}

inline Outcome Read(const std::vector<std::byte>& bytes) {
    Outcome out;
    try {
        out.book = wb::ReadWorkbook(bytes);
        out.kind = "ok";
    } catch (const rtl::EWorkbookError& e) {
        out.kind = KindOf(e);
        out.message = e.Message();
    } catch (const std::exception& e) {
        out.kind = std::string("crash: ") + e.what();
    }
    return out;
}

inline Outcome ReadFile(const std::string& path) {
    return Read(ReadBytes(path));
}

// The text of the cell at (row, col), or nullptr when the sheet delivers none there.
inline const std::string* CellAt(const wb::Sheet& sheet, uint32_t row, uint32_t col) {
    for (const wb::CellText& c : sheet.cells) {
        if (c.row == row && c.col == col) return &c.text;
    }
    return nullptr;
}

}  // namespace wbtest
