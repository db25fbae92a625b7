#include "workbook/Workbook.h"

#include <glib.h>

#include <algorithm>

#include "rtl/Exceptions.h"
#include "workbook/Cfb.h"
#include "workbook/Zip.h"
#include "workbook/biff/Biff.h"
#include "workbook/ooxml/Encryption.h"
#include "workbook/ooxml/Ooxml.h"

namespace wb {

namespace {

Workbook ReadCompoundFile(std::span<const std::byte> data) {
    const CompoundFile cfb(data);
    for (const char* name : {"Workbook", "Book"}) {
        if (auto stream = cfb.OpenStream(name)) return biff::ReadBiffStream(stream->Bytes());
    }
    const std::vector<std::string> names = cfb.RootNames();
    const bool hasPackage = std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return g_ascii_strcasecmp(name.c_str(), "EncryptedPackage") == 0;
    });
    const auto info = hasPackage ? cfb.OpenStream("EncryptionInfo") : std::nullopt;
    if (info) {
        // The password is checked before the package stream is read.
        const ooxml::PackageDecryptor decryptor(info->Bytes());
        const auto package = cfb.OpenStream("EncryptedPackage");
        const std::vector<std::byte> plain =
            decryptor.Decrypt(package ? package->Bytes() : std::span<const std::byte>{});
        if (!ZipPackage::HasSignature(plain)) {
            throw rtl::EWorkbookDamaged("The decrypted package is not a ZIP package.");
        }
        return ooxml::ReadPackage(plain);
    }
    throw rtl::EWorkbookError::NotSupported();
}

}  // namespace

void SortCells(std::vector<CellText>& cells) {
    const auto before = [](const CellText& a, const CellText& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), before))
        std::stable_sort(cells.begin(), cells.end(), before);
}

void OrderCells(std::vector<CellText>& cells) {
    SortCells(cells);
    size_t kept = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (kept > 0 && cells[kept - 1].row == cells[i].row && cells[kept - 1].col == cells[i].col)
            --kept;
        if (kept != i) cells[kept] = std::move(cells[i]);
        ++kept;
    }
    cells.resize(kept);
}

Workbook ReadWorkbook(std::span<const std::byte> data) {
    if (data.empty()) throw rtl::EWorkbookError::ZeroBytes();
    if (CompoundFile::HasSignature(data)) return ReadCompoundFile(data);
    if (ZipPackage::HasSignature(data)) return ooxml::ReadPackage(data);
    if (biff::LooksLikeRawBiff(data)) return biff::ReadRawBiff(data);
    throw rtl::EWorkbookError::NotSupported();
}

}  // namespace wb
