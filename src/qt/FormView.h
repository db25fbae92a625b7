#pragma once
// The window of a form: its client surface with a widget per control, built in the stored
// order so that later controls stand in front, the menu bar above the surface and the timers.
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <vector>

#include "controls/Forms.h"
#include "qt/ControlPeer.h"

namespace qtview {

class FormView {
public:
    explicit FormView(TForm& form);
    // Must go before the form: its peers detach from their controls.
    ~FormView();
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    TForm& Form() const { return form_; }
    QMainWindow* Window() const { return window_.get(); }
    // The client area, named after the form.
    QWidget* Surface() const { return surface_; }
    void Show();

private:
    void Build(const TWinControl& container, QWidget* parent);
    void BuildMenu();
    void ArmTimers();

    TForm& form_;
    std::vector<std::unique_ptr<ControlPeer>> peers_;
    std::unique_ptr<QMainWindow> window_;
    QWidget* surface_ = nullptr;
};

}  // namespace qtview
