#include "workbook/ooxml/SheetStream.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "rtl/Exceptions.h"
#include "workbook/ooxml/Xml.h"

namespace wb::ooxml {

namespace {

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The first text child of one element, as pugixml's text() finds it: comments and processing
// instructions make no node, and a run of blanks makes one only when it is the element's
// whole content (parse_ws_pcdata_single).
class FirstText {
public:
    void Start(std::string* out) {
        out_ = out;
        got_ = kept_ = inRun_ = false;
        run_.clear();
    }
    bool Active() const { return out_ != nullptr; }
    void Characters(std::string_view text) {
        if (!inRun_) run_.clear();
        inRun_ = true;
        run_ += text;
    }
    // Anything but the element's end tag follows the run: a child element, a comment, a
    // processing instruction.
    void Interrupt(bool childNode) {
        if (inRun_ && !IsBlank(run_)) Keep();
        inRun_ = false;
        if (childNode) kept_ = true;
    }
    void End() {
        if (inRun_ && (!IsBlank(run_) || !kept_)) Keep();
        inRun_ = false;
        out_ = nullptr;
    }

private:
    void Keep() {
        if (!got_) *out_ += run_;
        got_ = kept_ = true;
    }

    std::string* out_ = nullptr;
    std::string run_;
    bool got_ = false, kept_ = false, inRun_ = false;
};

// The element levels of a worksheet part, counted from its root at 0.
constexpr int kSheetDataLevel = 1, kRowLevel = 2, kCellLevel = 3, kCellChildLevel = 4;

class SheetParser {
public:
    explicit SheetParser(SheetXmlSink& sink) : sink_(sink) {}

    bool Parse(ZipPackage::PartReader& part) {
        std::array<char, 64 * 1024> buffer;
        size_t n = 0;
        try {
            n = part.Read(std::as_writable_bytes(std::span(buffer)));
        } catch (const rtl::EWorkbookDamaged&) {
            return false;
        }
        // UTF-16 and UTF-32 parts, and a part that begins with no character at all, are left
        // to pugixml's own detection.
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(buffer[i]); };
        if (n == 0 || byte(0) == 0 || byte(0) == 0xFE || byte(0) == 0xFF ||
            (n > 1 && byte(1) == 0)) {
            return false;
        }
        xmlInitParser();
        xmlSAXHandler sax{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &SheetParser::OnStart;
        sax.endElementNs = &SheetParser::OnEnd;
        sax.characters = &SheetParser::OnCharacters;
        sax.ignorableWhitespace = &SheetParser::OnCharacters;
        sax.cdataBlock = &SheetParser::OnCdata;
        sax.comment = &SheetParser::OnComment;
        sax.processingInstruction = &SheetParser::OnInstruction;
        sax.internalSubset = &SheetParser::OnDocumentType;
        sax.serror = &SheetParser::OnError;
        std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(
            xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr), &xmlFreeParserCtxt);
        if (!ctxt) return false;
        // Entities are replaced so that attribute values come decoded. No declaration can be
        // read (a document type stops the parse), so only the predefined ones exist.
        xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NOENT | XML_PARSE_NONET);
        ctxt_ = ctxt.get();
        while (!rejected_) {
            const bool last = n == 0;
            if (xmlParseChunk(ctxt_, buffer.data(), static_cast<int>(n), last ? 1 : 0) != 0)
                rejected_ = true;
            if (last || rejected_) break;
            try {
                n = part.Read(std::as_writable_bytes(std::span(buffer)));
            } catch (const rtl::EWorkbookDamaged&) {
                rejected_ = true;
            }
        }
        if (failure_) std::rethrow_exception(failure_);
        return !rejected_ && ctxt_->wellFormed && rootClosed_;
    }

private:
    static SheetParser& Self(void* context) { return *static_cast<SheetParser*>(context); }

    void Reject() {
        rejected_ = true;
        xmlStopParser(ctxt_);
    }

    // Callbacks run inside libxml2's C frames: nothing may be thrown through them.
    template <typename Step>
    static void Guarded(void* context, Step step) {
        SheetParser& self = Self(context);
        if (self.rejected_) return;
        try {
            step(self);
        } catch (...) {
            self.failure_ = std::current_exception();
            self.Reject();
        }
    }

    static void OnStart(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*,
                        int, const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
        Guarded(context, [&](SheetParser& self) {
            self.Start(reinterpret_cast<const char*>(localName), attributeCount, attributes);
        });
    }
    static void OnEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        Guarded(context, [](SheetParser& self) { self.End(); });
    }
    static void OnCharacters(void* context, const xmlChar* text, int length) {
        Guarded(context, [&](SheetParser& self) {
            if (self.text_.Active() && self.open_ == self.textLevel_ + 1) {
                self.text_.Characters(
                    {reinterpret_cast<const char*>(text), static_cast<size_t>(length)});
            }
        });
    }
    // Adjacent CDATA sections arrive as one run of pieces, where pugixml makes a node of each:
    // where text is taken, the part is left to pugixml.
    static void OnCdata(void* context, const xmlChar*, int) {
        Guarded(context, [](SheetParser& self) {
            if (self.text_.Active()) self.Reject();
        });
    }
    static void OnComment(void* context, const xmlChar*) {
        Guarded(context, [](SheetParser& self) { self.Interrupt(); });
    }
    static void OnInstruction(void* context, const xmlChar*, const xmlChar*) {
        Guarded(context, [](SheetParser& self) { self.Interrupt(); });
    }
    static void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        Guarded(context, [](SheetParser& self) { self.Reject(); });
    }
    static void OnError(void* context, xmlErrorPtr) {
        Guarded(context, [](SheetParser& self) { self.Reject(); });
    }

    void Interrupt() {
        if (text_.Active() && open_ == textLevel_ + 1) text_.Interrupt(false);
    }

    // The value of the first attribute of that local name; null when there is none. SAX2 gives
    // five pointers per attribute: local name, prefix, URI, value start, value end.
    static const xmlChar* const* Find(int count, const xmlChar** attributes,
                                      std::string_view name) {
        for (int i = 0; i < count; ++i) {
            const xmlChar* const* a = attributes + 5 * i;
            if (name == reinterpret_cast<const char*>(a[0])) return a;
        }
        return nullptr;
    }
    static bool Take(int count, const xmlChar** attributes, std::string_view name,
                     std::string& out) {
        const xmlChar* const* a = Find(count, attributes, name);
        if (!a) return false;
        out.assign(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
        return true;
    }

    void Start(std::string_view name, int count, const xmlChar** attributes) {
        const int level = open_++;
        if (level == 0 && !encodingChecked_) {
            encodingChecked_ = true;
            // pugixml reads Latin-1 when declared and takes any other encoding as UTF-8.
            for (const xmlChar* declared : {ctxt_->encoding, ctxt_->input->encoding}) {
                if (declared && xmlStrcasecmp(declared, BAD_CAST "UTF-8") != 0 &&
                    xmlStrcasecmp(declared, BAD_CAST "UTF8") != 0) {
                    return Reject();
                }
            }
        }
        if (text_.Active() && level == textLevel_ + 1) text_.Interrupt(true);
        if (level == kSheetDataLevel) {
            inSheetData_ = name == "sheetData" && !sheetDataSeen_;
            sheetDataSeen_ = sheetDataSeen_ || name == "sheetData";
            inHyperlinks_ = name == "hyperlinks" && !hyperlinksSeen_;
            hyperlinksSeen_ = hyperlinksSeen_ || name == "hyperlinks";
        } else if (level == kRowLevel && inSheetData_) {
            inRow_ = name == "row";
            if (inRow_) {
                const bool hasR = Take(count, attributes, "r", scratch_);
                sink_.Row(hasR ? &scratch_ : nullptr);
            }
        } else if (level == kRowLevel && inHyperlinks_ && name == "hyperlink") {
            HyperlinkXml link;
            Take(count, attributes, "ref", link.ref);
            Take(count, attributes, "id", link.id);
            Take(count, attributes, "location", link.location);
            sink_.Link(std::move(link));
        } else if (level == kCellLevel && inSheetData_ && inRow_) {
            inCell_ = name == "c";
            if (inCell_) {
                cell_.Clear();
                cell_.hasR = Take(count, attributes, "r", cell_.r);
                Take(count, attributes, "t", cell_.t);
                Take(count, attributes, "s", cell_.s);
            }
        } else if (level == kCellChildLevel && inCell_) {
            CellChild(name, count, attributes);
        } else if (inIs_ && level == kCellChildLevel + 1) {
            inRun_ = name == "r";
            if (name == "t") Capture(level, &isRaw_);
        } else if (inIs_ && inRun_ && level == kCellChildLevel + 2 && name == "t") {
            Capture(level, &isRaw_);
        }
    }

    void CellChild(std::string_view name, int count, const xmlChar** attributes) {
        if (name == "v" && !cell_.hasV) {
            cell_.hasV = true;
            Capture(kCellChildLevel, &cell_.v);
        } else if (name == "f" && !cell_.hasF) {
            cell_.hasF = true;
            Take(count, attributes, "t", cell_.fT);
            Take(count, attributes, "si", cell_.fSi);
            Capture(kCellChildLevel, &cell_.f);
        } else if (name == "is" && !cell_.hasIs) {
            cell_.hasIs = inIs_ = true;
            isRaw_.clear();
        }
    }

    void Capture(int level, std::string* out) {
        textLevel_ = level;
        text_.Start(out);
    }

    void End() {
        const int level = --open_;
        if (text_.Active() && level == textLevel_) text_.End();
        if (text_.Active() && level == textLevel_ + 1) text_.Interrupt(true);
        if (level == 0) rootClosed_ = true;
        if (level == kSheetDataLevel) inSheetData_ = inHyperlinks_ = false;
        if (level == kRowLevel) inRow_ = false;
        if (level == kCellLevel && inCell_) {
            inCell_ = false;
            sink_.Cell(cell_);
        }
        if (level == kCellChildLevel && inIs_) {
            inIs_ = false;
            cell_.is = DecodeEscapes(isRaw_);
        }
        if (level == kCellChildLevel + 1) inRun_ = false;
    }

    SheetXmlSink& sink_;
    xmlParserCtxtPtr ctxt_ = nullptr;
    bool rejected_ = false, encodingChecked_ = false, rootClosed_ = false;
    std::exception_ptr failure_;
    int open_ = 0;  // elements open
    bool sheetDataSeen_ = false, hyperlinksSeen_ = false;
    bool inSheetData_ = false, inHyperlinks_ = false, inRow_ = false, inCell_ = false;
    bool inIs_ = false, inRun_ = false;
    CellXml cell_;
    std::string isRaw_, scratch_;
    FirstText text_;
    int textLevel_ = 0;  // level of the element whose text is taken
};

}  // namespace

bool StreamSheetXml(ZipPackage::PartReader& part, SheetXmlSink& sink) {
    return SheetParser(sink).Parse(part);
}

}  // namespace wb::ooxml
