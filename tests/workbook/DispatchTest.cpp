// The format is recognised from the content alone, and every refusal carries its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "workbook/ReadOutcome.h"
#include "workbook/ooxml/Encryption.h"

namespace {

struct Case {
    const char* file;
    const char* outcome;
    const char* messagePart = "";  // for damage: a fragment of the clear message
};

void ExpectOutcomes(const std::string& dir, std::initializer_list<Case> cases, bool skipAbsent) {
    for (const Case& c : cases) {
        const std::string path = dir + c.file;
        if (skipAbsent && !std::filesystem::exists(path)) continue;
        const wbtest::Outcome got = wbtest::ReadFile(path);
        EXPECT_EQ(got.kind, c.outcome) << c.file << ": " << got.message;
        EXPECT_NE(got.message.find(c.messagePart), std::string::npos)
            << c.file << ": " << got.message;
    }
}

TEST(DispatchTest, FixturesByContentNotByName) {
    ExpectOutcomes(std::string(ORVANTA_FIXTURES_DIR) + "/ooxml/",
                   {
                       {"traduction.xls", "ok"},
                       {"deep-nesting.xlsx", "ok"},
                       {"encrypted-standard.xlsx", "ok"},
                       {"encrypted-agile.xlsx", "ok"},
                       {"encrypted-agile-sha1.xlsx", "ok"},
                       {"encrypted-standard-password.xlsx", "invalid-password"},
                       {"encrypted-agile-password.xlsx", "invalid-password"},
                       {"encrypted-agile-md5-password.xlsx", "invalid-password"},
                       {"encrypted-agile-des.xlsx", "unsupported-encryption"},
                       {"encrypted-binary.xlsb", "not-supported"},
                       {"comma-separated.xls", "not-supported"},
                       {"zero-bytes.xls", "zero-bytes"},
                       {"binary-workbook.xlsb", "not-supported"},
                       {"document.docx", "not-supported"},
                       {"plain.zip", "not-supported"},
                       {"no-relationships.xlsx", "damaged", "relationships"},
                       {"rels-not-xml.xlsx", "damaged", "_rels/.rels"},
                       {"truncated.xlsx", "damaged", "ZIP"},
                       {"entity-bomb.xlsx", "damaged", "document type"},
                       {"inflates-too-far.xlsx", "damaged", "beyond the size allowed"},
                       {"repeated-string.xlsx", "damaged", "more text"},
                   },
                   false);
}

TEST(DispatchTest, TheTranslationWorkbookNamedXlsIsReadAsOoxml) {
    const wbtest::Outcome got =
        wbtest::ReadFile(std::string(ORVANTA_FIXTURES_DIR) + "/ooxml/traduction.xls");
    ASSERT_EQ(got.kind, "ok");
    const std::string* key = wbtest::CellAt(got.book.active, 1, 0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*key, "Button5.Caption");
    EXPECT_EQ(*wbtest::CellAt(got.book.active, 1, 2), "Réduire");
}

TEST(DispatchTest, ShortAndLookalikeInputs) {
    struct Bytes {
        std::string data;
        const char* outcome;
    };
    const Bytes cases[] = {
        {"P", "not-supported"},
        {"PK", "not-supported"},
        {"PK\x03\x04", "damaged"},
        {std::string("PK\x05\x06", 4) + std::string(18, '\0'), "damaged"},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "damaged"},
        {"<?xml version=\"1.0\"?><workbook/>", "not-supported"},
        {std::string(1, '\0'), "not-supported"},
    };
    for (const Bytes& c : cases) {
        EXPECT_EQ(wbtest::Read(wbtest::ToBytes(c.data)).kind, c.outcome)
            << c.data.size() << " bytes";
    }
}

TEST(DispatchTest, EncryptedPackagesInTheCorpus) {
    const std::string corpus = std::string(ORVANTA_CORPUS_DIR) + "/workbooks/";
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus";
    ExpectOutcomes(
        corpus,
        {
            {"encrypted-default/poi-poifs-protect.xlsx", "ok"},  // Standard
            {"encrypted-default/edr-TestExcel_2040.xlsx", "ok"},
            {"encrypted-default/poi-58616.xlsx", "ok"},  // Agile
            {"encrypted-default/oletools-encrypted-autostart-encrypt-standardpassword.xlsm", "ok"},
            {"encrypted-default/oletools-encrypted-dde-test-encrypt-standardpassword.xlsb",
             "not-supported"},
            {"encrypted-user/poi-poifs-extenxls_pwd123.xlsx", "invalid-password"},
            {"encrypted-user/poi-protected_passtika.xlsx", "invalid-password"},
            {"encrypted-user/msoffcrypto-example_password.xlsx", "invalid-password"},
            {"encrypted-user/lotest-xlsx-import-encryption-simple-encryption-2010.xlsx",
             "invalid-password"},
            {"encrypted-unsupported/edr-agile_DES_MD5_CBC_pwd_password.xlsx",
             "unsupported-encryption"},
            {"encrypted-unsupported/edr-agile_DESede_SHA384_CBC_pwd_password.xlsx",
             "unsupported-encryption"},
            {"encrypted-unsupported/edr-agile_RC2_SHA1_CBC_pwd_password.xlsx",
             "unsupported-encryption"},
        },
        true);
}

TEST(DispatchTest, EncryptionHeadersThatCannotBeUsed) {
    auto bytes = [](std::initializer_list<int> values) {
        std::vector<std::byte> out;
        for (int v : values) out.push_back(static_cast<std::byte>(v));
        return out;
    };
    auto errorOf = [](const std::vector<std::byte>& info) {
        try {
            wb::ooxml::PackageDecryptor decryptor(info);
            return std::string("accepted");
        } catch (const rtl::EWorkbookError& e) {
            return wbtest::KindOf(e);
        }
    };
    EXPECT_EQ(errorOf(bytes({1, 0, 1, 0, 0, 0, 0, 0})), "unsupported-encryption");  // version 1.1
    EXPECT_EQ(errorOf(bytes({4, 0, 2, 0})), "damaged");
    EXPECT_EQ(errorOf(bytes({3, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0})), "damaged");
    std::vector<std::byte> agile = bytes({4, 0, 4, 0, 0x40, 0, 0, 0});
    for (char c : std::string("<encryption><keyData/></encryption>"))
        agile.push_back(static_cast<std::byte>(c));
    EXPECT_EQ(errorOf(agile), "unsupported-encryption");
}

}  // namespace
