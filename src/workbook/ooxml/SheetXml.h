#pragma once
// What a worksheet part says, element by element, in the form both of its parsers deliver: the
// streamed one for the part as it inflates and pugixml's tree for a part that stream refuses.
// Each holds the first child or attribute of a name, as the tree's lookups find them.
#include <string>

namespace wb::ooxml {

struct CellXml {
    bool hasR = false;
    std::string r, t, s;  // attributes; empty when absent
    bool hasV = false;
    std::string v;  // the first text of <v>
    bool hasIs = false;
    std::string is;  // the text of <is>, escapes decoded
    bool hasF = false;
    std::string f, fT, fSi;  // the first text of <f>, its t and si attributes

    void Clear() {
        hasR = hasV = hasIs = hasF = false;
        for (std::string* text : {&r, &t, &s, &v, &is, &f, &fT, &fSi}) text->clear();
    }
};

struct HyperlinkXml {
    std::string ref, id, location;
};

// Receives the rows of the first <sheetData> and the links of the first <hyperlinks>.
class SheetXmlSink {
public:
    virtual ~SheetXmlSink() = default;
    virtual void Row(const std::string* r) = 0;  // null when the row has no r attribute
    virtual void Cell(const CellXml& cell) = 0;
    virtual void Link(HyperlinkXml link) = 0;
};

}  // namespace wb::ooxml
