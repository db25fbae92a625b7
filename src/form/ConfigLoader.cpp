// Pre-fills the window from an existing "config.ini": four passes over its lines (count,
// mode, settings, folders), each from line 1 on; line 0 is the "[Main]" header.
#include <string_view>

#include "form/Unit1.h"
#include "rtl/SysUtils.h"

namespace {

bool StartsWith(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

// Length of the UTF-8 character at the start of `s` (1 for a stray byte).
size_t FirstCharLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto lead = static_cast<unsigned char>(s[0]);
    size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    for (size_t i = 1; i < n; ++i)
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    return n;
}

struct SettingKey {
    const char* key;
    TAdvEdit TForm1::*field;
};

constexpr SettingKey kSettings[] = {
    {"Prefix=", &TForm1::Prefix_edit},
    {"Extension=", &TForm1::extention_edit},
    {"Starting_delay=", &TForm1::Wait_at_first_start},
    {"BagStart=", &TForm1::Bag_Start},
    {"BagLenght=", &TForm1::BagLenght},
    {"Cycle=", &TForm1::Cycle},
    {"Timeout=", &TForm1::Timeout},
    {"ByDay=", &TForm1::ByDay},
    {"Sort_Letter=", &TForm1::Sort_Letter},
    {"Dest_Ostrevan=", &TForm1::Dest_Ostrevan},
    {"ImageDest=", &TForm1::ImageDest},
    {"QCDest=", &TForm1::QCDest},
    {"QCReportDest=", &TForm1::QCReportDest},
    {"ResizeFactor=", &TForm1::ResizeFactor_Edit},
    {"ResizedImageDest=", &TForm1::ResizedImageDest_Edit},
    {"InfoToLis=", &TForm1::InfoToLis_Edit},
};

constexpr const char* kLanguageLines[] = {"Language=uk", "Language=fr", "Language=nl"};

// Instrument k's keys, its grid row and the count from which it is taken.
struct FolderKey {
    const char* key;
    int row;
    int minCount;
};

constexpr FolderKey kFolders[] = {
    {"traDavavi1", 1, 1},    {"imagesDavavi1", 2, 1}, {"traDavavi2", 3, 2},
    {"imagesDavavi2", 4, 2}, {"traDavavi3", 5, 3},    {"imagesDavavi3", 6, 3},
};

}  // namespace

void TForm1::LoadConfig() {
    Memo1.Lines.LoadFromFile("config.ini");
    // No handler that a pass runs touches Memo1, so its lines stay put while they are read.
    const std::vector<std::string>& lines = Memo1.Lines.Lines();
    const size_t count = lines.size();
    if (count < 2) return;

    for (size_t i = 1; i < count; ++i) {
        const std::string& line = lines[i];
        if (!StartsWith(line, "instrCount=")) continue;
        const std::string value = line.substr(11);
        AdvComboBox1.SetVisible(true);
        AdvComboBox1.SetText(value);
        AdvComboBox1Change(&AdvComboBox1);
        n_instr = rtl::StrToInt(value);
    }

    for (size_t i = 1; i < count; ++i) {
        const std::string& line = lines[i];
        if (StartsWith(line, "Source=")) AdvComboBox1.SetText("1");
        if (StartsWith(line, "User_IP")) {
            const size_t eq = line.find('=');
            Client_IP.SetText(eq == std::string::npos ? line : line.substr(eq + 1));
            if (!Client_IP.Text().empty()) {
                RadioGroup1.SetItemIndex(1);
                Client_IP.SetVisible(true);
            } else {
                RadioGroup1.SetItemIndex(0);
                Client_IP.SetText("");
                Client_IP.SetVisible(false);
            }
        }
    }

    for (size_t i = 1; i < count; ++i) {
        const std::string& line = lines[i];
        for (const SettingKey& s : kSettings) {
            const std::string_view key = s.key;
            if (StartsWith(line, key)) (this->*s.field).SetText(line.substr(key.size()));
        }
        if (StartsWith(line, "InfoToLis=")) CheckBox1.SetChecked(true);
        if (StartsWith(line, "InfoToLisPrefix="))
            InfoToLISPrefix_Edit.SetText(line.substr(std::string_view("InfoToLisPrefix=").size()));
        // A language that changes runs the translation at once, mid-pass.
        for (int language = 0; language < 3; ++language)
            if (StartsWith(line, kLanguageLines[language])) RG_langue.SetItemIndex(language);
    }

    for (size_t i = 1; i < count; ++i) {
        const std::string& line = lines[i];
        for (const FolderKey& folder : kFolders) {
            const std::string_view key = folder.key;
            if (n_instr < folder.minCount || !StartsWith(line, key)) continue;
            const std::string_view rest = std::string_view(line).substr(key.size());
            Com_Grid.SetCells(1, folder.row, std::string(rest.substr(FirstCharLength(rest))));
        }
    }
}
