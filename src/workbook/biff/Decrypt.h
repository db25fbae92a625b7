#pragma once
// Opening of encrypted BIFF streams with the default password "VelvetSweatshop": XOR
// obfuscation (BIFF2-8), RC4 and RC4 CryptoAPI (BIFF8).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wb::biff {

// Decrypts `stream` in place when its first substream holds a FILEPASS record; leaves it as
// it is otherwise. Throws EWorkbookError::InvalidPassword() when the file needs another
// password and EWorkbookError::UnsupportedEncryption() for a method we cannot open.
void DecryptStream(std::vector<std::byte>& stream, bool biff8);

}  // namespace wb::biff
