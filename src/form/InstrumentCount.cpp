// The count box and the instrument grid: two rows per instrument, trace folder then images.
#include "form/Unit1.h"
#include "rtl/SysUtils.h"

namespace {

struct InstrumentRows {
    int rowCount;
    const char* traceLabel;
    const char* tracePlaceholder;
    const char* imagesLabel;
    const char* imagesPlaceholder;
};

constexpr InstrumentRows kInstruments[] = {
    {3, "tra Davavi 1", "trace Davavi 1 path", "images Davavi 1", "images Davavi 1 path"},
    {5, "tra Davavi 2", "trace Davavi 2 path", "images Davavi 2", "images Davavi 2 path"},
    {7, "tra Davavi 3", "trace Davavi 3 path", "images Davavi 3", "images Davavi 3 path"},
};

}  // namespace

void TForm1::AdvComboBox1Change(TObject* /*Sender*/) {
    Button6.Click();
}

void TForm1::Button6Click(TObject* /*Sender*/) {
    // A bad text raises here, before anything changes.
    n_instr = rtl::StrToInt(AdvComboBox1.Text());
    if (n_instr <= 0) return;

    Label2.SetVisible(true);
    Label2.Repaint();
    rtl::Sleep(500);
    Instr_panel.SetVisible(true);
    Label5.SetVisible(false);
    Com_Grid.SetCells(1, 0, "please edit with correct path...");
    Button3.SetVisible(false);

    for (int k = 0; k < 3 && n_instr > k; ++k) {
        const InstrumentRows& rows = kInstruments[k];
        Com_Grid.SetRowCount(rows.rowCount);
        Com_Grid.SetCells(0, 2 * k + 1, rows.traceLabel);
        Com_Grid.SetCells(1, 2 * k + 1, rows.tracePlaceholder);
        Com_Grid.SetCells(0, 2 * k + 2, rows.imagesLabel);
        Com_Grid.SetCells(1, 2 * k + 2, rows.imagesPlaceholder);
    }
}
