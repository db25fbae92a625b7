#pragma once
// Errors whose message is exactly the text the user sees in the standard error box.
#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that is not a whole number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened: "Impossible d'ouvrir le fichier "<full path>". <system text>".
class EFOpenError : public Exception {
public:
    EFOpenError(const std::string& fullPath, const std::string& systemText);
    using Exception::Exception;
};

// Failures of the spreadsheet reader; the messages are the reader's own, in English.
class EWorkbookError : public Exception {
public:
    using Exception::Exception;
    static EWorkbookError ZeroBytes();
    static EWorkbookError NotSupported();
    static EWorkbookError InvalidPassword();
    static EWorkbookError UnsupportedEncryption();
};

// Any other fault of a workbook's content, with a message naming what is wrong.
class EWorkbookDamaged : public EWorkbookError {
public:
    using EWorkbookError::EWorkbookError;
};

// The system's text for errno, as the open-failure message quotes it.
std::string SysErrorMessage(int errnum);

// The full path of a name relative to the current directory.
std::string ExpandFileName(const std::string& name);

}  // namespace rtl
