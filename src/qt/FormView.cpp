#include "qt/FormView.h"

#include <QMenuBar>
#include <QMouseEvent>

#include "controls/AdvCtrls.h"
#include "controls/Grids.h"
#include "qt/AdvPeers.h"
#include "qt/GridPeer.h"
#include "qt/Look.h"
#include "qt/StdPeers.h"

namespace qtview {

namespace {

// The window's own surface: a double click counts only where no control stands.
class FormSurface : public QWidget {
public:
    FormSurface(std::function<void()> onDoubleClick) : onDoubleClick_(std::move(onDoubleClick)) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // A control that ignores the click passes it on to here; it is still not the surface.
        if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
            onDoubleClick_();
    }

private:
    std::function<void()> onDoubleClick_;
};

template <class Peer, class Model>
std::unique_ptr<ControlPeer> TryPeer(TControl& control, QWidget* parent) {
    if (auto* model = dynamic_cast<Model*>(&control)) return std::make_unique<Peer>(*model, parent);
    return nullptr;
}

std::unique_ptr<ControlPeer> MakePeer(TControl& control, QWidget* parent) {
    for (auto make :
         {TryPeer<LabelPeer, TLabel>, TryPeer<ButtonPeer, TButton>,
          TryPeer<CheckBoxPeer, TCheckBox>, TryPeer<RadioGroupPeer, TRadioGroup>,
          TryPeer<PanelPeer, TPanel>, TryPeer<MemoPeer, TMemo>, TryPeer<EditPeer, TAdvEdit>,
          TryPeer<ComboPeer, TAdvComboBox>, TryPeer<GridPeer, TAdvStringGrid>})
        if (auto peer = make(control, parent)) return peer;
    return nullptr;
}

}  // namespace

FormView::FormView(TForm& form) : form_(form), window_(std::make_unique<QMainWindow>()) {
    window_->setObjectName(ToQString(form_.Name));
    window_->setWindowTitle(ToQString(form_.Caption));
    auto* surface = new FormSurface([this] {
        UserEvent([this] {
            if (form_.OnDblClick) form_.OnDblClick(&form_);
        });
    });
    surface_ = surface;
    surface_->setObjectName(ToQString(form_.Name + "_client"));
    surface_->setFixedSize(form_.ClientWidth, form_.ClientHeight);
    surface_->setFont(ToQFont(form_.Font));
    surface_->setAutoFillBackground(true);
    ShowColor(surface_, QPalette::Window, form_.Color);
    window_->setCentralWidget(surface_);
    Build(form_, surface_);
    BuildMenu();
    ArmTimers();
}

FormView::~FormView() {
    peers_.clear();
    window_.reset();
}

void FormView::Show() {
    // The window's first picture already shows the model as it stands.
    WriteHeldUpdates();
    window_->show();
    window_->activateWindow();
}

void FormView::Build(const TWinControl& container, QWidget* parent) {
    std::vector<QWidget*> backdrop;
    for (TControl* control : container.Controls()) {
        auto peer = MakePeer(*control, parent);
        if (!peer) continue;
        peer->Init();
        for (QWidget* w : peer->Backdrop()) backdrop.push_back(w);
        if (auto* inner = dynamic_cast<TWinControl*>(control)) Build(*inner, peer->Widget());
        peers_.push_back(std::move(peer));
    }
    // Labels are drawn on the container itself, behind its other controls, keeping their own
    // order among themselves.
    for (auto it = backdrop.rbegin(); it != backdrop.rend(); ++it) (*it)->lower();
}

void FormView::BuildMenu() {
    if (!form_.Menu) return;
    QMenuBar* bar = window_->menuBar();
    bar->setNativeMenuBar(false);
    bar->setObjectName(ToQString(form_.Menu->Name));
    bar->setFont(ToQFont(form_.Font));
    for (TMenuItem* item : form_.Menu->Items) {
        QAction* action = bar->addAction(ToQString(item->Caption));
        action->setObjectName(ToQString(item->Name));
        QObject::connect(action, &QAction::triggered, window_.get(),
                         [item] { UserEvent([item] { item->Click(); }); });
    }
}

void FormView::ArmTimers() {
    for (TTimer* timer : form_.Timers) {
        auto* qtimer = new QTimer(window_.get());
        qtimer->setObjectName(ToQString(timer->Name));
        qtimer->setInterval(static_cast<int>(timer->Interval));
        QObject::connect(qtimer, &QTimer::timeout, window_.get(),
                         [timer] { UserEvent([timer] { timer->Tick(); }); });
        if (timer->Enabled) qtimer->start();
    }
}

}  // namespace qtview
