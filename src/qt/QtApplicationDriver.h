#pragma once
// The application's toolkit: builds each form's window as the form is created and runs the Qt
// event loop, which carries every click, change and timer tick on the one thread.
#include <memory>
#include <vector>

#include "controls/Forms.h"
#include "qt/FormView.h"

namespace qtview {

class QtApplicationDriver : public TApplicationDriver {
public:
    // Must be destroyed before the application object that owns the forms.
    ~QtApplicationDriver() override = default;

    void FormBuilt(TForm& form) override;
    // Shows the main window and returns when it has been closed.
    void Run(TForm& mainForm) override;
    // The view shows what the handler changed once it has returned.
    void RunHandler(const std::function<void()>& handler) override;

    FormView* View(const TForm& form) const;
    void Show(const TForm& form);

private:
    std::vector<std::unique_ptr<FormView>> views_;
};

// The application's message boxes as modal Qt boxes: the text, the given caption, one "OK",
// and an error icon for the standard error box.
void ShowQtMessageBox(TMsgKind kind, const std::string& caption, const std::string& text);

}  // namespace qtview
