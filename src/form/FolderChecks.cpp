// Once a second every configured folder is tested and coloured; the gate on "Validez".
#include <fcntl.h>

#include "form/Unit1.h"
#include "rtl/FileSystem.h"
#include "rtl/SystemCalls.h"

bool IsDirectoryWriteable(const std::string& AName) {
    // An empty text names the root of the current drive; on this system that is the root of
    // the file system that holds the current directory, where a user may well create files,
    // unlike "/".
    const std::string FileName =
        rtl::IncludeTrailingPathDelimiter(AName.empty() ? rtl::RootOfCurrentFileSystem() : AName) +
        "chk.tmp";
    // A NUL would cut the name short and create some other entry.
    if (FileName.find('\0') != std::string::npos) return false;
    // O_EXCL: an entry of that name left by anyone, a link included, fails the probe and is
    // never opened or touched.
    const rtl::Fd H(
        rtl::sys::Open(FileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (H.Get() < 0) return false;
    // Removed at once, while its handle is still open, and only if the name still leads to it:
    // another process may have moved its own entry onto the name in the meantime.
    rtl::RemoveIfSameFile(H.Get(), FileName);
    return true;
}

namespace {

// The three tests stand apart on purpose: each reads the text and asks the file system again,
// so a folder created or removed meanwhile is judged by what each one finds. A path that is no
// folder but accepts the probe gets no colour and keeps the one it had.
template <typename ReadText, typename Paint>
void ApplyColourRule(ReadText text, Paint paint) {
    if (rtl::DirectoryExists(text()) && IsDirectoryWriteable(text())) paint(clLime);
    if (rtl::DirectoryExists(text()) && !IsDirectoryWriteable(text())) paint(clYellow);
    if (!rtl::DirectoryExists(text()) && !IsDirectoryWriteable(text())) paint(clRed);
}

void CheckFolder(TAdvEdit& edit) {
    ApplyColourRule([&]() -> const std::string& { return edit.Text(); },
                    [&](TColor colour) { edit.SetColor(colour); });
}

// An instrument row: the path in column 1, its status colour in column 2. Rows past the
// grid's row count are checked all the same; the cell store keeps them.
void CheckFolder(TAdvStringGrid& grid, int row) {
    ApplyColourRule([&] { return grid.Cells(1, row); },
                    [&](TColor colour) { grid.ColorRect(2, row, 2, row, colour); });
}

constexpr int kInstrumentRows = 6;
constexpr int kGatedInstruments = 3;

}  // namespace

void TForm1::Timer1Timer(TObject* /*Sender*/) {
    CheckFolder(Client_IP);
    for (int row = 1; row <= kInstrumentRows; ++row) CheckFolder(Com_Grid, row);
    for (TAdvEdit* edit : {&Dest_Ostrevan, &QCDest, &QCReportDest, &ImageDest,
                           &ResizedImageDest_Edit, &InfoToLis_Edit})
        CheckFolder(*edit);

    // Only the first n_instr grid rows count, not 2 * n_instr: with one instrument its images
    // folder does not hold the button back. Any other count leaves the last verdict standing.
    if (n_instr >= 1 && n_instr <= kGatedInstruments) {
        OK = true;
        for (int row = 1; OK && row <= n_instr; ++row) OK = Com_Grid.Colors(2, row) == clLime;
        for (const TAdvEdit* edit :
             {&ImageDest, &QCDest, &QCReportDest, &Dest_Ostrevan, &Client_IP})
            OK = OK && edit->Color() == clLime;
    }
    Label5.SetVisible(OK);
    Button3.SetVisible(OK);
}

void TForm1::RadioGroup1Click(TObject* /*Sender*/) {
    if (RadioGroup1.ItemIndex() == 1) {
        Client_IP.SetVisible(true);
        return;
    }
    // Standalone: the address still takes part in every tick and in the gate; green lets an
    // empty address pass as long as the probe at the root does not fail.
    Client_IP.SetColor(clLime);
    Client_IP.SetVisible(false);
}
