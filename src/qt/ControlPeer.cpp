#include "qt/ControlPeer.h"

#include <QEvent>

#include "controls/Forms.h"
#include "qt/Look.h"

namespace qtview {

void UserEvent(const std::function<void()>& action) {
    if (Application)
        Application->Dispatch(action);
    else
        action();
}

ControlPeer::ControlPeer(TControl& control, QWidget* widget) : control_(control), widget_(widget) {
    widget_->setObjectName(QString::fromStdString(control_.Name));
    widget_->installEventFilter(this);
}

void ControlPeer::Init() {
    ShowFont();
    if (control_.ShowHint) widget_->setToolTip(QString::fromStdString(control_.Hint));
    ShowAll();
    Place();
    ShowVisible();
    control_.SetPeer(this);
}

ControlPeer::~ControlPeer() {
    if (control_.Peer() == this) control_.SetPeer(nullptr);
}

void ControlPeer::Changed(TChange what, int col, int row) {
    if (!widget_) return;
    switch (what) {
        case TChange::Visible:
            ShowVisible();
            break;
        case TChange::Height:
            Place();
            break;
        case TChange::Font:
            ShowFont();
            Place();
            break;
        case TChange::Repaint:
            Flush();
            widget_->repaint();
            break;
        default:
            Show(what, col, row);
            break;
    }
}

void ControlPeer::Place() {
    widget_->setGeometry(control_.Left, control_.Top, control_.Width, control_.Height);
}

void ControlPeer::ShowVisible() {
    widget_->setVisible(control_.Visible());
}

void ControlPeer::ShowFont() {
    widget_->setFont(ToQFont(control_.Font));
}

bool ControlPeer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Show) Flush();
    return false;
}

}  // namespace qtview
