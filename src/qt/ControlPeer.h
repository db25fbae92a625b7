#pragma once
// The view of one control: a widget that shows the model's state as it changes and turns the
// user's actions into the model's events. There is one peer kind per control kind; none knows
// the fields of a particular window.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "controls/Controls.h"

namespace qtview {

// Every user action reaches the model through the application's one entry for events, which
// shows an error that escapes in the standard error box and lets the loop go on.
void UserEvent(const std::function<void()>& action);

class ControlPeer : public QObject, public TControlPeer {
public:
    // The widget is owned by its Qt parent. The peer goes first when the view is torn down,
    // which cuts every connection from its widgets, so nothing reaches the model from then on.
    ControlPeer(TControl& control, QWidget* widget);
    ~ControlPeer() override;

    TControl& Control() const { return control_; }
    QWidget* Widget() const { return widget_; }

    // Writes the model's whole state into the widget and starts listening to the model.
    void Init();
    void Changed(TChange what, int col, int row) final;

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
    TControl& control_;
    QPointer<QWidget> widget_;
};

}  // namespace qtview
