// "Validez": the text of "config.ini" for the current settings, written into the preview.
#include "form/Unit1.h"

void TForm1::Button1Click(TObject* /*Sender*/) {
    Memo2.Clear();
    Memo2.SetFontSize(8);
    Memo2.Lines.Append("[Main]");
}

void TForm1::Button2Click(TObject* /*Sender*/) {
    const int index = RG_langue.ItemIndex();
    if (index == 0) Memo2.Lines.Append("Language=uk");
    if (index == 1) Memo2.Lines.Append("Language=fr");
    if (index == 2) Memo2.Lines.Append("Language=nl");
}

void TForm1::Button3Click(TObject* /*Sender*/) {
    auto line = [this](const char* key, const std::string& value) {
        Memo2.Lines.Append(key + value);
    };
    Button1.Click();
    Memo2.SetHeight(745);
    if (RadioGroup1.ItemIndex() == 1) line("User_IP=", Client_IP.Text());
    line("Prefix=", Prefix_edit.Text());
    line("Extension=", extention_edit.Text());
    line("Starting_delay=", Wait_at_first_start.Text());
    line("BagStart=", Bag_Start.Text());
    line("BagLenght=", BagLenght.Text());
    line("Cycle=", Cycle.Text());
    line("Timeout=", Timeout.Text());
    line("ByDay=", ByDay.Text());
    line("Sort_Letter=", Sort_Letter.Text());
    Button2.Click();
    line("Dest_Ostrevan=", Dest_Ostrevan.Text());
    line("ImageDest=", ImageDest.Text());
    line("QCDest=", QCDest.Text());
    line("QCReportDest=", QCReportDest.Text());
    if (CheckBox1.Checked()) {
        line("ResizeFactor=", ResizeFactor_Edit.Text());
        line("ResizedImageDest=", ResizedImageDest_Edit.Text());
        line("InfoToLis=", InfoToLis_Edit.Text());
        line("InfoToLisPrefix=", InfoToLISPrefix_Edit.Text());
    }
    if (n_instr > 0) {
        line("[Multi]", "");
        line("instrCount=", AdvComboBox1.Text());
    }
    static constexpr const char* kTraceKeys[] = {"traDavavi1=", "traDavavi2=", "traDavavi3="};
    static constexpr const char* kImagesKeys[] = {
        "imagesDavavi1=", "imagesDavavi2=", "imagesDavavi3="};
    for (int k = 0; k < 3 && n_instr > k; ++k) {
        line(kTraceKeys[k], Com_Grid.Cells(1, 2 * k + 1));
        line(kImagesKeys[k], Com_Grid.Cells(1, 2 * k + 2));
    }
    Button4.SetVisible(true);
}
