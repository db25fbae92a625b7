#include "rtl/Exceptions.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace rtl {

EFOpenError::EFOpenError(const std::string& fullPath, const std::string& systemText)
    : Exception("Impossible d'ouvrir le fichier \"" + fullPath + "\". " + systemText) {}

EWorkbookError EWorkbookError::ZeroBytes() {
    return EWorkbookError("The file has zero bytes.");
}

EWorkbookError EWorkbookError::NotSupported() {
    return EWorkbookError(
        "The file is not on any on the formats supported by FlexCel (Excel 2 or newer, pxl, text "
        "or xlsx).\" ");
}

EWorkbookError EWorkbookError::InvalidPassword() {
    return EWorkbookError("Invalid password to open or create a file.");
}

EWorkbookError EWorkbookError::UnsupportedEncryption() {
    return EWorkbookError("This encryption method is not currently supported by FlexCel.");
}

std::string SysErrorMessage(int errnum) {
    char buf[256];
    // GNU strerror_r returns the message, possibly not in buf.
    return strerror_r(errnum, buf, sizeof buf);
}

std::string ExpandFileName(const std::string& name) {
    std::error_code ec;
    auto p = std::filesystem::absolute(name, ec);
    return ec ? name : p.lexically_normal().string();
}

}  // namespace rtl
