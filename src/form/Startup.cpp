// The creation handler and the small handlers of the window: preview height and instructions.
#include "form/Unit1.h"
#include "rtl/FileSystem.h"

namespace {

constexpr int kPreviewSmall = 65;
constexpr int kPreviewLarge = 745;

const char* const kWarning[] = {
    "        WARNING!!! Open app only on the destination machine and on the dedicated disk.",
    "                                   (check instructions)",
};

const char* const kInstructionsFrench =
    "!!! Exécutez cette application sur la machine et le disque de destination !!!\r\n"
    "Doit être sur le réseau local et identique aux instruments Davavi.\r\n"
    "Davavi doit être configuré pour produire des fichiers de trace (.tra).";
const char* const kInstructionsDutch =
    "!!! Voer deze applicatie uit op de doelmachine en -schijf !!! \r\n"
    " Moet zich op hetzelfde lokale netwerk bevinden als de Davavi-instrumenten.\r\n"
    " Davavi moet geconfigureerd zijn om tracebestanden (.tra) te produceren.";
const char* const kInstructionsEnglish =
    " !!! Run this applicatin on destination machine and disk !!!\r\n"
    " Need to be on local network and same as Davavi instruments.\r\n"
    " Davavi need to be configured to produce trace files (.tra)";

}  // namespace

void TForm1::FormCreate(TObject* /*Sender*/) {
    // Nothing here is caught: an error ends the handler and the window opens as it stands.
    AdvGridExcelImport1.Import("traduction.xls");
    OK = false;
    if (rtl::FileExists("config.ini")) {
        Label6.SetCaption("File config.ini exists");
        LoadConfig();
    }
    if (!rtl::FileExists("config.ini")) Label6.SetCaption("File config.ini NOT exists yet");
    Com_Grid.SetColWidths(0, 150);
    Com_Grid.SetColWidths(1, 1000);
    Com_Grid.SetColWidths(2, 50);
    Memo2.Clear();
    Memo2.SetFontSize(18);
    for (const char* line : kWarning) Memo2.Lines.Append(line);
    Memo2.Repaint();
}

void TForm1::Button5Click(TObject* /*Sender*/) {
    Memo2.SetHeight(Memo2.Height == kPreviewLarge ? kPreviewSmall : kPreviewLarge);
}

void TForm1::FormDblClick(TObject* /*Sender*/) {
    Memo2.SetHeight(kPreviewSmall);
}

void TForm1::Instructions1Click(TObject* /*Sender*/) {
    switch (RG_langue.ItemIndex()) {
        case 1:
            ShowMessage(kInstructionsFrench);
            break;
        case 2:
            ShowMessage(kInstructionsDutch);
            break;
        default:
            ShowMessage(kInstructionsEnglish);
            break;
    }
}
