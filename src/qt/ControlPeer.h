#pragma once
// The view of one control: a widget that shows the model's state as it changes and turns the
// user's actions into the model's events. There is one peer kind per control kind; none knows
// the fields of a particular window.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/Controls.h"

namespace qtview {

// Every user action reaches the model through the application's one entry for events, which
// shows an error that escapes in the standard error box and lets the loop go on.
void UserEvent(const std::function<void()>& action);

// While a handler runs, the model's changes are only noted; each changed widget takes the
// model's state once, when the outermost handler returns or the event loop next runs (a modal
// box inside a handler), whichever comes first. A handler that writes a caption many times
// then costs one widget write, not one text layout per write.
class HeldUpdates {
public:
    HeldUpdates();
    ~HeldUpdates();
    HeldUpdates(const HeldUpdates&) = delete;
    HeldUpdates& operator=(const HeldUpdates&) = delete;
};

// Writes every change held back so far into its widget.
void WriteHeldUpdates();

class ControlPeer : public QObject, public TControlPeer {
public:
    // The widget is owned by its Qt parent. The peer goes first when the view is torn down,
    // which cuts every connection from its widgets, so nothing reaches the model from then on.
    ControlPeer(TControl& control, QWidget* widget);
    ~ControlPeer() override;

    TControl& Control() const { return control_; }
    QWidget* Widget() const { return widget_; }

    // Starts listening to the model. The widget takes the model's whole state with the first
    // held updates, so what the creation handler changes at once is written only once.
    void Init();
    void Changed(TChange what, int col, int row) final;
    // Writes what has changed since the last write.
    void WriteHeld();
    // Leaves the queue of held updates and writes them.
    void WriteQueued();

    // Widgets drawn on the container's surface, which stand behind every other control in it.
    virtual std::vector<QWidget*> Backdrop() const { return {}; }

protected:
    // Writes one kind-specific change; the common ones (visibility, size, font, repaint) are
    // handled by the base.
    virtual void Show(TChange what, int col, int row) = 0;
    virtual void ShowAll() = 0;
    // Content that is costly to write is held back while the widget is off the screen and
    // written here, when it is shown (or painted at once).
    virtual void Flush() {}
    virtual void Place();
    virtual void ShowVisible();
    virtual void ShowFont();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Write(TChange what, int col, int row);
    void Hold(TChange what, int col, int row);
    void Enqueue();

    TControl& control_;
    QPointer<QWidget> widget_;
    // Held back: the whole state (not yet written) or the kinds of change, with the one cell
    // and the one column that changes named (-1 once several were named).
    bool heldAll_ = false;
    uint32_t heldKinds_ = 0;
    int heldCellCol_ = -1, heldCellRow_ = -1, heldWidthCol_ = -1;
    bool queued_ = false;
};

}  // namespace qtview
