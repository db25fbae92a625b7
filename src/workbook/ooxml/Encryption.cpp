#include "workbook/ooxml/Encryption.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/nettle-meta.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "rtl/Exceptions.h"
#include "workbook/ooxml/Xml.h"

namespace wb::ooxml {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kSegment = 4096;
constexpr uint32_t kStandardSpins = 50000;
// The largest spin count the format allows; more would only stall the reader.
constexpr uint32_t kMaxSpins = 10000000;

[[noreturn]] void Damaged(const std::string& what) {
    throw rtl::EWorkbookDamaged("The encrypted package is damaged: " + what);
}

uint32_t U32(std::span<const std::byte> data, size_t at) {
    if (data.size() < 4 || at > data.size() - 4) Damaged("the encryption header is truncated.");
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= std::to_integer<uint32_t>(data[at + i]) << (8 * i);
    return v;
}

uint64_t U64(std::span<const std::byte> data, size_t at) {
    return U32(data, at) | (static_cast<uint64_t>(U32(data, at + 4)) << 32);
}

Bytes Slice(std::span<const std::byte> data, size_t at, size_t n) {
    if (at > data.size() || n > data.size() - at) Damaged("the encryption header is truncated.");
    const auto* first = reinterpret_cast<const uint8_t*>(data.data()) + at;
    return Bytes(first, first + n);
}

Bytes Hash(const nettle_hash& h, std::initializer_list<const Bytes*> parts) {
    std::vector<uint8_t> ctx(h.context_size);
    h.init(ctx.data());
    for (const Bytes* p : parts) h.update(ctx.data(), p->size(), p->data());
    Bytes out(h.digest_size);
    h.digest(ctx.data(), out.size(), out.data());
    return out;
}

// H0 = H(salt + password), then `spins` rounds of H(iterator + previous).
Bytes SpunHash(const nettle_hash& h, const Bytes& salt, std::string_view password, uint32_t spins) {
    const Bytes pw = PasswordBytes(password);
    Bytes hash = Hash(h, {&salt, &pw});
    for (uint32_t i = 0; i < spins; ++i) {
        const Bytes iterator = LittleEndian32(i);
        hash = Hash(h, {&iterator, &hash});
    }
    return hash;
}

const nettle_cipher* AesFor(size_t keyBytes) {
    switch (keyBytes) {
        case 16:
            return &nettle_aes128;
        case 24:
            return &nettle_aes192;
        case 32:
            return &nettle_aes256;
        default:
            return nullptr;
    }
}

class AesDecryptor {
public:
    explicit AesDecryptor(const Bytes& key) : cipher_(AesFor(key.size())) {
        if (!cipher_) throw rtl::EWorkbookError::UnsupportedEncryption();
        ctx_.resize(cipher_->context_size);
        cipher_->set_decrypt_key(ctx_.data(), key.data());
    }

    Bytes Ecb(const Bytes& data) const {
        if (data.size() % 16 != 0) Damaged("an encrypted block is incomplete.");
        Bytes out(data.size());
        cipher_->decrypt(ctx_.data(), data.size(), out.data(), data.data());
        return out;
    }

    Bytes Cbc(const uint8_t* data, size_t size, Bytes iv) const {
        if (size % 16 != 0) Damaged("an encrypted block is incomplete.");
        iv.resize(16, 0);
        Bytes out(size);
        cbc_decrypt(ctx_.data(), cipher_->decrypt, 16, iv.data(), size, out.data(), data);
        return out;
    }

private:
    const nettle_cipher* cipher_;
    std::vector<uint8_t> ctx_;
};

// Rounds `data` up to whole cipher blocks so that a short final block still decrypts.
Bytes Padded(Bytes data) {
    data.resize((data.size() + 15) / 16 * 16, 0);
    return data;
}

std::vector<std::byte> Truncated(const Bytes& plain, uint64_t size) {
    if (size > plain.size()) Damaged("the package is shorter than its stated size.");
    const auto* first = reinterpret_cast<const std::byte*>(plain.data());
    return {first, first + size};
}

// ---------------------------------------------------------------------------------------------
// Standard encryption: AES-ECB, SHA-1, 50,000 spins.

// The verified key.
Bytes StandardKey(std::span<const std::byte> info, std::string_view password) {
    const uint32_t headerSize = U32(info, 8);
    constexpr size_t kHeaderAt = 12;
    if (headerSize < 32 || headerSize > info.size() - kHeaderAt)
        Damaged("the encryption header is truncated.");
    const uint32_t algId = U32(info, kHeaderAt + 8);
    const uint32_t hashId = U32(info, kHeaderAt + 12);
    const uint32_t keyBits = U32(info, kHeaderAt + 16);
    const bool aes = algId == 0x660E || algId == 0x660F || algId == 0x6610;
    if (!aes || (hashId != 0x8004 && hashId != 0) || !AesFor(keyBits / 8) || keyBits % 8 != 0) {
        throw rtl::EWorkbookError::UnsupportedEncryption();
    }
    const size_t verifierAt = kHeaderAt + headerSize;
    const uint32_t saltSize = U32(info, verifierAt);
    if (saltSize != 16) Damaged("the salt size is not 16.");
    const Bytes salt = Slice(info, verifierAt + 4, 16);
    const Bytes encryptedVerifier = Slice(info, verifierAt + 20, 16);
    const uint32_t verifierHashSize = U32(info, verifierAt + 36);
    const Bytes encryptedVerifierHash = Slice(info, verifierAt + 40, 32);

    const nettle_hash& sha1 = nettle_sha1;
    const Bytes spun = SpunHash(sha1, salt, password, kStandardSpins);
    const Bytes block = LittleEndian32(0);
    const Bytes final = Hash(sha1, {&spun, &block});
    Bytes buf1(64, 0x36), buf2(64, 0x5C);
    for (size_t i = 0; i < final.size(); ++i) {
        buf1[i] ^= final[i];
        buf2[i] ^= final[i];
    }
    Bytes derived = Hash(sha1, {&buf1});
    const Bytes x2 = Hash(sha1, {&buf2});
    derived.insert(derived.end(), x2.begin(), x2.end());
    derived.resize(keyBits / 8);

    const AesDecryptor aesKey(derived);
    const Bytes verifier = aesKey.Ecb(encryptedVerifier);
    const Bytes verifierHash = aesKey.Ecb(encryptedVerifierHash);
    const Bytes expected = Hash(sha1, {&verifier});
    if (verifierHashSize > verifierHash.size() || verifierHashSize != expected.size() ||
        !std::equal(expected.begin(), expected.end(), verifierHash.begin())) {
        throw rtl::EWorkbookError::InvalidPassword();
    }
    return derived;
}

// ---------------------------------------------------------------------------------------------
// Agile encryption: parameters in XML, AES-CBC per 4096-byte segment.

// The hashes that the format allows and nettle provides (not MD2, MD4, RIPEMD-128 nor
// WHIRLPOOL).
const nettle_hash* HashByName(std::string_view name) {
    if (name == "SHA1" || name == "SHA-1") return &nettle_sha1;
    if (name == "SHA256") return &nettle_sha256;
    if (name == "SHA384") return &nettle_sha384;
    if (name == "SHA512") return &nettle_sha512;
    if (name == "MD5") return &nettle_md5;
    if (name == "RIPEMD-160") return &nettle_ripemd160;
    return nullptr;
}

struct AgileParams {
    const nettle_hash* hash = nullptr;
    std::string hashName;
    size_t keyBytes = 0;
    size_t blockSize = 0;
    size_t hashSize = 0;
    Bytes salt;
};

Bytes Base64(const char* text) {
    const std::string_view s(text);
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    Bytes out(BASE64_DECODE_LENGTH(s.size()));
    size_t n = out.size();
    if (!base64_decode_update(&ctx, &n, out.data(), s.size(), s.data()) ||
        !base64_decode_final(&ctx)) {
        Damaged("a base64 value is malformed.");
    }
    out.resize(n);
    return out;
}

size_t SizeAttr(pugi::xml_node node, std::string_view name, size_t max) {
    const unsigned long long v = Attr(node, name).as_ullong(0);
    if (v == 0 || v > max) Damaged("the value of " + std::string(name) + " is out of range.");
    return static_cast<size_t>(v);
}

AgileParams ReadParams(pugi::xml_node node) {
    const std::string_view cipher = Attr(node, "cipherAlgorithm").value();
    const std::string_view chaining = Attr(node, "cipherChaining").value();
    const std::string_view hashName = Attr(node, "hashAlgorithm").value();
    AgileParams p;
    p.hash = HashByName(hashName);
    p.hashName = std::string(hashName);
    if (cipher != "AES" || chaining != "ChainingModeCBC" || !p.hash) {
        throw rtl::EWorkbookError::UnsupportedEncryption();
    }
    const size_t keyBits = SizeAttr(node, "keyBits", 256);
    p.keyBytes = keyBits / 8;
    if (keyBits % 8 != 0 || !AesFor(p.keyBytes)) throw rtl::EWorkbookError::UnsupportedEncryption();
    p.blockSize = SizeAttr(node, "blockSize", 64);
    if (p.blockSize != 16) Damaged("the AES block size is not 16.");
    p.hashSize = SizeAttr(node, "hashSize", 64);
    if (p.hashSize != p.hash->digest_size) Damaged("the hash size does not match its algorithm.");
    p.salt = Base64(Attr(node, "saltValue").value());
    if (p.salt.size() != SizeAttr(node, "saltSize", 65536))
        Damaged("the salt size does not match.");
    return p;
}

// Truncates or pads (with 0x36) to `size` bytes.
Bytes Fit(Bytes b, size_t size) {
    b.resize(size, 0x36);
    return b;
}

// The verified package key, with the parameters that derive each segment's IV.
AgileParams AgileKey(std::span<const std::byte> info, std::string_view password, Bytes& key) {
    pugi::xml_document doc;
    LoadXml(doc, info.subspan(std::min<size_t>(8, info.size())), "EncryptionInfo");
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node keyDataNode = Child(root, "keyData");
    pugi::xml_node encryptedKey;
    for (pugi::xml_node encryptor : Child(root, "keyEncryptors").children()) {
        if (!IsNamed(encryptor, "keyEncryptor")) continue;
        if (pugi::xml_node candidate = Child(encryptor, "encryptedKey");
            candidate && Attr(candidate, "spinCount")) {
            encryptedKey = candidate;
            break;
        }
    }
    if (!keyDataNode || !encryptedKey) {
        // Certificate-only encryption has no password key encryptor.
        throw rtl::EWorkbookError::UnsupportedEncryption();
    }
    const AgileParams keyData = ReadParams(keyDataNode);
    const AgileParams pw = ReadParams(encryptedKey);
    const size_t spins = SizeAttr(encryptedKey, "spinCount", kMaxSpins);

    const Bytes spun = SpunHash(*pw.hash, pw.salt, password, static_cast<uint32_t>(spins));
    auto keyFor = [&](const Bytes& blockKey) {
        return Fit(Hash(*pw.hash, {&spun, &blockKey}), pw.keyBytes);
    };
    auto decryptValue = [&](const Bytes& blockKey, const char* attr) {
        const Bytes value = Padded(Base64(Attr(encryptedKey, attr).value()));
        return AesDecryptor(keyFor(blockKey)).Cbc(value.data(), value.size(), pw.salt);
    };
    static const Bytes kVerifierInputKey = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
    static const Bytes kVerifierValueKey = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
    static const Bytes kKeyValueKey = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};

    Bytes verifierInput = decryptValue(kVerifierInputKey, "encryptedVerifierHashInput");
    verifierInput.resize(std::min(verifierInput.size(), pw.salt.size()));
    const Bytes expected = Hash(*pw.hash, {&verifierInput});
    const Bytes verifierValue = decryptValue(kVerifierValueKey, "encryptedVerifierHashValue");
    if (verifierValue.size() < expected.size() ||
        !std::equal(expected.begin(), expected.end(), verifierValue.begin())) {
        throw rtl::EWorkbookError::InvalidPassword();
    }
    Bytes secret = decryptValue(kKeyValueKey, "encryptedKeyValue");
    if (secret.size() < keyData.keyBytes) Damaged("the encrypted key is too short.");
    secret.resize(keyData.keyBytes);
    key = std::move(secret);
    return keyData;
}

}  // namespace

PackageDecryptor::PackageDecryptor(std::span<const std::byte> encryptionInfo,
                                   std::string_view password) {
    if (encryptionInfo.size() < 8) Damaged("the encryption header is truncated.");
    const uint32_t version = U32(encryptionInfo, 0);
    const uint32_t major = version & 0xFFFF;
    const uint32_t minor = version >> 16;
    if (major == 4 && minor == 4) {
        const AgileParams keyData = AgileKey(encryptionInfo, password, key_);
        agile_ = true;
        packageSalt_ = keyData.salt;
        packageHash_ = keyData.hashName;
    } else if ((major == 2 || major == 3 || major == 4) && minor == 2) {
        key_ = StandardKey(encryptionInfo, password);
    } else {
        throw rtl::EWorkbookError::UnsupportedEncryption();
    }
}

std::vector<std::byte> PackageDecryptor::Decrypt(
    std::span<const std::byte> encryptedPackage) const {
    if (encryptedPackage.size() < 8) Damaged("the package stream is truncated.");
    const uint64_t size = U64(encryptedPackage, 0);
    const std::span<const std::byte> body = encryptedPackage.subspan(8);
    if (size > body.size()) Damaged("the package is shorter than its stated size.");
    const AesDecryptor aes(key_);
    if (!agile_) return Truncated(aes.Ecb(Padded(Slice(body, 0, body.size()))), size);

    const nettle_hash& hash = *HashByName(packageHash_);
    Bytes plain;
    plain.reserve(body.size());
    for (size_t at = 0, segment = 0; at < body.size(); at += kSegment, ++segment) {
        const Bytes chunk = Padded(Slice(body, at, std::min(kSegment, body.size() - at)));
        const Bytes index = LittleEndian32(static_cast<uint32_t>(segment));
        const Bytes iv = Fit(Hash(hash, {&packageSalt_, &index}), 16);
        const Bytes out = aes.Cbc(chunk.data(), chunk.size(), iv);
        plain.insert(plain.end(), out.begin(), out.end());
    }
    return Truncated(plain, size);
}

}  // namespace wb::ooxml
