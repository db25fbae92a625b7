// The stored layout of the window: every control's design values, its container and the
// stored order (later controls stand in front of earlier ones).
#include "form/Unit1.h"

TForm1* Form1 = nullptr;
int32_t n_instr = 0;
bool OK = false;
std::string tempstr;

void Unit1Initialization() {
    n_instr = 0;
    OK = false;
    tempstr.clear();
}

namespace {

struct Bounds {
    int left, top, width, height;
};

void Place(TControl& c, TWinControl& parent, Bounds b, bool visible = true) {
    c.SetParent(&parent);
    c.Left = b.left;
    c.Top = b.top;
    c.Width = b.width;
    c.Height = b.height;
    c.SetVisible(visible);
}

constexpr int kShortWidth = 121;
constexpr int kWideWidth = 1096;
constexpr int kGlimsFolderWidth = 614;
constexpr int kEditHeight = 21;

struct EditDesign {
    TAdvEdit TForm1::*field;
    int left, top, width;
    const char* text;
    const char* hint;  // nullptr: none
    const char* labelCaption;
};

}  // namespace

TForm1::TForm1() : TForm("Form1") {
    LoadLayout();
    BindEvents();
}

void TForm1::LoadLayout() {
    Caption = "Orvanta";
    ClientWidth = 1639;
    ClientHeight = 811;
    Color = clBtnFace;
    Menu = &MainMenu1;
    Timers = {&Timer1};

    // Window surface, in stored order.
    Place(Label6, *this, {8, 8, 200, 13});
    Label6.Font.Bold = true;

    Place(Label7, *this, {225, 8, 130, 13});
    Label7.SetCaption("config.ini preparation: ");

    Place(RG_langue, *this, {8, 28, 209, 88});
    RG_langue.Caption = "Choice target language:";
    RG_langue.Items = {"English", "Français", "Nederlands"};
    RG_langue.LoadItemIndex(-1);

    Place(AdvComboBox1, *this, {498, 94, 40, 21}, false);
    AdvComboBox1.Items = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    AdvComboBox1.LoadItemIndex(0);

    Place(Label2, *this, {548, 97, 800, 13}, false);
    Label2.SetCaption(
        "Configuration par défaut; complétez les champs vides. Quand le bouton \"Validez\" est "
        "présent en bas de page, vous pouvez générer le fichier config.ini.");

    Place(Instr_panel, *this, {8, 121, 1601, 669}, false);

    // After the settings panel, so that the enlarged preview covers it.
    Place(Memo2, *this, {225, 23, 1136, 65});
    Memo2.Font = {"Courier", 8, false};
    Memo2.WordWrap = true;
    Memo2.ScrollBars = false;

    Place(Button5, *this, {1376, 23, 140, 25});
    Button5.SetCaption("Reduce");
    Place(Button4, *this, {1376, 56, 140, 25}, false);
    Button4.SetCaption("Save config");

    Place(Button1, *this, {1530, 23, 100, 25}, false);
    Button1.SetCaption("Reset configuration");
    Place(Button2, *this, {1530, 56, 100, 25}, false);
    Button2.SetCaption("Language");
    Place(Button6, *this, {1530, 89, 100, 25}, false);
    Button6.SetCaption("Button6");

    Place(Memo1, *this, {225, 700, 1389, 89}, false);
    Memo1.Lines.Assign({"Memo1"});
    Memo1.WordWrap = true;
    Memo1.ScrollBars = false;

    Place(AdvStringGrid1, *this, {8, 700, 320, 100}, false);
    AdvStringGrid1.SetColCount(5);
    AdvStringGrid1.SetRowCount(10);
    AdvGridExcelImport1.Grid = &AdvStringGrid1;
    AdvGridExcelImport1.GridStartRow = 0;
    AdvGridExcelImport1.GridStartCol = 0;

    Timer1.Interval = 1000;
    Timer1.Enabled = true;

    Instructions1.Caption = "Instructions";
    MainMenu1.Items = {&Instructions1};

    // The settings panel.
    Place(RadioGroup1, Instr_panel, {387, 4, 250, 42});
    RadioGroup1.Caption = "Mode";
    RadioGroup1.Items = {"Standalone", "Client-Server"};
    RadioGroup1.Columns = 2;
    RadioGroup1.LoadItemIndex(0);

    const char* byDefault = "By default";
    auto rowTop = [](int i) { return 52 + 26 * i; };
    const EditDesign panelEdits[] = {
        {&TForm1::Client_IP, 387, rowTop(0), kShortWidth, "", nullptr, "Client PC IP address: "},
        {&TForm1::Prefix_edit, 387, rowTop(1), kShortWidth, "UP", byDefault,
         "Prefix: Quel est le préfixe des fichiers .tra?"},
        {&TForm1::extention_edit, 387, rowTop(2), kShortWidth, "tra", byDefault,
         "Extension: Quelle est l'extension des fichiers .tra?"},
        {&TForm1::Wait_at_first_start, 387, rowTop(3), kShortWidth, "30", byDefault,
         "Attente avant 1er démarrage (secondes)"},
        {&TForm1::Bag_Start, 387, rowTop(4), kShortWidth, "6", byDefault,
         "BagStart (suppression des x premiers digits des poches de sang)"},
        {&TForm1::BagLenght, 387, rowTop(5), kShortWidth, "9", byDefault,
         "BagLenght (longueur de la chaine après le bagstart)"},
        {&TForm1::Cycle, 387, rowTop(6), kShortWidth, "30", byDefault,
         "Cycle de lecture des fichiers tra (en secondes)"},
        {&TForm1::Timeout, 387, rowTop(7), kShortWidth, "60", byDefault,
         "Timeout de l'écran des contrôles (uniquement pour le standalone)"},
        {&TForm1::ByDay, 387, rowTop(8), kShortWidth, "NO", byDefault, "Tri par jour"},
        {&TForm1::Sort_Letter, 387, rowTop(9), kShortWidth, "NO", byDefault, "Tri par lettre"},
        {&TForm1::AdvEdit5, 387, rowTop(10), kShortWidth, "60", byDefault,
         "Nombre de jour de garde des images (avant redimensionnement)"},
        {&TForm1::Dest_Ostrevan, 387, rowTop(11), kWideWidth, "...From Davavi", nullptr,
         "RAI positifs à destination de Ostrevan"},
        {&TForm1::ImageDest, 387, rowTop(12), kWideWidth, "...ImageDest", nullptr,
         "Destination des images (avant redimensionnement éventuel)"},
        {&TForm1::QCDest, 387, rowTop(13), kWideWidth, "...QC", nullptr,
         "Destination des images de QC"},
        {&TForm1::QCReportDest, 387, rowTop(14), kWideWidth, "...Reports", nullptr,
         "Destination des rapports de QC"},
    };
    const EditDesign glimsEdits[] = {
        {&TForm1::ResizeFactor_Edit, 430, 30, kShortWidth, "33", byDefault,
         "ResizeFactor: Facteur de redimensionnement des images (%)"},
        {&TForm1::InfoToLISPrefix_Edit, 430, 56, kShortWidth, "LIS", byDefault,
         "InfoToLisPrefix: Préfixe attendu par GLIMS"},
        {&TForm1::ResizedImageDest_Edit, 430, 82, kGlimsFolderWidth, "...ResizeImages", nullptr,
         "ResizedImageDest: Dossier de destination des images pour GLIMS"},
        {&TForm1::InfoToLis_Edit, 430, 108, kGlimsFolderWidth, "...ToGlims", nullptr,
         "InfoToLis: Fichiers d'information envoyés à GLIMS"},
    };
    auto placeEdits = [this](const auto& designs, TWinControl& parent) {
        for (const EditDesign& d : designs) {
            TAdvEdit& edit = this->*d.field;
            Place(edit, parent, {d.left, d.top, d.width, kEditHeight});
            edit.SetText(d.text);
            edit.Hint = d.hint ? d.hint : "";
            edit.ShowHint = d.hint != nullptr;
            edit.SetLabelCaption(d.labelCaption);
            edit.LoadColor(clWindow);
        }
    };
    placeEdits(panelEdits, Instr_panel);
    Client_IP.LoadColor(clLime);
    Client_IP.SetVisible(false);

    Place(Panel1, Instr_panel, {540, 52, 1053, 138});
    Place(Label1, Panel1, {8, 8, 140, 13});
    Label1.SetCaption("Uniquement pour Glims:");
    Label1.Font.Bold = true;
    Place(CheckBox1, Panel1, {160, 6, 80, 17});
    CheckBox1.Caption = "Glims?";
    placeEdits(glimsEdits, Panel1);

    Place(Com_Grid, Instr_panel, {387, 446, 1210, 181});
    Com_Grid.Font = {"Tahoma", 7, false};
    Com_Grid.DefaultColWidth = 256;
    Com_Grid.DefaultRowHeight = 16;
    Com_Grid.SetColCount(3);
    Com_Grid.SetRowCount(11);
    Com_Grid.FixedRows = 1;
    Com_Grid.FixedCols = 1;
    Com_Grid.Editing = true;
    Com_Grid.ScrollBars = true;

    Place(Label5, Instr_panel, {387, 640, 160, 13}, false);
    Label5.SetCaption("Chemins corrects, validez...");
    Place(Button3, Instr_panel, {560, 634, 100, 25}, false);
    Button3.SetCaption("Validez");
}

void TForm1::BindEvents() {
    auto bind = [this](void (TForm1::*handler)(TObject*)) {
        return [this, handler](TObject* sender) { (this->*handler)(sender); };
    };
    OnCreate = bind(&TForm1::FormCreate);
    OnDblClick = bind(&TForm1::FormDblClick);
    Instructions1.OnClick = bind(&TForm1::Instructions1Click);
    Button5.OnClick = bind(&TForm1::Button5Click);
    Button3.OnClick = bind(&TForm1::Button3Click);
    Button1.OnClick = bind(&TForm1::Button1Click);
    Button2.OnClick = bind(&TForm1::Button2Click);
    Button4.OnClick = bind(&TForm1::Button4Click);
    RadioGroup1.OnClick = bind(&TForm1::RadioGroup1Click);
    Timer1.OnTimer = bind(&TForm1::Timer1Timer);
    AdvComboBox1.OnChange = bind(&TForm1::AdvComboBox1Change);
    Button6.OnClick = bind(&TForm1::Button6Click);
    RG_langue.OnClick = bind(&TForm1::RG_langueClick);
}
