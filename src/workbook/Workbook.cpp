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

Workbook ReadWorkbook(std::span<const std::byte> data) {
    if (data.empty()) throw rtl::EWorkbookError::ZeroBytes();
    if (CompoundFile::HasSignature(data)) return ReadCompoundFile(data);
    if (ZipPackage::HasSignature(data)) return ooxml::ReadPackage(data);
    if (biff::LooksLikeRawBiff(data)) return biff::ReadRawBiff(data);
    throw rtl::EWorkbookError::NotSupported();
}

}  // namespace wb
