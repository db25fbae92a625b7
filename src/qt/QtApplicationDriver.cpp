#include "qt/QtApplicationDriver.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "qt/Look.h"

namespace qtview {

namespace {

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void ZeroUpperVectorState() {
    __builtin_ia32_vzeroupper();
}
#endif

// The toolkit's vectorised code can leave the upper halves of the vector registers in use.
// Until they are cleared, every SSE instruction of code built for the baseline processor pays a
// transition penalty on some processors: the handlers, which make no toolkit call while they
// run, ran at half their speed. Every vector register is the caller's to save, so clearing them
// here is safe.
void ClearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx")) ZeroUpperVectorState();
#endif
}

}  // namespace

void QtApplicationDriver::FormBuilt(TForm& form) {
    // The view is built and the timers armed before the form's creation handler runs.
    views_.push_back(std::make_unique<FormView>(form));
}

void QtApplicationDriver::Run(TForm& mainForm) {
    Show(mainForm);
    QApplication::exec();
}

void QtApplicationDriver::RunHandler(const std::function<void()>& handler) {
    const HeldUpdates held;
    ClearUpperVectorState();
    handler();
}

FormView* QtApplicationDriver::View(const TForm& form) const {
    for (const auto& view : views_)
        if (&view->Form() == &form) return view.get();
    return nullptr;
}

void QtApplicationDriver::Show(const TForm& form) {
    if (FormView* view = View(form)) view->Show();
}

void ShowQtMessageBox(TMsgKind kind, const std::string& caption, const std::string& text) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(ToQString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToScreenText(text));
    box.setIcon(kind == TMsgKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setDefaultButton(box.addButton("OK", QMessageBox::AcceptRole));
    // The box's own loop goes on delivering the timer's ticks while it is open.
    box.exec();
}

}  // namespace qtview
