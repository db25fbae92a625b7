#pragma once
// The form, the application object and the message boxes.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "controls/Controls.h"
#include "controls/StdCtrls.h"

class TForm : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::string Caption;
    int ClientWidth = 0, ClientHeight = 0;
    TColor Color = clBtnFace;
    TMainMenu* Menu = nullptr;
    std::vector<TTimer*> Timers;  // armed when the window is built

    TNotifyEvent OnCreate;
    TNotifyEvent OnDblClick;  // a double click on the window's own surface
};

enum class TMsgKind { Information, Error };

// Shows a modal box and returns when the user has closed it. The Qt binding installs the real
// boxes; tests install a stand-in that records the text.
using MessageBoxFunc =
    std::function<void(TMsgKind kind, const std::string& caption, const std::string& text)>;
void SetMessageBoxFunc(MessageBoxFunc f);  // empty restores the default (standard error output)

// A modal box with the application's title as caption and one "OK".
void ShowMessage(const std::string& text);

// What the toolkit does with the application's window.
class TApplicationDriver {
public:
    virtual ~TApplicationDriver() = default;
    // The window has been built from its stored layout: create its view, arm its timers.
    virtual void FormBuilt(TForm& form) = 0;
    // Show the main window and dispatch its events until it is closed.
    virtual void Run(TForm& mainForm) = 0;
    // Runs one handler to its end: what it changes may be shown once it has returned, as a
    // window shows its changes when the handler gives the thread back to the message loop.
    virtual void RunHandler(const std::function<void()>& handler) { handler(); }
};

class TApplication {
public:
    TApplication();
    ~TApplication();

    // The program file's name without folder and without everything from its first full stop
    // on, every character after the first in lower case.
    std::string Title;
    bool MainFormOnTaskBar = false;
    TForm* MainForm() const { return mainForm_; }

    void SetDriver(TApplicationDriver* driver) { driver_ = driver; }

    void Initialize() {}

    // Builds the window (its constructor loads the stored layout and runs no handler), lets
    // the driver create its view, then runs its creation handler. An error escaping that
    // handler is shown in the standard error box; the window still opens.
    template <class T>
    void CreateForm(T*& ref) {
        auto form = std::make_unique<T>();
        ref = form.get();
        Adopt(std::move(form));
    }

    void Run();

    // The one entry for events: runs the handler and shows any error that escapes it.
    void Dispatch(const std::function<void()>& handler);
    // The standard error box for an error.
    void ShowException(const std::exception& e);
    // The standard error box's text: "." appended when the last character's code is above
    // that of ".".
    static std::string ErrorBoxText(const std::string& message);

    static std::string TitleFromPath(const std::string& programPath);

private:
    void Adopt(std::unique_ptr<TForm> form);
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    TApplicationDriver* driver_ = nullptr;
};

// The application object, alive for the whole run.
extern TApplication* Application;
