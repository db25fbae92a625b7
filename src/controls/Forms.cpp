#include "controls/Forms.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "rtl/TextCodec.h"

namespace {

MessageBoxFunc& MessageBoxSeam() {
    static MessageBoxFunc f;
    return f;
}

std::string ProgramPath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void ShowBox(TMsgKind kind, const std::string& text) {
    const std::string caption = Application ? Application->Title : std::string();
    if (MessageBoxSeam()) return MessageBoxSeam()(kind, caption, text);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace

TApplication* Application = nullptr;

void SetMessageBoxFunc(MessageBoxFunc f) {
    MessageBoxSeam() = std::move(f);
}

void ShowMessage(const std::string& text) {
    ShowBox(TMsgKind::Information, text);
}

TApplication::TApplication() : Title(TitleFromPath(ProgramPath())) {
    if (!Application) Application = this;
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

std::string TApplication::TitleFromPath(const std::string& programPath) {
    std::string name = programPath.substr(programPath.find_last_of('/') + 1);
    return rtl::LowerCaseAfterFirst(name.substr(0, name.find('.')));
}

std::string TApplication::ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

void TApplication::ShowException(const std::exception& e) {
    ShowBox(TMsgKind::Error, ErrorBoxText(e.what()));
}

void TApplication::Dispatch(const std::function<void()>& handler) {
    try {
        if (driver_)
            driver_->RunHandler(handler);
        else
            handler();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm& f = *form;
    forms_.push_back(std::move(form));
    if (!mainForm_) mainForm_ = &f;
    if (driver_) driver_->FormBuilt(f);
    if (f.OnCreate) Dispatch([&f] { f.OnCreate(&f); });
}

void TApplication::Run() {
    if (driver_ && mainForm_) driver_->Run(*mainForm_);
}
