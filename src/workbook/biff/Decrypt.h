#pragma once
// Opening of encrypted BIFF streams with the default password "VelvetSweatshop": XOR
// obfuscation (BIFF2-8), RC4 and RC4 CryptoAPI (BIFF8).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wb::biff {

// The decrypted stream when its first substream holds a FILEPASS record; nullopt otherwise, so
// that a plain stream is read where it lies. Throws EWorkbookError::InvalidPassword() when the
// file needs another password and EWorkbookError::UnsupportedEncryption() for a method we
// cannot open.
std::optional<std::vector<std::byte>> DecryptStream(std::span<const std::byte> stream, bool biff8);

}  // namespace wb::biff
