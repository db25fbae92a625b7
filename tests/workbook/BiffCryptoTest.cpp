// Encrypted BIFF8 streams: built here by encrypting a plain stream with nettle, as Excel does
// with the default password, and the encrypted workbooks of the corpus.
#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <filesystem>

#include "rtl/Exceptions.h"
#include "workbook/BiffTestStream.h"
#include "workbook/Cfb.h"
#include "workbook/biff/Biff.h"
#include "workbook/biff/Decrypt.h"

namespace {

using namespace bifftest;
using Digest = std::vector<uint8_t>;

enum class Method { Rc4, CryptoApi40, CryptoApi128 };

Digest Hash(Method m, std::initializer_list<Digest> parts) {
    if (m == Method::Rc4) {
        md5_ctx c;
        md5_init(&c);
        for (const auto& p : parts) md5_update(&c, p.size(), p.data());
        Digest d(MD5_DIGEST_SIZE);
        md5_digest(&c, d.size(), d.data());
        return d;
    }
    sha1_ctx c;
    sha1_init(&c);
    for (const auto& p : parts) sha1_update(&c, p.size(), p.data());
    Digest d(SHA1_DIGEST_SIZE);
    sha1_digest(&c, d.size(), d.data());
    return d;
}

Digest Utf16Le(std::string_view s) {
    Digest out;
    for (char c : s) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

Digest Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// The RC4 key of one 1024-byte block.
Digest BlockKey(Method m, std::string_view password, const Digest& salt, uint32_t block) {
    if (m == Method::Rc4) {
        Digest h0 = Hash(m, {Utf16Le(password)});
        Digest buffer;
        for (int i = 0; i < 16; ++i) {
            buffer.insert(buffer.end(), h0.begin(), h0.begin() + 5);
            buffer.insert(buffer.end(), salt.begin(), salt.end());
        }
        Digest base = Hash(m, {buffer});
        base.resize(5);
        return Hash(m, {base, Le32(block)});
    }
    Digest key = Hash(m, {Hash(m, {salt, Utf16Le(password)}), Le32(block)});
    if (m == Method::CryptoApi40) {
        key.resize(5);
        key.resize(16, 0);
    } else {
        key.resize(16);
    }
    return key;
}

Digest KeyStream(const Digest& key, size_t n) {
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    Digest out(n, 0);
    arcfour_crypt(&ctx, n, out.data(), out.data());
    return out;
}

Body FilePass(Method m, std::string_view password) {
    const Digest salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Digest verifier = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                             0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
    Digest both = verifier;
    const Digest hash = Hash(m, {verifier});
    both.insert(both.end(), hash.begin(), hash.end());
    const Digest ks = KeyStream(BlockKey(m, password, salt, 0), both.size());
    for (size_t i = 0; i < both.size(); ++i) both[i] ^= ks[i];
    auto bytes = [](const Digest& d) {
        Body b;
        for (uint8_t v : d) b.U8(v);
        return b;
    };
    Body fp;
    fp.U16(1);
    if (m == Method::Rc4) {
        return fp.U16(1).U16(1).Raw(bytes(salt).Data()).Raw(bytes(both).Data());
    }
    Body header;
    header.U32(0x04)
        .U32(0)
        .U32(0x6801)
        .U32(0x8004)
        .U32(m == Method::CryptoApi40 ? 40 : 128)
        .U32(1)
        .U32(0)
        .U32(0)
        .Utf16("CSP")
        .U16(0);
    fp.U16(4).U16(2).U32(0x04).U32(header.Size()).Raw(header.Data());
    return fp.U32(16)
        .Raw(bytes(salt).Data())
        .Raw(bytes(Digest(both.begin(), both.begin() + 16)).Data())
        .U32(20)
        .Raw(bytes(Digest(both.begin() + 16, both.end())).Data());
}

// Encrypts every record body after FILEPASS by its stream offset, leaving the record headers,
// BOF, FILEPASS and the stream position of BOUNDSHEET plain.
void Encrypt(Bytes& stream, Method m, std::string_view password) {
    const Digest salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<Digest> streams;
    for (size_t block = 0; block * 1024 < stream.size(); ++block) {
        streams.push_back(
            KeyStream(BlockKey(m, password, salt, static_cast<uint32_t>(block)), 1024));
    }
    bool after = false;
    for (size_t pos = 0; pos + 4 <= stream.size();) {
        const unsigned type = std::to_integer<unsigned>(stream[pos]) |
                              (std::to_integer<unsigned>(stream[pos + 1]) << 8);
        const size_t length = std::to_integer<size_t>(stream[pos + 2]) |
                              (std::to_integer<size_t>(stream[pos + 3]) << 8);
        const size_t body = pos + 4;
        if (after && type != kBof8 && type != kFilePass) {
            for (size_t i = type == kBoundSheet ? 4 : 0; i < length; ++i) {
                const size_t p = body + i;
                stream[p] ^= std::byte(streams[p / 1024][p % 1024]);
            }
        }
        after = after || type == kFilePass;
        pos = body + length;
    }
}

// A workbook whose second sheet holds a text record that crosses the 1024-byte block border.
struct Plain {
    Book8 book;
    std::string longText = std::string(300, 'x') + "|middle|" + std::string(300, 'y');
    Plain() {
        std::string filler(700, 'f');
        book.globals = {Global(kSst, Body().U32(1).U32(1).Str16("shared text"))};
        book.sheets = {{"First", {}},
                       {"Second",
                        {{kLabel, Body().U16(0).U16(0).U16(0).Str16(filler)},
                         {kLabel, Body().U16(1).U16(0).U16(0).Str16(longText)},
                         {kLabelSst, Body().U16(2).U16(1).U16(0).U32(0)}}}};
        book.active = 1;
    }
};

TEST(BiffCryptoTest, DefaultPasswordStreamsAreDecryptedAcrossBlockBorders) {
    for (Method m : {Method::Rc4, Method::CryptoApi40, Method::CryptoApi128}) {
        Plain plain;
        plain.book.leading = {Global(kFilePass, FilePass(m, "VelvetSweatshop"))};
        Stream s = plain.book.Build();
        // The long text record must straddle a block border for the test to mean anything.
        const std::string_view all(reinterpret_cast<const char*>(s.Data().data()), s.Size());
        const size_t middle = all.find("|middle|");
        ASSERT_NE(middle, std::string_view::npos);
        ASSERT_NE((middle - 300) / 1024, (middle + 300) / 1024);
        Encrypt(s.Data(), m, "VelvetSweatshop");

        const wb::Workbook book = wb::biff::ReadBiffStream(s.View());
        EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(book.active.name, "Second");
        EXPECT_EQ(TextAt(book.active, 1, 0), plain.longText) << static_cast<int>(m);
        EXPECT_EQ(TextAt(book.active, 2, 1), "shared text") << static_cast<int>(m);
    }
}

// A plain stream is read where it lies; only an encrypted one is copied, and that copy is the
// stream as it was before encryption.
TEST(BiffCryptoTest, OnlyAnEncryptedStreamIsCopiedToBeDecrypted) {
    EXPECT_FALSE(wb::biff::DecryptStream(Plain().book.Build().View(), true).has_value());
    for (Method m : {Method::Rc4, Method::CryptoApi40, Method::CryptoApi128}) {
        Plain plain;
        plain.book.leading = {Global(kFilePass, FilePass(m, "VelvetSweatshop"))};
        Stream s = plain.book.Build();
        const Bytes clear = s.Data();
        Encrypt(s.Data(), m, "VelvetSweatshop");
        ASSERT_NE(s.Data(), clear);
        const auto decrypted = wb::biff::DecryptStream(s.View(), true);
        ASSERT_TRUE(decrypted.has_value()) << static_cast<int>(m);
        EXPECT_EQ(*decrypted, clear) << static_cast<int>(m);
    }
}

TEST(BiffCryptoTest, AnotherPasswordIsRefused) {
    for (Method m : {Method::Rc4, Method::CryptoApi40, Method::CryptoApi128}) {
        Plain plain;
        plain.book.leading = {Global(kFilePass, FilePass(m, "secret"))};
        Stream s = plain.book.Build();
        Encrypt(s.Data(), m, "secret");
        try {
            wb::biff::ReadBiffStream(s.View());
            ADD_FAILURE() << "read with the wrong password";
        } catch (const rtl::EWorkbookError& e) {
            EXPECT_EQ(e.Message(), rtl::EWorkbookError::InvalidPassword().Message());
        }
    }
    Plain xorBook;
    xorBook.book.leading = {Global(kFilePass, Body().U16(0).U16(0x1234).U16(0x5678))};
    EXPECT_THROW(
        {
            try {
                wb::biff::ReadBiffStream(xorBook.book.Build().View());
            } catch (const rtl::EWorkbookError& e) {
                EXPECT_EQ(e.Message(), rtl::EWorkbookError::InvalidPassword().Message());
                throw;
            }
        },
        rtl::EWorkbookError);
}

TEST(BiffCryptoTest, UnknownMethodsAreUnsupported) {
    Body aes = FilePass(Method::CryptoApi128, "VelvetSweatshop");
    Bytes aesBytes = aes.Data();
    aesBytes[6 + 8 + 8] = std::byte{0x0E};  // algorithm 0x660E (AES-128) instead of RC4
    aesBytes[6 + 8 + 9] = std::byte{0x66};
    const std::vector<Body> cases = {
        Body().U16(2).U16(1).U16(1),
        Body().U16(1).U16(5).U16(5),
        Body().U16(1).U16(1).U16(2),
        Body().Raw(aesBytes),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Plain plain;
        plain.book.leading = {Global(kFilePass, cases[i])};
        try {
            wb::biff::ReadBiffStream(plain.book.Build().View());
            ADD_FAILURE() << "case " << i << " was read";
        } catch (const rtl::EWorkbookDamaged& e) {
            ADD_FAILURE() << "case " << i << ": " << e.what();
        } catch (const rtl::EWorkbookError& e) {
            EXPECT_EQ(e.Message(), rtl::EWorkbookError::UnsupportedEncryption().Message()) << i;
        }
    }
}

TEST(BiffCryptoTest, EncryptedWorkbooksOfTheCorpus) {
    const std::filesystem::path corpus = ORVANTA_CORPUS_DIR;
    if (!std::filesystem::exists(corpus / "expected.tsv")) GTEST_SKIP() << "no corpus";
    auto open = [&](const std::string& name) {
        const Bytes file = ReadFile((corpus / "workbooks" / name).string());
        wb::CompoundFile cf(file);
        auto stream = cf.ReadStream("Workbook");
        if (!stream) stream = cf.ReadStream("Book");
        return wb::biff::ReadBiffStream(stream.value());
    };
    // RC4 (BIFF8) and XOR obfuscation (BIFF5) with the default password.
    EXPECT_EQ(open("encrypted-default/parseexcel-pers-protected.xls").active.name,
              "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82"
              "1");
    EXPECT_EQ(open("encrypted-default/poi-50833.xls").active.name, "Sheet1");
    const wb::Workbook xorBook = open("encrypted-default/poi-60284.xls");
    EXPECT_EQ(xorBook.activeIndex, 1u);
    EXPECT_EQ(xorBook.active.name, "Tpad");
    EXPECT_GE(xorBook.active.cells.size(), 20u);
    for (const char* name :
         {"poi-xor-encryption-abc.xls", "edr-Test_git_issue_242_xor_pwd_password.xls",
          "poi-password.xls", "parseexcel-pers-encrypted-def-pass-QwErTyUiOp.xls",
          "sheetjs-password_2002_128_strong.xls", "parseexcel-pers-encrypted-RC4-pass-11.xls"}) {
        try {
            open(std::string("encrypted-user/") + name);
            ADD_FAILURE() << name << " was read";
        } catch (const rtl::EWorkbookError& e) {
            EXPECT_EQ(e.Message(), rtl::EWorkbookError::InvalidPassword().Message()) << name;
        }
    }
}

}  // namespace
