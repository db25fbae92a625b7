#pragma once
// Renders a cell's number through its number format, as a spreadsheet shows it.
#include <string>
#include <string_view>

namespace wb {

// The format string of a built-in number format id (0 = "General"); empty when unknown.
std::string_view BuiltinNumberFormat(int id);

// Text of `value` under `format` (Excel format-code syntax: sections, literals, 0 # ?,
// thousands, percent, scientific, fractions, dates and times, [colour]/[locale] tags).
// `date1904` selects the 1904 date system. Never throws on a malformed format: falls back
// to General.
std::string FormatNumber(double value, std::string_view format, bool date1904 = false);

// The text a text cell shows under `format` (the text section "@" may add literals).
std::string FormatText(std::string_view text, std::string_view format);

// The same for a text that can be moved: under General, the usual format, which has no text
// section, the text is given back as it is without parsing the format.
std::string ShownText(std::string text, std::string_view format);

}  // namespace wb
