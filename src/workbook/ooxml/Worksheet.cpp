#include "workbook/ooxml/Worksheet.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "rtl/Exceptions.h"
#include "workbook/NumberFormat.h"
#include "workbook/SheetText.h"
#include "workbook/ooxml/Formula.h"
#include "workbook/ooxml/SharedStrings.h"
#include "workbook/ooxml/Xml.h"

namespace wb::ooxml {

namespace {

template <typename T>
std::optional<T> ParseNumber(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    T value{};
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

long DaysFromCivil(long y, long m, long d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

[[noreturn]] void Damaged(const std::string& what) {
    throw rtl::EWorkbookDamaged(what);
}

// A value from the file for a message, cut short: the file decides its length.
std::string Quoted(std::string_view value) {
    constexpr size_t kMax = 40;
    return "\"" + std::string(value.substr(0, kMax)) + (value.size() > kMax ? "...\"" : "\"");
}

struct SharedMaster {
    std::string formula;
    CellRef at;
};

struct PendingShared {
    size_t cell;  // index into sheet.cells
    std::string si;
    CellRef at;
    bool hasValue;  // without a master, the cell keeps its value or, lacking one, is dropped
};

// Only a format with a text section changes a text; General, the usual one, never does.
std::string ShownText(std::string text, std::string_view format) {
    return format == "General" ? text : FormatText(text, format);
}

std::string CellValueText(pugi::xml_node c, std::string_view type, std::string_view format,
                          const SheetContext& context) {
    const pugi::xml_node v = Child(c, "v");
    const char* raw = v.text().get();
    if (type == "inlineStr" || (!v && Child(c, "is"))) {
        return ShownText(StringItemText(Child(c, "is")), format);
    }
    if (type == "s") {
        const auto index = ParseNumber<size_t>(raw);
        if (!index || *index >= context.sharedStrings.size()) {
            Damaged("A cell refers to shared string " + Quoted(raw) + ", which does not exist.");
        }
        return ShownText(context.sharedStrings[*index], format);
    }
    if (type == "str") return ShownText(DecodeEscapes(raw), format);
    if (type == "b") return ParseNumber<double>(raw).value_or(0) != 0 ? "TRUE" : "FALSE";
    if (type == "e") return raw;
    if (type == "d") {
        if (const auto serial = IsoDateSerial(raw, context.date1904)) {
            // A date stored as text shows as a date even under General.
            const std::string_view dateFormat =
                format == "General" ? BuiltinNumberFormat(22) : format;
            return FormatNumber(*serial, dateFormat, context.date1904);
        }
        return raw;
    }
    const auto number = ParseNumber<double>(raw);
    if (!number) return raw;
    return FormatNumber(*number, format, context.date1904);
}

}  // namespace

std::optional<double> IsoDateSerial(std::string_view text, bool date1904) {
    int y = 1899, mo = 12, d = 30;
    double seconds = 0;
    size_t i = 0;
    auto digits = [&](size_t n) -> std::optional<int> {
        if (text.size() - i < n) return std::nullopt;
        const auto value = ParseNumber<int>(text.substr(i, n));
        if (!value) return std::nullopt;
        i += n;
        return value;
    };
    bool hasDate = false;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        const auto yy = digits(4);
        ++i;
        const auto mm = digits(2);
        ++i;
        const auto dd = digits(2);
        if (!yy || !mm || !dd || *mm < 1 || *mm > 12 || *dd < 1 || *dd > 31) return std::nullopt;
        y = *yy;
        mo = *mm;
        d = *dd;
        hasDate = true;
    }
    if (i < text.size() && text[i] == 'T') ++i;
    if (i < text.size() && text.size() - i >= 5 && text[i + 2] == ':') {
        const auto hh = digits(2);
        ++i;
        const auto mi = digits(2);
        if (!hh || !mi) return std::nullopt;
        seconds = *hh * 3600.0 + *mi * 60.0;
        if (i < text.size() && text[i] == ':') {
            ++i;
            size_t end = i;
            while (end < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
                ++end;
            const auto ss = ParseNumber<double>(text.substr(i, end - i));
            if (!ss) return std::nullopt;
            seconds += *ss;
            i = end;
        }
    } else if (!hasDate) {
        return std::nullopt;
    }
    long days = 0;
    if (hasDate) {
        const long epoch = date1904 ? DaysFromCivil(1904, 1, 1) : DaysFromCivil(1899, 12, 30);
        days = DaysFromCivil(y, mo, d) - epoch;
        if (!date1904 && days < 61)
            --days;  // the serials before 1900-03-01 count the phantom 1900-02-29
        if (days < 0) return std::nullopt;
    }
    return static_cast<double>(days) + seconds / 86400.0;
}

void ReadWorksheet(const pugi::xml_document& doc, const std::vector<Relationship>& sheetRels,
                   const SheetContext& context, Sheet& sheet) {
    const pugi::xml_node root = doc.document_element();
    std::map<std::string, SharedMaster> masters;
    std::vector<PendingShared> pending;
    TextBudget budget;

    int64_t lastRowSeen = -1;
    for (pugi::xml_node row : Child(root, "sheetData").children()) {
        if (!IsNamed(row, "row")) continue;
        int64_t rowIndex = lastRowSeen + 1;
        if (pugi::xml_attribute r = Attr(row, "r")) {
            const auto n = ParseNumber<int64_t>(r.value());
            if (!n || *n < 1 || *n > kMaxRows)
                Damaged("A row number " + Quoted(r.value()) + " is out of range.");
            rowIndex = *n - 1;
        }
        if (rowIndex >= kMaxRows) Damaged("The sheet has more rows than allowed.");
        lastRowSeen = rowIndex;
        int64_t lastColSeen = -1;
        for (pugi::xml_node c : row.children()) {
            if (!IsNamed(c, "c")) continue;
            CellRef at{static_cast<uint32_t>(rowIndex), static_cast<uint32_t>(lastColSeen + 1)};
            if (pugi::xml_attribute r = Attr(c, "r")) {
                const auto parsed = ParseCellRef(r.value());
                if (!parsed) Damaged("A cell reference " + Quoted(r.value()) + " is not valid.");
                at = *parsed;
            } else if (lastColSeen + 1 >= kMaxCols) {
                Damaged("A row has more cells than allowed.");
            }
            lastColSeen = at.col;

            const std::string_view type = Attr(c, "t").value();
            const std::string_view format =
                context.styles.FormatOf(ParseNumber<size_t>(Attr(c, "s").value()).value_or(0));
            const pugi::xml_node f = Child(c, "f");
            const std::string_view fType = Attr(f, "t").value();
            // An empty <v/> holds nothing, except for a formula's text result.
            const pugi::xml_node v = Child(c, "v");
            const bool hasValue =
                Child(c, "is") || (v && (*v.text().get() != '\0' || type == "str"));
            std::optional<std::string> text;
            if (f && fType == "shared") {
                const std::string si = Attr(f, "si").value();
                const std::string_view formula = f.text().get();
                if (!formula.empty()) {
                    masters[si] = {std::string(formula), at};
                    text = DisplayFormula(formula);
                } else {
                    pending.push_back({sheet.cells.size(), si, at, hasValue});
                    text = std::string();  // the master's formula, moved, once all are read
                }
            } else if (f && fType != "dataTable" && *f.text().get() != '\0') {
                text = DisplayFormula(f.text().get());
            }
            if ((!text || text->empty()) && hasValue)
                text = CellValueText(c, type, format, context);
            if (!text) continue;
            budget.Spend(text->size());
            sheet.cells.push_back({at.row, at.col, std::move(*text)});
        }
    }
    // Shared formulas: each dependent takes its master's formula moved by the distance.
    std::vector<bool> drop(sheet.cells.size(), false);
    for (const PendingShared& p : pending) {
        const auto master = masters.find(p.si);
        if (master == masters.end()) {
            drop[p.cell] = !p.hasValue;
            continue;
        }
        const int64_t dr = static_cast<int64_t>(p.at.row) - master->second.at.row;
        const int64_t dc = static_cast<int64_t>(p.at.col) - master->second.at.col;
        std::string formula = DisplayFormula(ShiftFormula(master->second.formula, dr, dc));
        budget.Spend(formula.size());
        sheet.cells[p.cell].text = std::move(formula);
    }
    if (std::find(drop.begin(), drop.end(), true) != drop.end()) {
        size_t kept = 0;
        for (size_t i = 0; i < sheet.cells.size(); ++i) {
            if (!drop[i]) sheet.cells[kept++] = std::move(sheet.cells[i]);
        }
        sheet.cells.resize(kept);
    }

    const auto byPosition = [](const CellText& a, const CellText& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    if (!std::is_sorted(sheet.cells.begin(), sheet.cells.end(), byPosition)) {
        std::stable_sort(sheet.cells.begin(), sheet.cells.end(), byPosition);
    }
    for (const CellText& cell : sheet.cells) {
        sheet.lastRow = std::max(sheet.lastRow, cell.row + 1);
        sheet.lastCol = std::max(sheet.lastCol, cell.col + 1);
    }

    for (pugi::xml_node link : Child(root, "hyperlinks").children()) {
        if (!IsNamed(link, "hyperlink")) continue;
        const std::string_view ref = Attr(link, "ref").value();
        const size_t colon = ref.find(':');
        const auto first = ParseCellRef(ref.substr(0, colon));
        const auto last =
            colon == std::string_view::npos ? first : ParseCellRef(ref.substr(colon + 1));
        if (!first || !last) continue;
        std::string target;
        if (const std::string_view id = Attr(link, "id").value(); !id.empty()) {
            for (const Relationship& rel : sheetRels) {
                if (rel.id == id) target = rel.target;
            }
        }
        if (const std::string_view location = Attr(link, "location").value(); !location.empty()) {
            target += (target.empty() ? "" : "#") + std::string(location);
        }
        sheet.hyperlinks.push_back(
            {std::min(first->row, last->row), std::min(first->col, last->col),
             std::max(first->row, last->row), std::max(first->col, last->col), std::move(target)});
    }
}

}  // namespace wb::ooxml
