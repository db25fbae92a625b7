// The language choice: captions from the translation table, the preview reset, the count box.
#include "form/Unit1.h"

namespace {

// The translation keys in the order they are applied, each with how its text reaches the
// window. Keys are matched exactly; the table row's language cell is given whole.
struct CaptionTarget {
    const char* key;
    std::function<void(TForm1&, std::string)> apply;
};

template <class Control>
CaptionTarget Caption(const char* key, Control TForm1::*control) {
    return {key,
            [control](TForm1& f, std::string text) { (f.*control).SetCaption(std::move(text)); }};
}

CaptionTarget LabelCaption(const char* key, TAdvEdit TForm1::*edit) {
    return {key,
            [edit](TForm1& f, std::string text) { (f.*edit).SetLabelCaption(std::move(text)); }};
}

const std::vector<CaptionTarget>& KeyTable() {
    static const std::vector<CaptionTarget> table = {
        Caption("Label6.Caption", &TForm1::Label6),
        Caption("Label2.Caption", &TForm1::Label2),
        LabelCaption("Client_IP.LabelCaption", &TForm1::Client_IP),
        LabelCaption("Prefix_edit.LabelCaption", &TForm1::Prefix_edit),
        LabelCaption("extention_edit.LabelCaption", &TForm1::extention_edit),
        LabelCaption("Wait_at_first_start.LabelCaption", &TForm1::Wait_at_first_start),
        LabelCaption("Bag_Start.LabelCaption", &TForm1::Bag_Start),
        LabelCaption("BagLength.LabelCaption", &TForm1::BagLenght),
        LabelCaption("Cycle.LabelCaption", &TForm1::Cycle),
        LabelCaption("Timeout.LabelCaption", &TForm1::Timeout),
        LabelCaption("ByDay.LabelCaption", &TForm1::ByDay),
        LabelCaption("Sort_Letter.LabelCaption", &TForm1::Sort_Letter),
        LabelCaption("ImageDest.LabelCaption", &TForm1::ImageDest),
        LabelCaption("AdvEdit5.LabelCaption", &TForm1::AdvEdit5),
        LabelCaption("Dest_Ostrevan.LabelCaption", &TForm1::Dest_Ostrevan),
        LabelCaption("QCDest.LabelCaption", &TForm1::QCDest),
        LabelCaption("QCReportDest.LabelCaption", &TForm1::QCReportDest),
        Caption("Label1.Caption", &TForm1::Label1),
        LabelCaption("ResizeFactor_Edit.LabelCaption", &TForm1::ResizeFactor_Edit),
        LabelCaption("InfoToLISPrefix_Edit.LabelCaption", &TForm1::InfoToLISPrefix_Edit),
        LabelCaption("ResizedImageDest_Edit.LabelCaption", &TForm1::ResizedImageDest_Edit),
        LabelCaption("InfoToLis_Edit.LabelCaption", &TForm1::InfoToLis_Edit),
        Caption("Label5.Caption", &TForm1::Label5),
        Caption("Button5.Caption", &TForm1::Button5),
        Caption("Button4.Caption", &TForm1::Button4),
        Caption("Button3.Caption", &TForm1::Button3),
        {"com_grid",
         [](TForm1& f, std::string text) { f.Com_Grid.SetCells(1, 0, std::move(text)); }},
    };
    return table;
}

}  // namespace

void TForm1::RG_langueClick(TObject* /*Sender*/) {
    Memo2.Clear();
    Memo2.SetFontSize(8);
    Memo2.Clear();
    Memo2.Lines.Append("[Main]");

    const int languageColumn = RG_langue.ItemIndex() + 1;
    const int rows = AdvStringGrid1.RowCount();
    for (int r = 1; r < rows; ++r) {
        // A row can match at most one key; read its key cell once.
        const std::string key = AdvStringGrid1.Cells(0, r);
        for (const CaptionTarget& target : KeyTable()) {
            if (key != target.key) continue;
            const bool inTable = languageColumn < AdvStringGrid1.ColCount();
            target.apply(*this, inTable ? AdvStringGrid1.Cells(languageColumn, r) : std::string());
            break;
        }
    }

    AdvComboBox1.SetVisible(true);
    AdvComboBox1.SetLabelCaption("How many Davavi instruments?");
}
