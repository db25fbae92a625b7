// "Save config": the previous file moved aside to a timestamped backup, then the preview saved.
#include "form/Unit1.h"
#include "rtl/FileSystem.h"
#include "rtl/SafeFile.h"
#include "rtl/SysUtils.h"
#include "rtl/TextCodec.h"

namespace {

constexpr const char* kConfigName = "config.ini";
constexpr const char* kSaved = "config.ini correctly saved ;-)";
constexpr const char* kNotSaved = "config.ini NO SAVED !!!";

}  // namespace

std::string NowInTS() {
    return rtl::FormatDateTime("yyyymmddhhnnss", rtl::Now());
}

void TForm1::Button4Click(TObject* /*Sender*/) {
    tempstr = NowInTS();
    // The move never replaces: when it fails (a backup of this name already exists, or the
    // file cannot be moved) the previous file stays where it is and nothing is written over
    // it. Nothing will be written, so there is nothing to pause for either.
    if (rtl::FileExists(kConfigName) &&
        !rtl::RenameNoReplace(kConfigName, "config_" + tempstr + ".txt")) {
        ShowMessage(kNotSaved);
        return;
    }
    rtl::Sleep(500);
    try {
        rtl::WriteNewFile(kConfigName, rtl::EncodeAnsi(Memo2.Lines.Text()));
        ShowMessage(kSaved);
    } catch (...) {
        ShowMessage(kNotSaved);
    }
}
