#include "workbook/ooxml/Worksheet.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <memory>
#include <optional>

#include "rtl/Exceptions.h"
#include "workbook/NumberFormat.h"
#include "workbook/SheetText.h"
#include "workbook/ooxml/Formula.h"
#include "workbook/ooxml/SharedStrings.h"
#include "workbook/ooxml/SheetStream.h"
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
    return std::string("\"")
        .append(value.substr(0, kMax))
        .append(value.size() > kMax ? "...\"" : "\"");
}

struct SharedMaster {
    std::string formula;
    CellRef at;
};

struct PendingShared {
    size_t cell;  // index into the cells
    std::string si;
    CellRef at;
    bool hasValue;  // without a master, the cell keeps its value or, lacking one, is dropped
};

std::string CellValueText(const CellXml& c, std::string_view format, const SheetContext& context) {
    const std::string_view type = c.t;
    const std::string& raw = c.v;
    if (type == "inlineStr" || (!c.hasV && c.hasIs)) return ShownText(c.is, format);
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

// The sheet built from its rows, cells and links as a parser delivers them. The first damage
// found in them is kept for Finish: the part as a whole must first prove to be XML, and its
// relationships readable, as when the whole tree was parsed before any cell was looked at.
class SheetBuilder : public SheetXmlSink {
public:
    explicit SheetBuilder(const SheetContext& context) : context_(context) {}

    void Row(const std::string* r) override {
        Guarded([&] {
            int64_t rowIndex = lastRowSeen_ + 1;
            if (r) {
                const auto n = ParseNumber<int64_t>(*r);
                if (!n || *n < 1 || *n > kMaxRows)
                    Damaged("A row number " + Quoted(*r) + " is out of range.");
                rowIndex = *n - 1;
            }
            if (rowIndex >= kMaxRows) Damaged("The sheet has more rows than allowed.");
            lastRowSeen_ = rowIndex;
            lastColSeen_ = -1;
        });
    }

    void Cell(const CellXml& c) override {
        Guarded([&] {
            CellRef at{static_cast<uint32_t>(lastRowSeen_),
                       static_cast<uint32_t>(lastColSeen_ + 1)};
            if (c.hasR) {
                const auto parsed = ParseCellRef(c.r);
                if (!parsed) Damaged("A cell reference " + Quoted(c.r) + " is not valid.");
                at = *parsed;
            } else if (lastColSeen_ + 1 >= kMaxCols) {
                Damaged("A row has more cells than allowed.");
            }
            lastColSeen_ = at.col;

            const std::string_view format =
                context_.styles.FormatOf(ParseNumber<size_t>(c.s).value_or(0));
            // An empty <v/> holds nothing, except for a formula's text result.
            const bool hasValue = c.hasIs || (c.hasV && (!c.v.empty() || c.t == "str"));
            std::optional<std::string> text;
            if (c.hasF && c.fT == "shared") {
                if (!c.f.empty()) {
                    masters_[c.fSi] = {c.f, at};
                    text = DisplayFormula(c.f);
                } else {
                    pending_.push_back({cells_.size(), c.fSi, at, hasValue});
                    text = std::string();  // the master's formula, moved, once all are read
                }
            } else if (c.hasF && c.fT != "dataTable" && !c.f.empty()) {
                text = DisplayFormula(c.f);
            }
            if ((!text || text->empty()) && hasValue) text = CellValueText(c, format, context_);
            if (!text) return;
            budget_.Spend(text->size());
            cells_.push_back({at.row, at.col, std::move(*text)});
        });
    }

    void Link(HyperlinkXml link) override { links_.push_back(std::move(link)); }

    void Finish(const std::vector<Relationship>& sheetRels, Sheet& sheet) {
        if (failure_) std::rethrow_exception(failure_);
        // Shared formulas: each dependent takes its master's formula moved by the distance.
        std::vector<bool> drop(cells_.size(), false);
        for (const PendingShared& p : pending_) {
            const auto master = masters_.find(p.si);
            if (master == masters_.end()) {
                drop[p.cell] = !p.hasValue;
                continue;
            }
            const int64_t dr = static_cast<int64_t>(p.at.row) - master->second.at.row;
            const int64_t dc = static_cast<int64_t>(p.at.col) - master->second.at.col;
            std::string formula = DisplayFormula(ShiftFormula(master->second.formula, dr, dc));
            budget_.Spend(formula.size());
            cells_[p.cell].text = std::move(formula);
        }
        if (std::find(drop.begin(), drop.end(), true) != drop.end()) {
            size_t kept = 0;
            for (size_t i = 0; i < cells_.size(); ++i) {
                if (!drop[i]) cells_[kept++] = std::move(cells_[i]);
            }
            cells_.resize(kept);
        }

        SortCells(cells_);
        for (const CellText& cell : cells_) {
            sheet.lastRow = std::max(sheet.lastRow, cell.row + 1);
            sheet.lastCol = std::max(sheet.lastCol, cell.col + 1);
        }
        sheet.cells = std::move(cells_);

        for (const HyperlinkXml& link : links_) {
            const std::string_view ref = link.ref;
            const size_t colon = ref.find(':');
            const auto first = ParseCellRef(ref.substr(0, colon));
            const auto last =
                colon == std::string_view::npos ? first : ParseCellRef(ref.substr(colon + 1));
            if (!first || !last) continue;
            std::string target;
            if (!link.id.empty()) {
                for (const Relationship& rel : sheetRels) {
                    if (rel.id == link.id) target = rel.target;
                }
            }
            if (!link.location.empty()) {
                target += (target.empty() ? "" : "#") + link.location;
            }
            sheet.hyperlinks.push_back({std::min(first->row, last->row),
                                        std::min(first->col, last->col),
                                        std::max(first->row, last->row),
                                        std::max(first->col, last->col), std::move(target)});
        }
    }

private:
    template <typename Step>
    void Guarded(Step step) {
        if (failure_) return;
        try {
            step();
        } catch (const rtl::EWorkbookDamaged&) {
            failure_ = std::current_exception();
        }
    }

    const SheetContext& context_;
    std::vector<CellText> cells_;
    std::map<std::string, SharedMaster> masters_;
    std::vector<PendingShared> pending_;
    std::vector<HyperlinkXml> links_;
    TextBudget budget_;
    int64_t lastRowSeen_ = -1;
    int64_t lastColSeen_ = -1;
    std::exception_ptr failure_;
};

// The same events from pugixml's tree of a part read whole.
void WalkTree(const pugi::xml_document& doc, SheetXmlSink& sink) {
    const pugi::xml_node root = doc.document_element();
    CellXml cell;
    for (pugi::xml_node row : Child(root, "sheetData").children()) {
        if (!IsNamed(row, "row")) continue;
        if (pugi::xml_attribute r = Attr(row, "r")) {
            const std::string value = r.value();
            sink.Row(&value);
        } else {
            sink.Row(nullptr);
        }
        for (pugi::xml_node c : row.children()) {
            if (!IsNamed(c, "c")) continue;
            cell.Clear();
            if (pugi::xml_attribute r = Attr(c, "r")) {
                cell.hasR = true;
                cell.r = r.value();
            }
            cell.t = Attr(c, "t").value();
            cell.s = Attr(c, "s").value();
            if (const pugi::xml_node v = Child(c, "v")) {
                cell.hasV = true;
                cell.v = v.text().get();
            }
            if (const pugi::xml_node is = Child(c, "is")) {
                cell.hasIs = true;
                cell.is = StringItemText(is);
            }
            if (const pugi::xml_node f = Child(c, "f")) {
                cell.hasF = true;
                cell.f = f.text().get();
                cell.fT = Attr(f, "t").value();
                cell.fSi = Attr(f, "si").value();
            }
            sink.Cell(cell);
        }
    }
    for (pugi::xml_node link : Child(root, "hyperlinks").children()) {
        if (!IsNamed(link, "hyperlink")) continue;
        sink.Link(
            {Attr(link, "ref").value(), Attr(link, "id").value(), Attr(link, "location").value()});
    }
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

void ReadWorksheet(const ZipPackage& zip, const std::string& partName, const SheetContext& context,
                   Sheet& sheet) {
    auto builder = std::make_unique<SheetBuilder>(context);
    auto part = zip.OpenPart(partName);
    if (!part) {
        throw rtl::EWorkbookDamaged("The package part \"" + partName + "\" is missing.");
    }
    if (!StreamSheetXml(*part, *builder)) {
        // What the stream does not take as plain well-formed XML is read as before, whole and
        // by pugixml, whose answer it then is.
        builder = std::make_unique<SheetBuilder>(context);
        pugi::xml_document doc;
        LoadPart(zip, partName, doc);
        WalkTree(doc, *builder);
    }
    builder->Finish(ReadRelationships(zip, partName), sheet);
}

}  // namespace wb::ooxml
