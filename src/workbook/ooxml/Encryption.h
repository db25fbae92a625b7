#pragma once
// Office Open XML packages encrypted inside a compound file (Standard and Agile encryption),
// opened with the spreadsheet's built-in default password.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/Password.h"

namespace wb::ooxml {

// The password a spreadsheet uses when the user gave none.

// The key of an encrypted package, derived from the "EncryptionInfo" stream and a password.
// The password is checked before the package stream is touched, so a wrong password is
// reported even when that stream is damaged.
class PackageDecryptor {
public:
    // Throws rtl::EWorkbookError::InvalidPassword() when the password does not verify,
    // rtl::EWorkbookError::UnsupportedEncryption() for a method other than AES with MD5,
    // SHA-1, SHA-2 or RIPEMD-160, and rtl::EWorkbookDamaged when the stream is malformed.
    explicit PackageDecryptor(std::span<const std::byte> encryptionInfo,
                              std::string_view password = kDefaultPassword);

    // The plain package held in the "EncryptedPackage" stream. Throws rtl::EWorkbookDamaged.
    std::vector<std::byte> Decrypt(std::span<const std::byte> encryptedPackage) const;

private:
    bool agile_ = false;
    std::vector<uint8_t> key_;
    // Agile only: the package's own salt and hash name the IV of each segment.
    std::vector<uint8_t> packageSalt_;
    std::string packageHash_;
};

}  // namespace wb::ooxml
