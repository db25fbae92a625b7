/*
 * Turns a cell value and a spreadsheet number-format code into the text the cell shows.
 * FormatNumber splits the code into semicolon-separated sections and parses each into tokens with
 * ParseSection. It then picks a section by condition or by the value's sign and hands it either to
 * RenderDate or to RenderNumber, which chooses scientific, fraction or plain decimal layout.
 * Numbers are first reduced to at most 15 significant decimal digits (Decimal) and rounded on
 * those digits, not on the binary double. FormatText applies a code's text section to a string,
 * BuiltinNumberFormat maps built-in ids to their codes, and General gives the default display used
 * whenever a section cannot render a value.
 */
#include "workbook/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace wb {

namespace {

// Built-in formats as an English-locale spreadsheet shows them; ids 23-36 are East Asian
// locale formats with no fixed text and fall back to General.
constexpr std::array<std::string_view, 50> kBuiltins = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "\"$\"#,##0_);(\"$\"#,##0)",
    "\"$\"#,##0_);[Red](\"$\"#,##0)",
    "\"$\"#,##0.00_);(\"$\"#,##0.00)",
    "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?\?/??",
    "m/d/yyyy",
    "d-mmm-yy",
    "d-mmm",
    "mmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yyyy h:mm",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "#,##0_);(#,##0)",
    "#,##0_);[Red](#,##0)",
    "#,##0.00_);(#,##0.00)",
    "#,##0.00_);[Red](#,##0.00)",
    "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",
    "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",
    "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)",
    "mm:ss",
    "[h]:mm:ss",
    "mmss.0",
    "##0.0E+0",
    "@",
};

// Indexed by month minus one from DateParts; "mmm" takes the first three letters and "mmmmm" the
// first letter.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Indexed by DateParts::weekday, where 0 is Sunday; "ddd" shows the first three letters.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// ASCII-only lowering: bytes outside A-Z, UTF-8 bytes included, pass through unchanged, so format
// keywords match in any case.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive prefix test at `pos`; a prefix longer than the rest of the string never
// matches.
bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view prefix) {
    if (s.size() - pos < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(s[pos + i]) != Lower(prefix[i])) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Decimal digits of a non-negative double, limited to the 15 significant digits a spreadsheet
// keeps, so that rounding works on the decimal value the user typed (2.675 -> 2.68).

struct Decimal {
    std::string digits;  // no leading zeros; empty for zero
    int point = 0;       // value = 0.digits x 10^point
};

// Precision 14 in scientific form gives one leading digit plus 14 more, 15 significant digits.
// Example: 2.675, stored just under that value, prints as 2.67500000000000e+00, giving digits
// "2675" and point 1. Zero, negatives, NaN and infinities all give the empty Decimal, so callers
// pass magnitudes.
Decimal ToDecimal(double v) {
    Decimal d;
    if (!(v > 0) || !std::isfinite(v)) return d;
    char buf[40];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14).ptr;
    const std::string_view text(buf, static_cast<size_t>(end - buf));
    // Only the mantissa's digits are gathered, skipping its decimal point; point is then one above
    // the printed exponent, because the mantissa has one digit before its point.
    const size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c >= '0' && c <= '9') d.digits.push_back(c);
    }
    int exp = 0;
    std::string_view expText = text.substr(e + 1);
    // from_chars does not accept a leading '+', so it is stripped first; a negative exponent such
    // as "-05" parses directly.
    if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp);
    d.point = exp + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds half away from zero to `decimals` digits after the point.
void RoundAt(Decimal& d, int decimals) {
    // keep is how many leading digits survive: with digits "2675", point 1 and decimals 2 it is 3,
    // digit '5' rounds up and the result is "268", i.e. 2.68. A negative keep means even the first
    // digit lies past the rounding position, so the value becomes zero.
    const long keep = static_cast<long>(d.point) + decimals;
    if (keep < 0) {
        d = Decimal{};
        return;
    }
    // Already within the requested precision: nothing to drop.
    if (static_cast<size_t>(keep) >= d.digits.size()) return;
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // An all-zero result takes the canonical zero form (empty digits, point 0) that callers test
    // with digits.empty().
    if (d.digits.empty()) d.point = 0;
}

// The digits left of the point, padded with zeros when the point lies past the stored digits: "12"
// with point 4 gives "1200". Values below one give an empty string, not "0", so the placeholders
// decide how a zero integer part shows.
std::string IntegerDigits(const Decimal& d) {
    if (d.point <= 0) return "";
    std::string s = d.digits.substr(0, std::min(d.digits.size(), static_cast<size_t>(d.point)));
    s.resize(static_cast<size_t>(d.point), '0');
    return s;
}

// Exactly `count` digits after the point, with zeros where the stored digits run out or before the
// first digit of a small value: "5" with point -1 and count 3 gives "050".
std::string FractionDigits(const Decimal& d, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        const long at = static_cast<long>(d.point) + i;
        s.push_back(at >= 0 && static_cast<size_t>(at) < d.digits.size()
                        ? d.digits[static_cast<size_t>(at)]
                        : '0');
    }
    return s;
}

// Pads to at least two digits; larger values keep all their digits.
std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// The absolute value of the exponent, left-padded with zeros to minDigits; callers write the sign
// themselves.
std::string Exponent(int exp, size_t minDigits) {
    std::string digits = std::to_string(std::abs(exp));
    if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    return digits;
}

// General: up to 11 significant digits, scientific beyond that range.
std::string General(double value) {
    // exp is the power of ten of the leading digit. fixed holds the value rounded to 11
    // significant digits and is shown unless the value is too large, too small, or that rounding
    // carries it to a twelfth integer digit.
    if (std::isnan(value) || std::isinf(value)) return "#NUM!";
    std::string sign = value < 0 ? "-" : "";
    Decimal d = ToDecimal(std::fabs(value));
    if (d.digits.empty()) return "0";
    const int exp = d.point - 1;
    Decimal fixed = d;
    RoundAt(fixed, 11 - d.point);
    // Scientific form rounds the mantissa to six significant digits: 123456789012345 shows as
    // "1.23457E+14".
    if (exp >= 11 || exp < -9 || fixed.point > 11) {
        // Setting point to 1 views the digits as a mantissa between 1 and 10 whatever the
        // magnitude.
        d.point = 1;
        RoundAt(d, 5);
        int shown = exp;
        if (d.point == 2) {  // 9.999996 rounded up to 10
            d.point = 1;
            ++shown;
        }
        std::string out = sign + IntegerDigits(d);
        const std::string frac = d.digits.size() > 1 ? d.digits.substr(1) : "";
        if (!frac.empty()) out += "." + frac;
        return out + (shown < 0 ? "E-" : "E+") + Exponent(shown, 2);
    }
    // Fixed form: 0.1 + 0.2 reads as digits "3", point 0 and shows "0.3".
    d = fixed;
    if (d.digits.empty()) return "0";
    std::string out = IntegerDigits(d);
    if (out.empty()) out = "0";
    // fracCount counts the digits past the point, none of them trailing zeros after ToDecimal and
    // RoundAt.
    const int fracCount = static_cast<int>(d.digits.size()) - d.point;
    if (fracCount > 0) out += "." + FractionDigits(d, fracCount);
    return sign + out;
}

// ---------------------------------------------------------------------------------------------
// Format codes.

enum class Kind {
    // Fixed text; AddLiteral merges neighbouring pieces into one token, and the renderers copy it
    // unchanged.
    Literal,
    Digit,      // 0 # ?
    Point,      // decimal point
    Exponent,   // E+ E- (text holds the sign shown)
    Slash,      // fraction bar
    Text,       // @
    General,    // the word General inside a section
    Year,       // text: y / yy / yyyy
    Month,      // count in n
    Day,        // count in n
    Hour,       // n
    Minute,     // n
    Second,     // n
    Elapsed,    // [h] [m] [s]: text holds the unit
    SubSecond,  // .0 .00 .000: n digits
    AmPm,       // text holds the code (AM/PM, A/P)
};

// One parsed unit of a section: kind picks how it renders, text holds its characters or sub-code,
// and n the length of a run such as "mmm" (3).
struct Token {
    Kind kind;
    std::string text;
    int n = 0;
};

// A bracketed test such as [>=100]: op is the operator text exactly as written and value the
// number after it.
struct Condition {
    std::string op;
    double value = 0;
    // An operator string other than the six listed holds for every value, so the section then
    // behaves like one without a condition.
    bool Holds(double v) const {
        if (op == "<") return v < value;
        if (op == "<=") return v <= value;
        if (op == ">") return v > value;
        if (op == ">=") return v >= value;
        if (op == "=") return v == value;
        if (op == "<>") return v != value;
        return true;
    }
};

// What the renderers need from one section: the tokens plus flags set by characters that leave no
// token of their own, such as grouping and scaling commas; a percent sign leaves only a literal
// "%".
struct Section {
    std::vector<Token> tokens;
    std::optional<Condition> condition;
    // Set before tokenising; it decides whether letters such as m, d or s become date tokens or
    // literal text.
    bool isDate = false;
    // Switches Hour tokens to a 12-hour clock.
    bool hasAmPm = false;
    bool thousands = false;
    int scaleDown = 0;  // trailing commas: /1000 each
    // The number of percent signs; each multiplies the value by 100.
    int percent = 0;
};

// Splits at unquoted, unescaped semicolons.
std::vector<std::string_view> SplitSections(std::string_view format) {
    // Quotes and brackets suspend splitting, and the character after a backslash, underscore or
    // asterisk is skipped, so "\;" stays inside a section. The result always has at least one
    // piece: an empty format gives one empty view, and a trailing semicolon adds an empty last
    // section.
    std::vector<std::string_view> out;
    size_t start = 0;
    bool quoted = false;
    bool bracket = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quoted) {
            if (c == '"') quoted = false;
        } else if (bracket) {
            if (c == ']') bracket = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracket = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == ';') {
            out.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(format.substr(start));
    return out;
}

// Adjacent literal text is merged into one token; RenderFraction relies on this when it reads a
// fixed denominator, whose literal token can also carry the text that follows it.
void AddLiteral(std::vector<Token>& tokens, std::string_view text) {
    if (!tokens.empty() && tokens.back().kind == Kind::Literal) {
        tokens.back().text += text;
    } else {
        tokens.push_back({Kind::Literal, std::string(text), 0});
    }
}

// Counts characters from pos that lower-case to c; c itself must be lower-case for anything to
// match.
size_t RunLength(std::string_view s, size_t pos, char c) {
    size_t n = 0;
    while (pos + n < s.size() && Lower(s[pos + n]) == c) ++n;
    return n;
}

// The length of one UTF-8 character starting at `pos`.
size_t Utf8Length(std::string_view s, size_t pos) {
    // Lead bytes from 0xF0, 0xE0 and 0xC0 start 4, 3 and 2-byte sequences; ASCII and stray
    // continuation bytes count as one, and the length is clipped to the end of the string.
    const auto lead = static_cast<unsigned char>(s[pos]);
    size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(len, s.size() - pos);
}

// Whether the unquoted code holds date or time codes.
bool LooksLikeDate(std::string_view code) {
    // The first unquoted date letter (y, d, h, s, m, or e not followed by a sign) decides, and an
    // elapsed tag such as [h] also counts; other bracketed tags like colours are skipped. E+ and
    // E- are exponent markers and the word General is stepped over, so neither "0.00E+00" nor
    // "General" reads as a date.
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = Lower(code[i]);
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const size_t end = code.find(']', i);
            // An unclosed bracket ends the scan with a non-date result.
            if (end == std::string_view::npos) return false;
            const std::string_view inner = code.substr(i + 1, end - i - 1);
            if (!inner.empty() &&
                (Lower(inner[0]) == 'h' || Lower(inner[0]) == 'm' || Lower(inner[0]) == 's') &&
                RunLength(inner, 0, Lower(inner[0])) == inner.size()) {
                return true;
            }
            i = end;
        } else if (c == 'y' || c == 'd' || c == 'h' || c == 's' || c == 'm' || c == 'e') {
            if (c == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
                continue;
            }
            if (c == 'e' && StartsWithNoCase(code, i, "general")) return false;
            return true;
        } else if (StartsWithNoCase(code, i, "am/pm") || StartsWithNoCase(code, i, "a/p")) {
            return true;
        } else if (StartsWithNoCase(code, i, "general")) {
            // Adding 6 plus the loop's own increment steps over all seven letters of General.
            i += 6;
        }
    }
    return false;
}

// Reads a bracketed tag: colours and locales are skipped, conditions and elapsed units kept.
void ParseBracket(std::string_view inner, Section& section) {
    // An all-h, all-m or all-s tag becomes an Elapsed token whose text is the unit letter,
    // lower-cased, and whose n is the run length. A tag starting with a comparison sets the
    // section's condition, and a later one replaces an earlier one.
    if (inner.empty()) return;
    const char first = Lower(inner[0]);
    if ((first == 'h' || first == 'm' || first == 's') &&
        RunLength(inner, 0, first) == inner.size()) {
        section.tokens.push_back(
            {Kind::Elapsed, std::string(1, first), static_cast<int>(inner.size())});
        return;
    }
    if (first == '<' || first == '>' || first == '=') {
        size_t opLen = 1;
        // "<=", "<>" and ">=" take two characters, so [<>0] compares against 0.
        if (inner.size() > 1 && (inner[1] == '=' || inner[1] == '>')) opLen = 2;
        Condition condition;
        condition.op = std::string(inner.substr(0, opLen));
        const std::string_view number = inner.substr(opLen);
        // The rest is read as a number; if it does not parse, value stays 0.
        std::from_chars(number.data(), number.data() + number.size(), condition.value);
        section.condition = condition;
        return;
    }
    if (first == '$') {
        // [$symbol-locale]: the symbol shows, the locale does not.
        const std::string_view body = inner.substr(1);
        const size_t dash = body.find('-');
        // With no dash, find gives npos and the whole body is the symbol; [$-409] yields an empty
        // literal.
        AddLiteral(section.tokens, body.substr(0, dash));
    }
}

Section ParseSection(std::string_view code) {
    // Walks the code once, left to right. The date test runs first because in a date section
    // letters and "." followed by zeros become date parts, while digit placeholders there fall
    // through to literal text.
    Section section;
    section.isDate = LooksLikeDate(code);
    auto& tokens = section.tokens;
    for (size_t i = 0; i < code.size();) {
        const char c = code[i];
        const char lc = Lower(c);
        if (c == '"') {
            const size_t end = code.find('"', i + 1);
            // An unterminated quote takes the rest of the code as literal text.
            const size_t stop = end == std::string_view::npos ? code.size() : end;
            AddLiteral(tokens, code.substr(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (c == '\\') {
            if (i + 1 < code.size()) {
                const size_t len = Utf8Length(code, i + 1);
                AddLiteral(tokens, code.substr(i + 1, len));
                i += 1 + len;
            } else {
                ++i;
            }
        } else if (c == '_') {
            // Space the width of the next character.
            if (i + 1 < code.size()) {
                AddLiteral(tokens, " ");
                i += 1 + Utf8Length(code, i + 1);
            } else {
                ++i;
            }
        } else if (c == '*') {
            // Repeat-to-fill has no width to fill in a text.
            i += i + 1 < code.size() ? 1 + Utf8Length(code, i + 1) : 1;
        } else if (c == '[') {
            const size_t end = code.find(']', i);
            // An unclosed bracket is kept as literal text up to the end of the code.
            if (end == std::string_view::npos) {
                AddLiteral(tokens, code.substr(i));
                break;
            }
            ParseBracket(code.substr(i + 1, end - i - 1), section);
            i = end + 1;
        } else if (StartsWithNoCase(code, i, "general")) {
            tokens.push_back({Kind::General, "", 0});
            i += 7;
        } else if (c == '@') {
            tokens.push_back({Kind::Text, "", 0});
            ++i;
        } else if (section.isDate) {
            if (StartsWithNoCase(code, i, "am/pm")) {
                // The code's own spelling is kept; RenderDate prints the five-letter form as
                // capital AM or PM but takes the letter from the code for a/p.
                tokens.push_back({Kind::AmPm, std::string(code.substr(i, 5)), 0});
                section.hasAmPm = true;
                i += 5;
            } else if (StartsWithNoCase(code, i, "a/p")) {
                tokens.push_back({Kind::AmPm, std::string(code.substr(i, 3)), 0});
                section.hasAmPm = true;
                i += 3;
            } else if (lc == 'y' || lc == 'e') {
                const size_t n = RunLength(code, i, lc);
                // A run of y keeps its length, so "yy" shows two digits; a run of e always counts
                // as a four-digit year.
                tokens.push_back({Kind::Year, "", lc == 'e' ? 4 : static_cast<int>(n)});
                i += n;
            } else if (lc == 'm' || lc == 'd' || lc == 'h' || lc == 's') {
                // Minutes are written with m as well; those tokens start as Month and the pass
                // after this loop turns some of them into Minute.
                const size_t n = RunLength(code, i, lc);
                const Kind kind = lc == 'm'   ? Kind::Month
                                  : lc == 'd' ? Kind::Day
                                  : lc == 'h' ? Kind::Hour
                                              : Kind::Second;
                tokens.push_back({kind, "", static_cast<int>(n)});
                i += n;
            } else if (c == '.' && i + 1 < code.size() && code[i + 1] == '0') {
                // A point followed by zeros in a date section is a fraction of a second: "ss.00"
                // gives a SubSecond token with n 2.
                const size_t n = RunLength(code, i + 1, '0');
                tokens.push_back({Kind::SubSecond, "", static_cast<int>(n)});
                i += 1 + n;
            } else {
                const size_t len = Utf8Length(code, i);
                AddLiteral(tokens, code.substr(i, len));
                i += len;
            }
        } else if (c == '0' || c == '#' || c == '?') {
            tokens.push_back({Kind::Digit, std::string(1, c), 0});
            ++i;
        } else if (c == '.') {
            // Only the first point is a decimal point; a later one, or any after an exponent, is
            // kept as a literal.
            const bool already = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
                return t.kind == Kind::Point || t.kind == Kind::Exponent;
            });
            if (already) {
                AddLiteral(tokens, ".");
            } else {
                tokens.push_back({Kind::Point, "", 0});
            }
            ++i;
        } else if (lc == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            tokens.push_back({Kind::Exponent, std::string(1, code[i + 1]), 0});
            i += 2;
        } else if (c == '/' && !tokens.empty() && tokens.back().kind == Kind::Digit) {
            tokens.push_back({Kind::Slash, "", 0});
            ++i;
            // A fixed denominator ("?/16") is a number, not placeholders.
            if (i < code.size() && code[i] >= '1' && code[i] <= '9') {
                size_t j = i;
                while (j < code.size() && code[j] >= '0' && code[j] <= '9') ++j;
                // The fixed denominator becomes one Literal token; text that AddLiteral adds later
                // merges into the same token.
                tokens.push_back({Kind::Literal, std::string(code.substr(i, j - i)), 0});
                i = j;
            }
        } else if (c == ',') {
            // A comma between digit placeholders groups thousands; trailing commas scale.
            const bool afterDigit = !tokens.empty() && tokens.back().kind == Kind::Digit;
            size_t j = i;
            while (j < code.size() && code[j] == ',') ++j;
            const bool beforeDigit =
                j < code.size() && (code[j] == '0' || code[j] == '#' || code[j] == '?');
            // "#,##0" sets thousands; "0.0,," has two trailing commas after a placeholder, giving
            // scaleDown 2 and dividing by a million; a comma with no placeholder before it stays
            // literal.
            if (afterDigit && beforeDigit) {
                section.thousands = true;
            } else if (afterDigit) {
                section.scaleDown += static_cast<int>(j - i);
            } else {
                AddLiteral(tokens, code.substr(i, j - i));
            }
            i = j;
        } else if (c == '%') {
            ++section.percent;
            AddLiteral(tokens, "%");
            ++i;
        } else {
            const size_t len = Utf8Length(code, i);
            AddLiteral(tokens, code.substr(i, len));
            i += len;
        }
    }
    // A one- or two-letter Month becomes Minute when the nearest non-literal token before it is an
    // hour ([h] included) or the nearest one after it is a second; "h:mm" and "mm:ss" give minutes
    // while "m/d/yyyy" keeps months. Three or more m's always stay months.
    if (section.isDate) {
        // m right after an hour or right before a second means minutes.
        for (size_t t = 0; t < tokens.size(); ++t) {
            if (tokens[t].kind != Kind::Month || tokens[t].n > 2) continue;
            bool minute = false;
            // b-- > 0 walks back from t-1 to 0 without wrapping the unsigned index.
            for (size_t b = t; b-- > 0;) {
                if (tokens[b].kind == Kind::Literal) continue;
                minute = tokens[b].kind == Kind::Hour ||
                         (tokens[b].kind == Kind::Elapsed && tokens[b].text == "h");
                break;
            }
            for (size_t a = t + 1; !minute && a < tokens.size(); ++a) {
                if (tokens[a].kind == Kind::Literal) continue;
                minute = tokens[a].kind == Kind::Second ||
                         (tokens[a].kind == Kind::Elapsed && tokens[a].text == "s");
                break;
            }
            if (minute) tokens[t].kind = Kind::Minute;
        }
    }
    return section;
}

// ---------------------------------------------------------------------------------------------
// Numbers.

struct DigitSlot {
    size_t token;
    char placeholder;
};

// With no digit to show, 0 prints a zero, ? a space that keeps its width, and # nothing.
std::string FillDigitPlaceholder(char placeholder) {
    return placeholder == '0' ? "0" : placeholder == '?' ? " " : "";
}

// Places `digits` into the integer placeholders, right to left; the leftmost takes the excess.
void RenderInteger(const std::vector<Token>& tokens, size_t begin, size_t end,
                   const std::string& digits, bool thousands, std::vector<std::string>& out) {
    // Digits fill placeholders from the rightmost leftwards, so "0000" with "12" shows "0012"; the
    // leftmost placeholder absorbs every leftover digit, so "0" with "1234" shows "1234". Each
    // result is stored in out at its token's index.
    std::vector<size_t> slots;
    for (size_t t = begin; t < end; ++t) {
        if (tokens[t].kind == Kind::Digit) slots.push_back(t);
    }
    if (slots.empty()) return;
    size_t remaining = digits.size();
    size_t position = 0;  // integer position counted from the right
    // A comma follows a digit whose position from the right is a positive multiple of three. Each
    // digit's text is placed before what is already built, so "#,##0" with "1234567" gives
    // "1,234," in the leftmost slot and "1,234,567" in all.
    auto groupMark = [&](std::string& s) {
        if (thousands && position > 0 && position % 3 == 0) s += ",";
    };
    for (size_t k = slots.size(); k-- > 0;) {
        std::string text;
        const char placeholder = tokens[slots[k]].text[0];
        if (k == 0 && remaining > 0) {
            while (remaining > 0) {
                std::string one(1, digits[--remaining]);
                groupMark(one);
                text = one + text;
                ++position;
            }
        } else if (remaining > 0) {
            text = std::string(1, digits[--remaining]);
            groupMark(text);
            ++position;
        } else {
            text = FillDigitPlaceholder(placeholder);
            // A padding zero occupies a digit position and can take a comma; blank # and ?
            // placeholders do not advance the position.
            if (placeholder == '0') {
                groupMark(text);
                ++position;
            }
        }
        out[slots[k]] = text;
    }
}

// Fills fraction placeholders left to right. A 0 placeholder always shows its digit; # and ? show
// it only while a non-zero digit remains at or after that place, so "0.0#" with digits "50" shows
// "0.5" and "0.0?" shows "0.5 ".
void RenderFractionDigits(const std::vector<Token>& tokens, size_t begin, size_t end,
                          const std::string& digits, std::vector<std::string>& out) {
    std::vector<size_t> slots;
    for (size_t t = begin; t < end; ++t) {
        if (tokens[t].kind == Kind::Digit) slots.push_back(t);
    }
    for (size_t k = 0; k < slots.size(); ++k) {
        const char placeholder = tokens[slots[k]].text[0];
        const char digit = k < digits.size() ? digits[k] : '0';
        const bool restZero =
            std::all_of(digits.begin() + static_cast<long>(std::min(k, digits.size())),
                        digits.end(), [](char d) { return d == '0'; });
        out[slots[k]] = (placeholder == '0' || !restZero) ? std::string(1, digit)
                                                          : FillDigitPlaceholder(placeholder);
    }
}

// The number of digit placeholders in the half-open token range [begin, end).
size_t CountDigits(const std::vector<Token>& tokens, size_t begin, size_t end) {
    size_t n = 0;
    for (size_t t = begin; t < end; ++t) n += tokens[t].kind == Kind::Digit;
    return n;
}

// Returns tokens.size() when no such token exists, which callers use both as not-found and as the
// end of a range.
size_t FindKind(const std::vector<Token>& tokens, Kind kind, size_t from = 0) {
    for (size_t t = from; t < tokens.size(); ++t) {
        if (tokens[t].kind == kind) return t;
    }
    return tokens.size();
}

// Literal tokens give their own text; every other token gives the string rendered for it, empty
// where nothing was rendered.
std::string Join(const std::vector<Token>& tokens, const std::vector<std::string>& rendered) {
    std::string out;
    for (size_t t = 0; t < tokens.size(); ++t) {
        out += tokens[t].kind == Kind::Literal ? tokens[t].text : rendered[t];
    }
    return out;
}

// Best fraction num/den of `value` (0 <= value < 1) with den <= maxDen.
std::pair<long, long> BestFraction(double value, long maxDen) {
    // Starts from 0/1, whose error is the value itself, and keeps the candidate with the smallest
    // error. Example: 0.333 with maxDen 9 yields no candidates for the first term, then tries 1/1,
    // 1/2 and 1/3, and returns 1/3 because the next denominators exceed 9.
    long bestNum = 0, bestDen = 1;
    double bestErr = value;
    // Continued-fraction convergents and their semiconvergents.
    long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = value;
    for (int iter = 0; iter < 64; ++iter) {
        const double a = std::floor(x);
        if (a > 1e9) break;
        const auto ai = static_cast<long>(a);
        // Semiconvergents from half the term up to the full term are tried, since one of them can
        // be closer than the last convergent that fits under maxDen.
        for (long k = std::max(1L, ai / 2); k <= ai; ++k) {
            const long p = k * p1 + p0;
            const long q = k * q1 + q0;
            if (q > maxDen) break;
            const double err = std::fabs(value - static_cast<double>(p) / static_cast<double>(q));
            if (err < bestErr) {
                bestErr = err;
                bestNum = p;
                bestDen = q;
            }
        }
        const long p2 = ai * p1 + p0;
        const long q2 = ai * q1 + q0;
        if (q2 > maxDen) break;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double frac = x - a;
        if (frac < 1e-12) break;
        x = 1.0 / frac;
    }
    // A final direct comparison with 1/1 lets a value just under 1 round up to a whole; the caller
    // then carries it into the integer part or shows 1/1.
    if (std::fabs(value - 1.0) < bestErr) return {maxDen > 0 ? 1 : 0, 1};
    return {bestNum, bestDen};
}

// Example "# ?/?" with 2.75: the integer placeholder takes 2, BestFraction(0.75, 9) gives 3/4 and
// the text is "2 3/4". With no integer part, "?/?" folds the whole number into the numerator,
// giving "11/4".
std::string RenderFraction(const Section& section, double v) {
    const auto& tokens = section.tokens;
    const size_t slash = FindKind(tokens, Kind::Slash);
    // Numerator: the run of placeholders just before the bar; an integer part before them only
    // when something separates the two.
    size_t numBegin = slash;
    while (numBegin > 0 && tokens[numBegin - 1].kind == Kind::Digit) --numBegin;
    const bool hasInteger = CountDigits(tokens, 0, numBegin) > 0;
    size_t denEnd = slash + 1;
    while (denEnd < tokens.size() && tokens[denEnd].kind == Kind::Digit) ++denEnd;
    // Zero when no placeholder follows the bar, as with a fixed denominator.
    const size_t denDigits = denEnd - slash - 1;
    // "# ?/8": a literal number as the denominator.
    long fixedDen = 0;
    size_t fixedLen = 0;
    // The fixed denominator is read from the start of the literal after the bar, up to 9 digits;
    // the literal's remaining text is printed after the fraction.
    if (denDigits == 0 && denEnd < tokens.size() && tokens[denEnd].kind == Kind::Literal) {
        const std::string& lit = tokens[denEnd].text;
        while (fixedLen < lit.size() && fixedLen < 9 && lit[fixedLen] >= '0' &&
               lit[fixedLen] <= '9') {
            ++fixedLen;
        }
        if (fixedLen > 0) fixedDen = std::strtol(lit.substr(0, fixedLen).c_str(), nullptr, 10);
    }

    double whole = hasInteger ? std::floor(v) : 0;
    long num = 0;
    long den = 1;
    if (fixedDen > 0) {
        den = fixedDen;
        // The remainder is rounded to the nearest count of the fixed unit: 0.3 with "?/16" gives
        // round(4.8) = 5, i.e. 5/16.
        const double scaled = std::round((v - whole) * static_cast<double>(den));
        num = static_cast<long>(std::min(scaled, 1e15));
    } else {
        long maxDen = 1;
        for (size_t i = 0; i < std::min<size_t>(denDigits, 9); ++i) maxDen *= 10;
        maxDen = std::max(1L, maxDen - 1);
        const double w = std::floor(v);
        // An improper fraction's numerator must stay a whole number we can hold.
        if (!hasInteger && w >= 1e9) return General(v);
        std::tie(num, den) = BestFraction(v - w, maxDen);
        // An improper fraction: 2.75 as 3/4 becomes (2*4 + 3)/4 = 11/4.
        if (!hasInteger) num += static_cast<long>(std::min(w, 1e15)) * den;
    }
    // A numerator that reached the denominator carries into the integer part: 0.99 with "# ?/16"
    // rounds to 16/16, so whole becomes 1 and the fraction blanks out.
    if (hasInteger && num >= den) {
        whole += static_cast<double>(num / den);
        num %= den;
    }

    std::vector<std::string> out(tokens.size());
    // When the integer part covers the value, the fraction is replaced by the same number of
    // spaces, keeping the text's width; a zero value still shows 0 in the integer part.
    const bool blankFraction = hasInteger && num == 0;
    if (hasInteger) {
        std::string intDigits = IntegerDigits(ToDecimal(whole));
        if (intDigits.empty() && blankFraction) intDigits = "0";
        RenderInteger(tokens, 0, numBegin, intDigits, section.thousands, out);
    }
    // Numerator right-aligned, denominator left-aligned in their placeholders.
    const std::string numText = std::to_string(num);
    const size_t numSlots = slash - numBegin;
    std::string fraction =
        (numText.size() < numSlots ? std::string(numSlots - numText.size(), ' ') : "") + numText;
    fraction.append("/").append(std::to_string(den));
    if (fixedDen == 0 && std::to_string(den).size() < denDigits) {
        fraction += std::string(denDigits - std::to_string(den).size(), ' ');
    }
    if (blankFraction) fraction.assign(fraction.size(), ' ');

    std::string result;
    // The fraction text stands for the whole span from the numerator through the denominator
    // placeholders and is emitted once, at numBegin.
    for (size_t t = 0; t < tokens.size(); ++t) {
        if (t >= numBegin && t < denEnd) {
            if (t == numBegin) result += fraction;
        } else if (t == denEnd && fixedDen > 0) {
            result += tokens[t].text.substr(fixedLen);
        } else {
            result += tokens[t].kind == Kind::Literal ? tokens[t].text : out[t];
        }
    }
    return result;
}

std::string RenderScientific(const Section& section, double v) {
    // point is the decimal point or, when the mantissa has none, the exponent token itself, so
    // both digit ranges end there.
    const auto& tokens = section.tokens;
    const size_t expAt = FindKind(tokens, Kind::Exponent);
    const size_t point = std::min(FindKind(tokens, Kind::Point), expAt);
    const int intCount = static_cast<int>(CountDigits(tokens, 0, point));
    const int fracCount = point < expAt ? static_cast<int>(CountDigits(tokens, point, expAt)) : 0;
    // "##0.0E+0": the exponent is a multiple of the integer placeholders' count.
    const bool engineering =
        intCount > 1 &&
        std::any_of(tokens.begin(), tokens.begin() + static_cast<long>(point),
                    [](const Token& t) { return t.kind == Kind::Digit && t.text == "#"; });
    // Example "0.00E+00" with 12345: the natural exponent is 4, the mantissa rounds to 1.23 and
    // the text is "1.23E+04". Engineering "##0.0E+0" takes the multiple of 3 at or below 4, giving
    // "12.3E+3".
    const int mantissaDigits = std::max(intCount, 1);

    Decimal d = ToDecimal(v);
    int exp = 0;
    if (!d.digits.empty()) {
        const int natural = d.point - 1;
        exp = engineering
                  ? static_cast<int>(std::floor(static_cast<double>(natural) / intCount)) * intCount
                  : natural - (mantissaDigits - 1);
        // Moving the point by exp leaves mantissaDigits digits before it, or up to intCount in
        // engineering form.
        d.point -= exp;
        RoundAt(d, fracCount);
        const int step = engineering ? intCount : 1;
        // Rounding can add a digit before the point: 9.996 at two decimals becomes 10.00, so the
        // exponent moves one step (intCount steps in engineering form) and the text is "1.00E+01".
        if (d.point > mantissaDigits) {
            exp += step;
            d.point -= step;
        }
    }
    std::vector<std::string> out(tokens.size());
    RenderInteger(tokens, 0, point, IntegerDigits(d), section.thousands, out);
    if (point < expAt) {
        out[point] = ".";
        RenderFractionDigits(tokens, point + 1, expAt, FractionDigits(d, fracCount), out);
    }
    size_t expDigits = 0;
    for (size_t t = expAt + 1; t < tokens.size() && tokens[t].kind == Kind::Digit; ++t) ++expDigits;
    // A negative exponent always shows its minus sign; a positive one shows "+" only when the code
    // used E+, so "0E-0" shows 1000 as "1E3".
    std::string expText = exp < 0 ? "E-" : tokens[expAt].text == "+" ? "E+" : "E";
    out[expAt] = expText + Exponent(exp, expDigits);
    std::string result;
    for (size_t t = 0; t < tokens.size(); ++t) {
        // The exponent's digit placeholders were rendered into the exponent token and are skipped
        // here.
        if (t > expAt && t <= expAt + expDigits) continue;
        result += tokens[t].kind == Kind::Literal ? tokens[t].text : out[t];
    }
    return result;
}

// Works on the magnitude; the sign arrives separately and is prepended last. Percent signs
// multiply by 100 each before trailing commas divide by 1000 each, so "0.0%" with 0.125 yields
// "12.5%".
std::string RenderNumber(const Section& section, double v, bool negativeSign) {
    const auto& tokens = section.tokens;
    for (int i = 0; i < section.percent; ++i) v *= 100;
    for (int i = 0; i < section.scaleDown; ++i) v /= 1000;
    // Percent signs by the hundred overflow the double: show the largest value instead.
    if (!std::isfinite(v)) v = std::numeric_limits<double>::max();
    std::string result;
    if (FindKind(tokens, Kind::Exponent) < tokens.size()) {
        result = RenderScientific(section, v);
    } else if (FindKind(tokens, Kind::Slash) < tokens.size()) {
        result = RenderFraction(section, v);
    } else {
        const size_t point = FindKind(tokens, Kind::Point);
        const size_t fracCount =
            point < tokens.size() ? CountDigits(tokens, point, tokens.size()) : 0;
        Decimal d = ToDecimal(v);
        RoundAt(d, static_cast<int>(fracCount));
        // A value that rounds to zero shows no minus sign: -0.001 with "0.00" gives "0.00". Only
        // this plain layout drops it.
        if (d.digits.empty()) negativeSign = false;
        std::vector<std::string> out(tokens.size());
        const std::string intDigits = IntegerDigits(d);
        RenderInteger(tokens, 0, point, intDigits, section.thousands, out);
        if (point < tokens.size()) {
            out[point] = ".";
            RenderFractionDigits(tokens, point + 1, tokens.size(),
                                 FractionDigits(d, static_cast<int>(fracCount)), out);
        }
        if (CountDigits(tokens, 0, point) == 0 && !intDigits.empty()) {
            // No integer placeholder: the integer digits still show, before the point.
            const size_t at = std::min(point, FindKind(tokens, Kind::Digit));
            if (at < out.size()) out[at] = intDigits + out[at];
        }
        for (size_t t = 0; t < tokens.size(); ++t) {
            // General inside a numeric section shows the scaled magnitude, so any sign still comes
            // from negativeSign.
            if (tokens[t].kind == Kind::General) out[t] = General(v);
        }
        result = Join(tokens, out);
    }
    return negativeSign ? "-" + result : result;
}

// ---------------------------------------------------------------------------------------------
// Dates and times.

struct DateParts {
    // The defaults describe day 0 of the 1900 system, shown as 1900-01-00; weekday counts from 0
    // for Sunday, matching kDayNames.
    int year = 1900, month = 1, day = 0, weekday = 0;
    int hour = 0, minute = 0, second = 0;
    double subSecond = 0;  // fraction of a second, already rounded
};

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void CivilFromDays(long z, int& y, int& m, int& d) {
    // Fills a Gregorian year, month 1-12 and day 1-31 for any day count, negative counts included.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Days from 1970-01-01 to the serial day 0 of each date system.
constexpr long kEpoch1900 = -25569;  // 1899-12-30
constexpr long kEpoch1904 = -24107;  // 1904-01-01

std::optional<DateParts> SplitSerial(double serial, bool date1904, int subSecondDigits) {
    // Negative serials and serials at or past each system's upper bound give no parts, and
    // FormatNumber then falls back to General.
    if (serial < 0 || serial >= (date1904 ? 2957003.0 : 2958466.0)) return std::nullopt;
    const double unitsPerDay = 86400.0 * std::pow(10.0, subSecondDigits);
    // The serial is rounded once, in units of 10^-subSecondDigits second, before splitting, so a
    // carry runs through seconds, minutes and hours into the day: 0.99999999 with no sub-second
    // digits becomes exactly one day, midnight of the next date.
    const double totalUnits = std::round(serial * unitsPerDay);
    long days = static_cast<long>(std::floor(totalUnits / unitsPerDay));
    double units = totalUnits - static_cast<double>(days) * unitsPerDay;
    const double unitsPerSecond = unitsPerDay / 86400.0;
    const long seconds = static_cast<long>(std::floor(units / unitsPerSecond));
    DateParts p;
    // The leftover fraction of a second, already a whole number of units, such as 0.25 with two
    // digits.
    p.subSecond = (units - static_cast<double>(seconds) * unitsPerSecond) / unitsPerSecond;
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    if (date1904) {
        CivilFromDays(kEpoch1904 + days, p.year, p.month, p.day);
        p.weekday = static_cast<int>((days + 5) % 7);  // 1904-01-01 was a Friday
    } else if (days == 0) {
        // The day before 1900-01-01, shown as 1900-01-00.
        p.year = 1900;
        p.month = 1;
        p.day = 0;
        p.weekday = 6;
    } else if (days == 60) {
        // 1900-02-29 never existed but is counted, as in the spreadsheet that set the rule.
        p.year = 1900;
        p.month = 2;
        p.day = 29;
        p.weekday = 3;
    } else {
        // Serials below the counted 1900-02-29 run one day behind the calendar, so one day is
        // added there: serial 1 maps to 1900-01-01 and serial 61 to 1900-03-01.
        CivilFromDays(kEpoch1900 + days + (days < 60 ? 1 : 0), p.year, p.month, p.day);
        p.weekday = static_cast<int>((days + 6) % 7);  // serial 1 (1900-01-01) counts as a Sunday
    }
    return p;
}

// Every token renders from the same rounded serial, so clock fields and elapsed totals agree.
// Returns nothing when SplitSerial rejects the serial.
std::optional<std::string> RenderDate(const Section& section, double serial, bool date1904) {
    int subDigits = 0;
    for (const Token& t : section.tokens) {
        // The finest sub-second token, capped at three digits, sets the rounding unit for all
        // fields.
        if (t.kind == Kind::SubSecond) subDigits = std::max(subDigits, std::min(t.n, 3));
    }
    const auto parts = SplitSerial(serial, date1904, subDigits);
    if (!parts) return std::nullopt;
    const DateParts& p = *parts;
    const double unitsPerDay = 86400.0 * std::pow(10.0, subDigits);
    // The rounded serial in seconds, using the same rounding as SplitSerial.
    const double totalSeconds = std::round(serial * unitsPerDay) / unitsPerDay * 86400.0;
    std::string out;
    for (const Token& t : section.tokens) {
        switch (t.kind) {
            case Kind::Literal:
                out += t.text;
                break;
            case Kind::Year:
                // One or two y's show the year modulo 100 in two digits; three or more show the
                // full year.
                out += t.n <= 2 ? TwoDigits(p.year % 100) : std::to_string(p.year);
                break;
            case Kind::Month:
                // By run length: m and mm are numbers, mmm the short name, mmmmm the first letter,
                // and mmmm or six and more the full name.
                if (t.n == 1) {
                    out += std::to_string(p.month);
                } else if (t.n == 2) {
                    out += TwoDigits(p.month);
                } else if (t.n == 3) {
                    out += kMonthNames[static_cast<size_t>(p.month - 1)].substr(0, 3);
                } else if (t.n == 5) {
                    out += kMonthNames[static_cast<size_t>(p.month - 1)].substr(0, 1);
                } else {
                    out += kMonthNames[static_cast<size_t>(p.month - 1)];
                }
                break;
            case Kind::Day:
                // d and dd give the day of the month; ddd and longer give the weekday name.
                if (t.n == 1) {
                    out += std::to_string(p.day);
                } else if (t.n == 2) {
                    out += TwoDigits(p.day);
                } else if (t.n == 3) {
                    out += kDayNames[static_cast<size_t>(p.weekday)].substr(0, 3);
                } else {
                    out += kDayNames[static_cast<size_t>(p.weekday)];
                }
                break;
            case Kind::Hour: {
                int h = p.hour;
                // On a 12-hour clock, hours 0 and 12 both show 12 and hour 13 shows 1.
                if (section.hasAmPm) h = h % 12 == 0 ? 12 : h % 12;
                out += t.n >= 2 ? TwoDigits(h) : std::to_string(h);
                break;
            }
            case Kind::Minute:
                out += t.n >= 2 ? TwoDigits(p.minute) : std::to_string(p.minute);
                break;
            case Kind::Second:
                out += t.n >= 2 ? TwoDigits(p.second) : std::to_string(p.second);
                break;
            case Kind::Elapsed: {
                // Elapsed units count the whole duration without wrapping: serial 1.5 under [h]
                // gives 36. The 1e-9 keeps a division that lands just below a whole number from
                // losing a unit, and the run length sets the minimum digit count.
                const double divisor = t.text == "h" ? 3600.0 : t.text == "m" ? 60.0 : 1.0;
                const auto value =
                    static_cast<long long>(std::floor(totalSeconds / divisor + 1e-9));
                std::string digits = std::to_string(value);
                if (digits.size() < static_cast<size_t>(t.n))
                    digits.insert(0, static_cast<size_t>(t.n) - digits.size(), '0');
                out += digits;
                break;
            }
            case Kind::SubSecond: {
                const int n = std::min(t.n, 3);
                const long scale = n == 1 ? 10 : n == 2 ? 100 : 1000;
                // A token shorter than the rounding unit can round up to the full scale, which the
                // cap holds at 9, 99 or 999.
                const long units =
                    std::min(scale - 1, std::lround(p.subSecond * static_cast<double>(scale)));
                std::string digits = std::to_string(units);
                out += "." + std::string(static_cast<size_t>(n) - digits.size(), '0') + digits;
                break;
            }
            case Kind::AmPm: {
                const bool pm = p.hour >= 12;
                if (t.text.size() == 5) {
                    out += pm ? "PM" : "AM";
                } else {
                    // a/p prints the letter written at position 0 or 2 of the code, keeping its
                    // case.
                    const char letter = pm ? t.text[2] : t.text[0];
                    out += letter;
                }
                break;
            }
            case Kind::General:
                // General in a date section shows the serial number itself.
                out += General(serial);
                break;
            case Kind::Text:
            case Kind::Digit:
            case Kind::Point:
            case Kind::Exponent:
            case Kind::Slash:
                break;
        }
    }
    return out;
}

// System long-date and time locales stand for these formats.
std::string_view SystemFormat(std::string_view code) {
    // A section containing one of these tags, in either spelling checked here, is replaced as a
    // whole by the fixed format; any other code passes through unchanged.
    if (code.find("[$-F800]") != std::string_view::npos ||
        code.find("[$-f800]") != std::string_view::npos) {
        return "dddd, mmmm d, yyyy";
    }
    if (code.find("[$-F400]") != std::string_view::npos ||
        code.find("[$-f400]") != std::string_view::npos) {
        return "h:mm:ss AM/PM";
    }
    return code;
}

// True when any token renders the value, such as digits, date parts or General; literal text and @
// do not count.
bool HasNumberPart(const Section& s) {
    return std::any_of(s.tokens.begin(), s.tokens.end(), [](const Token& t) {
        return t.kind != Kind::Literal && t.kind != Kind::Text;
    });
}

// True when the section has an @ placeholder.
bool IsTextSection(const Section& s) {
    return std::any_of(s.tokens.begin(), s.tokens.end(),
                       [](const Token& t) { return t.kind == Kind::Text; });
}

}  // namespace

std::string_view BuiltinNumberFormat(int id) {
    // Ids outside the table give an empty view; ids 23 to 36 map to empty text too, and
    // FormatNumber shows an empty format as General.
    if (id < 0 || static_cast<size_t>(id) >= kBuiltins.size()) return {};
    return kBuiltins[static_cast<size_t>(id)];
}

std::string FormatNumber(double value, std::string_view format, bool date1904) {
    // NaN and infinities show #NUM! whatever the format.
    if (std::isnan(value) || std::isinf(value)) return "#NUM!";
    // An empty format or the bare word General, in any case, skips parsing.
    if (format.empty() || (format.size() == 7 && StartsWithNoCase(format, 0, "general"))) {
        return General(value);
    }
    std::vector<Section> sections;
    // System long-date and time tags are replaced section by section, before parsing.
    for (std::string_view code : SplitSections(format))
        sections.push_back(ParseSection(SystemFormat(code)));
    // A text section never formats a number.
    while (sections.size() > 1 && IsTextSection(sections.back()) &&
           !HasNumberPart(sections.back())) {
        sections.pop_back();
    }
    // At most three sections serve numbers; a fourth is read only by FormatText.
    if (sections.size() > 3) sections.resize(3);

    const Section* chosen = &sections[0];
    bool sign = value < 0;
    const bool conditional = std::any_of(sections.begin(), sections.end(),
                                         [](const Section& s) { return s.condition.has_value(); });
    // With conditions the minus sign is kept and printed before the chosen section's text; if no
    // section matches, the first one is used.
    if (conditional) {
        // The first section whose condition holds; a section without one takes the rest.
        for (const Section& s : sections) {
            if (!s.condition || s.condition->Holds(value)) {
                chosen = &s;
                break;
            }
        }
    } else if (sections.size() >= 3 && value == 0) {
        // Example "0;(0);\"-\"": zero picks the third section and shows "-"; -5 picks the second
        // and shows "(5)" with no minus sign, because the section supplies its own marks.
        chosen = &sections[2];
        sign = false;
    } else if (sections.size() >= 2 && value < 0) {
        chosen = &sections[1];
        sign = false;
    }
    // The number renderers get the magnitude; only RenderDate receives the signed value, and a
    // negative serial falls back to General.
    const double magnitude = std::fabs(value);
    if (!HasNumberPart(*chosen)) {
        // A section holding only @ and literals shows the number as General.
        if (IsTextSection(*chosen)) return General(value);
        // A literal-only section: the text alone (e.g. "-" for zero).
        std::string out;
        for (const Token& t : chosen->tokens) out += t.text;
        // A section without placeholders shows its text alone, prefixed with "-" only when the
        // first section serves a negative value.
        return sign ? "-" + out : out;
    }
    if (chosen->isDate) {
        if (auto text = RenderDate(*chosen, value, date1904)) return *text;
        return General(value);
    }
    return RenderNumber(*chosen, magnitude, sign);
}

std::string FormatText(std::string_view text, std::string_view format) {
    // Uses the fourth section when there are four or more, otherwise the first section containing
    // @; with none, the text comes back unchanged, so "0.00" leaves text as it is. Only @, General
    // and literal tokens produce output: "0;-0;0;[Red]\"<\"@\">\"" shows abc as "<abc>".
    const std::vector<std::string_view> codes = SplitSections(format);
    std::optional<Section> section;
    if (codes.size() >= 4) {
        section = ParseSection(codes[3]);
    } else {
        for (std::string_view code : codes) {
            Section s = ParseSection(code);
            if (IsTextSection(s)) {
                section = std::move(s);
                break;
            }
        }
    }
    if (!section) return std::string(text);
    std::string out;
    for (const Token& t : section->tokens) {
        // "General" in the text section shows the text itself, as "@" does.
        if (t.kind == Kind::Text || t.kind == Kind::General) {
            out += text;
        } else if (t.kind == Kind::Literal) {
            out += t.text;
        }
    }
    return out;
}

std::string ShownText(std::string text, std::string_view format) {
    // Only the exact, case-sensitive word General returns the text without parsing; every other
    // format goes through FormatText.
    return format == "General" ? std::move(text) : FormatText(text, format);
}

}  // namespace wb
