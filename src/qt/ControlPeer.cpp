#include "qt/ControlPeer.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

#include "controls/Forms.h"
#include "qt/Look.h"

namespace qtview {

namespace {

struct Held {
    int handlers = 0;                 // handlers running now
    std::vector<ControlPeer*> peers;  // in the order of their first held change
    bool writeQueued = false;         // a write waits for the event loop
};

Held& HeldState() {
    static Held held;
    return held;
}

void Queue(ControlPeer* peer) {
    Held& held = HeldState();
    held.peers.push_back(peer);
    if (held.writeQueued || !QCoreApplication::instance()) return;
    held.writeQueued = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            HeldState().writeQueued = false;
            WriteHeldUpdates();
        },
        Qt::QueuedConnection);
}

constexpr uint32_t Bit(TChange what) {
    return uint32_t{1} << static_cast<unsigned>(what);
}

// Keeps the one coordinate named so far, or -1 once a second one differs.
void Merge(int& held, int given, bool first) {
    held = first || held == given ? given : -1;
}

}  // namespace

void UserEvent(const std::function<void()>& action) {
    if (Application)
        Application->Dispatch(action);
    else
        action();
}

HeldUpdates::HeldUpdates() {
    ++HeldState().handlers;
}

HeldUpdates::~HeldUpdates() {
    if (--HeldState().handlers == 0) WriteHeldUpdates();
}

void WriteHeldUpdates() {
    Held& held = HeldState();
    while (!held.peers.empty()) {
        const std::vector<ControlPeer*> peers = std::move(held.peers);
        held.peers.clear();
        for (ControlPeer* peer : peers) peer->WriteQueued();
    }
}

ControlPeer::ControlPeer(TControl& control, QWidget* widget) : control_(control), widget_(widget) {
    widget_->setObjectName(QString::fromStdString(control_.Name));
    widget_->installEventFilter(this);
}

void ControlPeer::Init() {
    control_.SetPeer(this);
    heldAll_ = true;
    Enqueue();
}

ControlPeer::~ControlPeer() {
    if (control_.Peer() == this) control_.SetPeer(nullptr);
    if (queued_) std::erase(HeldState().peers, this);
}

void ControlPeer::Enqueue() {
    if (queued_) return;
    queued_ = true;
    Queue(this);
}

void ControlPeer::WriteQueued() {
    queued_ = false;
    WriteHeld();
}

void ControlPeer::Changed(TChange what, int col, int row) {
    if (!widget_) return;
    if (what == TChange::Repaint) {
        // Drawn at once, before the handler goes on: with every change made so far.
        WriteHeld();
        Flush();
        widget_->repaint();
        return;
    }
    if (heldAll_ || heldKinds_ || HeldState().handlers > 0)
        Hold(what, col, row);
    else
        Write(what, col, row);
}

void ControlPeer::Hold(TChange what, int col, int row) {
    if (heldAll_) return;
    const bool first = !(heldKinds_ & Bit(what));
    if (what == TChange::Cell) {
        Merge(heldCellCol_, col, first);
        Merge(heldCellRow_, row, first);
    } else if (what == TChange::ColWidth) {
        Merge(heldWidthCol_, col, first);
    }
    heldKinds_ |= Bit(what);
    Enqueue();
}

void ControlPeer::WriteHeld() {
    if (!widget_) return;
    if (heldAll_) {
        heldAll_ = false;
        heldKinds_ = 0;
        ShowFont();
        if (control_.ShowHint) widget_->setToolTip(QString::fromStdString(control_.Hint));
        ShowAll();
        Place();
        ShowVisible();
        return;
    }
    const uint32_t kinds = std::exchange(heldKinds_, 0);
    if (!kinds) return;
    // The font first, so the content is laid out once in it; visibility last, so the widget
    // shows with its content in place.
    if (kinds & Bit(TChange::Font)) Write(TChange::Font, -1, -1);
    for (unsigned k = 0; k <= static_cast<unsigned>(TChange::Repaint); ++k) {
        const auto what = static_cast<TChange>(k);
        if (!(kinds & Bit(what)) || what == TChange::Font || what == TChange::Visible) continue;
        if (what == TChange::Cell)
            Write(what, heldCellCol_, heldCellRow_);
        else if (what == TChange::ColWidth)
            Write(what, heldWidthCol_, -1);
        else
            Write(what, -1, -1);
    }
    if (kinds & Bit(TChange::Visible)) Write(TChange::Visible, -1, -1);
}

void ControlPeer::Write(TChange what, int col, int row) {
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
    const QFont font = ToQFont(control_.Font);
    // A widget already shows its container's font: setting it again would only lay its
    // content out once more.
    if (!widget_->testAttribute(Qt::WA_SetFont) && widget_->font() == font) return;
    widget_->setFont(font);
}

bool ControlPeer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Show) Flush();
    return false;
}

}  // namespace qtview
