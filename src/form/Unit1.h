#pragma once
// The configuration editor's window: its controls in declaration order, its handlers and the
// unit's module state.
#include <cstdint>
#include <string>

#include "controls/AdvCtrls.h"
#include "controls/Forms.h"
#include "controls/GridExcelImport.h"
#include "controls/Grids.h"
#include "controls/StdCtrls.h"

class TForm1 : public TForm {
public:
    // Builds every control with its design values from the stored layout; runs no handler.
    TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    TButton Button1{"Button1"};
    TMemo Memo2{"Memo2"};
    TRadioGroup RG_langue{"RG_langue"};
    TAdvComboBox AdvComboBox1{"AdvComboBox1"};
    TPanel Instr_panel{"Instr_panel"};
    TLabel Label5{"Label5"};
    TButton Button3{"Button3"};
    TLabel Label6{"Label6"};
    TLabel Label7{"Label7"};
    TAdvStringGrid Com_Grid{"Com_Grid"};
    TTimer Timer1{"Timer1"};
    TAdvEdit Prefix_edit{"Prefix_edit"};
    TAdvEdit extention_edit{"extention_edit"};
    TAdvEdit Wait_at_first_start{"Wait_at_first_start"};
    TAdvEdit Bag_Start{"Bag_Start"};
    TAdvEdit QCDest{"QCDest"};
    TAdvEdit BagLenght{"BagLenght"};
    TAdvEdit Cycle{"Cycle"};
    TAdvEdit QCReportDest{"QCReportDest"};
    TAdvEdit Dest_Ostrevan{"Dest_Ostrevan"};
    TAdvEdit ImageDest{"ImageDest"};
    TPanel Panel1{"Panel1"};
    TAdvEdit ResizeFactor_Edit{"ResizeFactor_Edit"};
    TLabel Label1{"Label1"};
    TAdvEdit InfoToLISPrefix_Edit{"InfoToLISPrefix_Edit"};
    TAdvEdit ResizedImageDest_Edit{"ResizedImageDest_Edit"};
    TAdvEdit InfoToLis_Edit{"InfoToLis_Edit"};
    TCheckBox CheckBox1{"CheckBox1"};
    TLabel Label2{"Label2"};
    TButton Button4{"Button4"};
    TButton Button5{"Button5"};
    TRadioGroup RadioGroup1{"RadioGroup1"};
    TAdvEdit Client_IP{"Client_IP"};
    TAdvEdit Timeout{"Timeout"};
    TAdvEdit ByDay{"ByDay"};
    TAdvEdit Sort_Letter{"Sort_Letter"};
    TAdvEdit AdvEdit5{"AdvEdit5"};
    TButton Button2{"Button2"};
    TAdvStringGrid AdvStringGrid1{"AdvStringGrid1"};
    TAdvGridExcelImport AdvGridExcelImport1{"AdvGridExcelImport1"};
    TMemo Memo1{"Memo1"};
    TButton Button6{"Button6"};
    TMainMenu MainMenu1{"MainMenu1"};
    TMenuItem Instructions1{"Instructions1"};

    // Start-up and window workflow.
    void FormCreate(TObject* Sender);
    void FormDblClick(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Instructions1Click(TObject* Sender);
    // Configuration text generator.
    void Button3Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    // Saving with backup.
    void Button4Click(TObject* Sender);
    // Folder checks and the mode choice.
    void Timer1Timer(TObject* Sender);
    void RadioGroup1Click(TObject* Sender);
    // Instrument count.
    void AdvComboBox1Change(TObject* Sender);
    void Button6Click(TObject* Sender);
    // Caption translation.
    void RG_langueClick(TObject* Sender);

    // Step of FormCreate: loads "config.ini" into Memo1 and parses its lines into the fields.
    void LoadConfig();

private:
    void LoadLayout();
    void BindEvents();
};

// The unit's module state, alive for the whole run.
extern TForm1* Form1;
extern int32_t n_instr;      // instrument count
extern bool OK;              // every folder that the gate requires is green
extern std::string tempstr;  // timestamp of the latest save

// Restores the module state's start values (what a new run begins with).
void Unit1Initialization();

// Local date and time as "yyyymmddhhnnss".
std::string NowInTS();
// True when a probe file "chk.tmp" could be created (and at once removed) in the folder.
bool IsDirectoryWriteable(const std::string& AName);
