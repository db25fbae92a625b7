// "Save config": the new text written aside in full, the previous file moved to a timestamped
// backup, then the new text moved in under "config.ini".
#include "form/Unit1.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/SafeFile.h"
#include "rtl/SysUtils.h"
#include "rtl/TextCodec.h"

namespace {

constexpr const char* kConfigName = "config.ini";
constexpr const char* kSaved = "config.ini correctly saved ;-)";
constexpr const char* kNotSaved = "config.ini NO SAVED !!!";

// Raises when the text did not reach "config.ini". Nothing is moved before the text stands
// complete on disk, so a full disk or a refused write leaves the previous file where the
// program that reads it looks. Every move refuses to replace: a taken backup name keeps the
// previous file in place, and when the last move fails the previous file goes back under its
// name unless something took that name meanwhile, in which case it stays as the backup.
void MoveInNewText(const std::string& text, const std::string& backup) {
    rtl::PendingFile pending(kConfigName, rtl::EncodeAnsi(text));
    const bool hadPrevious = rtl::FileExists(kConfigName);
    if (hadPrevious && !rtl::RenameNoReplace(kConfigName, backup))
        throw rtl::Exception("The previous \"config.ini\" cannot be moved aside.");
    rtl::Sleep(500);
    try {
        pending.PutInPlace();
    } catch (...) {
        if (hadPrevious) rtl::RenameNoReplace(backup, kConfigName);
        throw;
    }
}

}  // namespace

std::string NowInTS() {
    return rtl::FormatDateTime("yyyymmddhhnnss", rtl::Now());
}

void TForm1::Button4Click(TObject* /*Sender*/) {
    tempstr = NowInTS();
    try {
        MoveInNewText(Memo2.Lines.Text(), "config_" + tempstr + ".txt");
        ShowMessage(kSaved);
    } catch (...) {
        ShowMessage(kNotSaved);
    }
}
