#include "workbook/biff/Decrypt.h"

#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "rtl/Exceptions.h"
#include "workbook/Password.h"
#include "workbook/biff/ByteReader.h"
#include "workbook/biff/Records.h"

namespace wb::biff {

namespace {

constexpr size_t kBlockSize = 1024;

// Records that stay plain inside an encrypted stream.
bool IsPlainRecord(uint16_t type) {
    switch (type) {
        case rt::kBof2:
        case rt::kBof3:
        case rt::kBof4:
        case rt::kBof:
        case rt::kFilePass:
        case rt::kInterfaceHdr:
        case rt::kUsrExcl:
        case rt::kFileLock:
        case rt::kRrdInfo:
        case rt::kRrdHead:
            return true;
        default:
            return false;
    }
}

// --- XOR obfuscation, method 1 -----------------------------------------------------------

constexpr std::array<uint16_t, 15> kInitialCode = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C,
                                                   0x0E10, 0xF1CE, 0x313E, 0x1872, 0xE139,
                                                   0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr std::array<uint16_t, 105> kXorMatrix = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7,
    0x9DCF, 0x2BBF, 0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4,
    0x1BA8, 0x3750, 0x6EA0, 0xDD40, 0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45,
    0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A, 0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC,
    0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0, 0xB861, 0x60E3, 0xC1C6, 0x93AD,
    0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10, 0xAA51, 0x4483,
    0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373,
    0x06E6, 0x0DCC, 0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};
constexpr std::array<uint8_t, 15> kPadArray = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                               0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

uint16_t XorKey(std::string_view password) {
    uint16_t key = kInitialCode[password.size() - 1];
    size_t matrixIndex = kXorMatrix.size();
    for (size_t i = password.size(); i-- > 0;) {
        const auto c = static_cast<uint8_t>(password[i]);
        for (int bit = 6; bit >= 0; --bit) {
            --matrixIndex;
            if ((c >> bit) & 1) key ^= kXorMatrix[matrixIndex];
        }
    }
    return key;
}

uint16_t XorVerifier(std::string_view password) {
    uint16_t verifier = 0;
    for (size_t i = 0; i < password.size(); ++i) {
        uint16_t v = static_cast<uint8_t>(password[i]);
        for (size_t j = 0; j <= i; ++j) v = static_cast<uint16_t>(((v << 1) & 0x7FFF) | (v >> 14));
        verifier ^= v;
    }
    return static_cast<uint16_t>(verifier ^ password.size() ^ 0xCE4B);
}

std::array<uint8_t, 16> XorArray(std::string_view password) {
    std::array<uint8_t, 16> out{};
    size_t i = 0;
    for (; i < password.size(); ++i) out[i] = static_cast<uint8_t>(password[i]);
    for (size_t p = 0; i < out.size(); ++i, ++p) out[i] = kPadArray[p];
    const uint16_t key = XorKey(password);
    for (size_t k = 0; k < out.size(); k += 2) {
        out[k] ^= static_cast<uint8_t>(key & 0xFF);
        out[k + 1] ^= static_cast<uint8_t>(key >> 8);
    }
    for (auto& b : out) b = static_cast<uint8_t>((b << 2) | (b >> 6));
    return out;
}

// --- Decryptors --------------------------------------------------------------------------

class Decryptor {
public:
    virtual ~Decryptor() = default;
    // Decrypts `data`, a record body of `recordLength` bytes whose byte 0 (the first of
    // `data`) lies at `streamOffset`.
    virtual void Decrypt(std::span<std::byte> data, size_t streamOffset, size_t recordLength) = 0;
};

class XorDecryptor : public Decryptor {
public:
    explicit XorDecryptor(std::string_view password) : array_(XorArray(password)) {}
    void Decrypt(std::span<std::byte> data, size_t streamOffset, size_t recordLength) override {
        size_t index = streamOffset + recordLength;
        for (auto& b : data) {
            auto v = std::to_integer<uint8_t>(b);
            v = static_cast<uint8_t>((v << 3) | (v >> 5));
            b = std::byte{static_cast<uint8_t>(v ^ array_[index++ % 16])};
        }
    }

private:
    std::array<uint8_t, 16> array_;
};

// RC4 re-keyed at every 1024-byte block of the stream, keyed by absolute offset.
class Rc4Decryptor : public Decryptor {
public:
    using KeyFn = std::vector<uint8_t> (*)(const std::vector<uint8_t>& base, uint32_t block,
                                           size_t keyBytes);
    Rc4Decryptor(std::vector<uint8_t> base, KeyFn keyFn, size_t keyBytes)
        : base_(std::move(base)), keyFn_(keyFn), keyBytes_(keyBytes) {}

    void Decrypt(std::span<std::byte> data, size_t streamOffset, size_t) override {
        size_t done = 0;
        while (done < data.size()) {
            const size_t pos = streamOffset + done;
            Seek(pos);
            const size_t n = std::min(data.size() - done, kBlockSize - pos % kBlockSize);
            auto* p = reinterpret_cast<uint8_t*>(data.data() + done);
            arcfour_crypt(&ctx_, n, p, p);
            posInBlock_ += n;
            done += n;
        }
    }

    // Decrypts bytes from the start of block 0, as the password check needs.
    void CryptFromStart(std::span<uint8_t> data) {
        SetBlock(0);
        arcfour_crypt(&ctx_, data.size(), data.data(), data.data());
        posInBlock_ += data.size();
    }

private:
    void SetBlock(uint32_t block) {
        const auto key = keyFn_(base_, block, keyBytes_);
        arcfour_set_key(&ctx_, key.size(), key.data());
        block_ = block;
        posInBlock_ = 0;
    }
    void Seek(size_t pos) {
        const auto block = static_cast<uint32_t>(pos / kBlockSize);
        if (!haveBlock_ || block != block_ || pos % kBlockSize < posInBlock_) SetBlock(block);
        haveBlock_ = true;
        std::array<uint8_t, 256> scratch{};
        while (posInBlock_ < pos % kBlockSize) {
            const size_t n = std::min(scratch.size(), pos % kBlockSize - posInBlock_);
            arcfour_crypt(&ctx_, n, scratch.data(), scratch.data());
            posInBlock_ += n;
        }
    }

    std::vector<uint8_t> base_;
    KeyFn keyFn_;
    size_t keyBytes_;
    arcfour_ctx ctx_{};
    uint32_t block_ = 0;
    bool haveBlock_ = false;
    size_t posInBlock_ = 0;
};

std::vector<uint8_t> Md5(std::span<const uint8_t> a, std::span<const uint8_t> b = {}) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, a.size(), a.data());
    md5_update(&ctx, b.size(), b.data());
    std::vector<uint8_t> out(MD5_DIGEST_SIZE);
    md5_digest(&ctx, out.size(), out.data());
    return out;
}

std::vector<uint8_t> Sha1(std::span<const uint8_t> a, std::span<const uint8_t> b = {}) {
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, a.size(), a.data());
    sha1_update(&ctx, b.size(), b.data());
    std::vector<uint8_t> out(SHA1_DIGEST_SIZE);
    sha1_digest(&ctx, out.size(), out.data());
    return out;
}

// RC4 (MD5): the base is the 5-byte truncated hash of (password hash, salt) x 16.
std::vector<uint8_t> Rc4Base(std::span<const uint8_t> salt) {
    const auto h0 = Md5(PasswordBytes(kDefaultPassword));
    std::vector<uint8_t> buffer;
    for (int i = 0; i < 16; ++i) {
        buffer.insert(buffer.end(), h0.begin(), h0.begin() + 5);
        buffer.insert(buffer.end(), salt.begin(), salt.end());
    }
    auto h1 = Md5(buffer);
    h1.resize(5);
    return h1;
}

std::vector<uint8_t> Rc4Key(const std::vector<uint8_t>& base, uint32_t block, size_t) {
    return Md5(base, LittleEndian32(block));
}

std::vector<uint8_t> CryptoApiKey(const std::vector<uint8_t>& base, uint32_t block,
                                  size_t keyBytes) {
    auto key = Sha1(base, LittleEndian32(block));
    key.resize(keyBytes);
    // 40-bit keys are used as 128-bit keys padded with zeros.
    if (keyBytes == 5) key.resize(16, 0);
    return key;
}

std::vector<uint8_t> ReadBytes(ByteReader& r, size_t n) {
    const auto s = r.Bytes(n);
    const auto* first = reinterpret_cast<const uint8_t*>(s.data());
    return std::vector<uint8_t>(first, first + s.size());
}

void CheckVerifier(Rc4Decryptor& dec, std::vector<uint8_t> verifier,
                   std::vector<uint8_t> verifierHash, bool sha1) {
    std::vector<uint8_t> both = verifier;
    both.insert(both.end(), verifierHash.begin(), verifierHash.end());
    dec.CryptFromStart(both);
    const std::span<const uint8_t> plain(both.data(), verifier.size());
    const auto expected = sha1 ? Sha1(plain) : Md5(plain);
    if (!std::equal(expected.begin(), expected.end(),
                    both.begin() + static_cast<long>(verifier.size()), both.end())) {
        throw rtl::EWorkbookError::InvalidPassword();
    }
}

std::unique_ptr<Decryptor> XorFromFilePass(ByteReader& r) {
    r.U16();  // key: derived again from the password
    const uint16_t verifier = r.U16();
    if (verifier != XorVerifier(kDefaultPassword)) throw rtl::EWorkbookError::InvalidPassword();
    return std::make_unique<XorDecryptor>(kDefaultPassword);
}

std::unique_ptr<Decryptor> CryptoApiFromFilePass(ByteReader& r) {
    r.U32();  // flags
    const uint32_t headerSize = r.U32();
    if (headerSize < 32 || headerSize > r.Remaining()) {
        throw rtl::EWorkbookDamaged("The FILEPASS record's encryption header is damaged.");
    }
    ByteReader header(r.Bytes(headerSize), "FILEPASS encryption header");
    header.U32();  // flags
    header.U32();  // size extra
    const uint32_t algId = header.U32();
    const uint32_t hashId = header.U32();
    uint32_t keyBits = header.U32();
    if ((algId != 0 && algId != 0x6801) || (hashId != 0 && hashId != 0x8004)) {
        throw rtl::EWorkbookError::UnsupportedEncryption();
    }
    if (keyBits == 0) keyBits = 40;
    if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0) {
        throw rtl::EWorkbookError::UnsupportedEncryption();
    }
    const uint32_t saltSize = r.U32();
    if (saltSize != 16) throw rtl::EWorkbookDamaged("The FILEPASS record's salt is damaged.");
    const auto salt = ReadBytes(r, 16);
    auto verifier = ReadBytes(r, 16);
    const uint32_t hashSize = r.U32();
    if (hashSize != SHA1_DIGEST_SIZE) throw rtl::EWorkbookError::UnsupportedEncryption();
    auto verifierHash = ReadBytes(r, hashSize);

    auto dec = std::make_unique<Rc4Decryptor>(Sha1(salt, PasswordBytes(kDefaultPassword)),
                                              CryptoApiKey, keyBits / 8);
    CheckVerifier(*dec, std::move(verifier), std::move(verifierHash), true);
    return dec;
}

std::unique_ptr<Decryptor> Rc4FromFilePass(ByteReader& r) {
    const auto salt = ReadBytes(r, 16);
    auto verifier = ReadBytes(r, 16);
    auto verifierHash = ReadBytes(r, 16);
    auto dec = std::make_unique<Rc4Decryptor>(Rc4Base(salt), Rc4Key, 16);
    CheckVerifier(*dec, std::move(verifier), std::move(verifierHash), false);
    return dec;
}

std::unique_ptr<Decryptor> FromFilePass(std::span<const std::byte> body, bool biff8) {
    ByteReader r(body, "FILEPASS record");
    if (!biff8) return XorFromFilePass(r);
    const uint16_t type = r.U16();
    if (type == 0) return XorFromFilePass(r);
    if (type != 1) throw rtl::EWorkbookError::UnsupportedEncryption();
    const uint16_t major = r.U16();
    const uint16_t minor = r.U16();
    if (major == 1 && minor == 1) return Rc4FromFilePass(r);
    if (major >= 2 && major <= 4 && minor == 2) return CryptoApiFromFilePass(r);
    throw rtl::EWorkbookError::UnsupportedEncryption();
}

}  // namespace

std::optional<std::vector<std::byte>> DecryptStream(std::span<const std::byte> encrypted,
                                                    bool biff8) {
    RecordReader reader(encrypted);
    Record rec;
    std::unique_ptr<Decryptor> decryptor;
    while (!decryptor && reader.Next(rec)) {
        if (rec.type == rt::kFilePass) decryptor = FromFilePass(rec.data, biff8);
        if (rec.type == rt::kEof) return std::nullopt;
    }
    if (!decryptor) return std::nullopt;
    std::vector<std::byte> stream(encrypted.begin(), encrypted.end());
    while (reader.Next(rec)) {
        if (IsPlainRecord(rec.type)) continue;
        const size_t bodyOffset = rec.offset + 4;
        std::span<std::byte> body(stream.data() + bodyOffset, rec.data.size());
        // BOUNDSHEET's stream position stays plain so that readers can find the sheets.
        const size_t keep = rec.type == rt::kBoundSheet ? std::min<size_t>(4, body.size()) : 0;
        std::array<std::byte, 4> saved{};
        std::copy_n(body.begin(), keep, saved.begin());
        decryptor->Decrypt(body, bodyOffset, body.size());
        std::copy_n(saved.begin(), keep, body.begin());
    }
    return stream;
}

}  // namespace wb::biff
