#include "rtl/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::byte> Bytes(std::string_view raw) {
    std::vector<std::byte> out;
    for (char c : raw) out.push_back(static_cast<std::byte>(c));
    return out;
}

std::string Decode(std::string_view raw) {
    return rtl::DecodeText(Bytes(raw));
}

std::string Encode(std::string_view utf8) {
    auto bytes = rtl::EncodeAnsi(utf8);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct Case {
    const char* what;
    std::string input;
    std::string expected;
};

TEST(EncodeAnsi, WindowsCodePageWithoutSignature) {
    const Case cases[] = {
        {"ASCII", "[Main]\r\nImageDest=C:\\img\r\n", "[Main]\r\nImageDest=C:\\img\r\n"},
        {"empty", "", ""},
        {"Latin-1 letter", "é", "\xE9"},
        {"euro sign", "€", "\x80"},
        {"other 0x80-0x9F signs", "‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
         "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A"
         "\x9B\x9C\x9E\x9F"},
        {"upper half", "ÿ\u00A0ÀÆ×", "\xFF\xA0\xC0\xC6\xD7"},
        {"nearest equivalent", "Łóż ő ‐", "L\xF3z o -"},
        {"no equivalent", "a中b", "a?b"},
        {"no equivalent, outside the basic plane", "x😀y", "x?y"},
        {"malformed UTF-8", "z\xFFy\xC3", "z?y?"},
        {"undefined bytes as they were read", "\u0081\u008D\u008F\u0090\u009D",
         "\x81\x8D\x8F\x90\x9D"},
        {"other controls of that range", "\u0080\u008E\u009F", "???"},
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.input), c.expected) << c.what;
}

// However a character is spelled out elsewhere, it takes one byte in the file: the nearest
// single character, or "?" when the nearest equivalent would take several.
TEST(EncodeAnsi, EachCharacterIsOneByte) {
    const Case cases[] = {
        {"letters with a mark", "āčĂőǖạŉ", "acAoua?"},
        {"arrow", "a→b", "a?b"},
        {"arrows both ways", "←↔⇒", "???"},
        {"ligature letters", "ĳĲﬁﬂœ", "????\x9C"},
        {"capital sharp s", "ẞ", "?"},
        {"fraction without its own sign", "⅓½", "?\xBD"},
        {"double prime", "″", "?"},
        {"letter with a combining mark", "e\u0301", "e?"},
        {"full-width letter", "Ａ", "A"},
        {"title-case digraph", "ǅ", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.input), c.expected) << c.what;
}

TEST(EncodeAnsi, LongTextKeepsEveryCharacter) {
    std::string text, expected;
    for (int i = 0; i < 20000; ++i) {
        text += i % 3 == 0 ? "€" : i % 3 == 1 ? "中" : "a";
        expected += i % 3 == 0 ? '\x80' : i % 3 == 1 ? '?' : 'a';
    }
    EXPECT_EQ(Encode(text), expected);
}

TEST(DecodeText, WithoutSignatureIsWindowsCodePage) {
    const Case cases[] = {
        {"ASCII", "Language=fr\r\n", "Language=fr\r\n"},
        {"empty", "", ""},
        {"letters and signs", "\xE9\x80\x85\xFF", "é€…ÿ"},
        {"undefined bytes become controls", "\x81\x8D\x8F\x90\x9D",
         "\u0081\u008D\u008F\u0090\u009D"},
        {"half a UTF-8 signature", "\xEF\xBB", "ï»"},
        {"UTF-8 without signature", "\xC3\xA9", "Ã©"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.input), c.expected) << c.what;
}

// A file that the tool loaded and saves again gives back its bytes, the five that the code page
// leaves undefined included.
TEST(DecodeText, EveryByteComesBackOnSaving) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        const std::string raw(1, static_cast<char>(b));
        EXPECT_EQ(Encode(Decode(raw)), raw) << "byte " << b;
        all += raw;
    }
    EXPECT_EQ(Encode(Decode(all)), all);
}

TEST(DecodeText, SignatureChoosesTheEncodingAndIsDropped) {
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBFZ\xC3\xA9\xE2\x82\xAC", "Zé€"},
        {"UTF-8 signature only", "\xEF\xBB\xBF", ""},
        {"UTF-16 LE", std::string("\xFF\xFEZ\0\xE9\0\xAC\x20", 8), "Zé€"},
        {"UTF-16 BE", std::string("\xFE\xFF\0A\0\xE9\x20\xAC", 8), "Aé€"},
        {"UTF-16 LE surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "😀"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.input), c.expected) << c.what;
}

TEST(DecodeText, InvalidSequencesBecomeReplacementAndDecodingGoesOn) {
    const Case cases[] = {
        {"UTF-8 stray byte", "\xEF\xBB\xBFz\xFFy", "z\uFFFDy"},
        {"UTF-8 lone continuation", "\xEF\xBB\xBFz\x80y", "z\uFFFDy"},
        {"UTF-8 encoded surrogate", "\xEF\xBB\xBFz\xED\xA0\x80y", "z\uFFFD\uFFFD\uFFFDy"},
        {"UTF-8 cut at the end", "\xEF\xBB\xBFz\xE2\x82", "z\uFFFD"},
        {"UTF-16 lone low surrogate", std::string("\xFF\xFEz\0\x00\xDCy\0", 8), "z\uFFFDy"},
        {"UTF-16 high surrogate without its pair", std::string("\xFF\xFEz\0\x3D\xD8y\0", 8),
         "z\uFFFDy"},
        {"UTF-16 odd byte at the end", std::string("\xFF\xFEz\0y", 5), "z\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.input), c.expected) << c.what;
}

TEST(DecodeText, LongInputKeepsEveryCharacter) {
    std::string raw, expected;
    for (int i = 0; i < 20000; ++i) {
        raw += i % 2 ? '\xE9' : '\x81';
        expected += i % 2 ? "é" : "\u0081";
    }
    EXPECT_EQ(Decode(raw), expected);
}

}  // namespace
