#pragma once
// Peers of the controls with an attached label: the edit field and the count box.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <string>
#include <vector>

#include "controls/AdvCtrls.h"
#include "qt/ControlPeer.h"

namespace qtview {

// The label stands at the control's left, kLabelSpacing away, right-aligned against it and
// centred on it vertically, on view exactly when the control is. Its name is the control's
// with "_label".
class LabelledPeer : public ControlPeer {
public:
    std::vector<QWidget*> Backdrop() const override;

protected:
    using ControlPeer::ControlPeer;
    // Creates the label on its first caption.
    void ShowLabel(const std::string& caption);
    void Place() override;
    void ShowVisible() override;
    void ShowFont() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Placing the label lays its caption out, so a label whose container is off the screen is
    // placed when the container is shown.
    void PlaceLabel();
    QPointer<QLabel> label_;
    bool labelPlaced_ = false;
};

class EditPeer : public LabelledPeer {
public:
    EditPeer(TAdvEdit& edit, QWidget* parent);

protected:
    void Show(TChange what, int col, int row) override;
    void ShowAll() override;

private:
    TAdvEdit& model_;
    QLineEdit* edit_;
};

// Free text or a choice from the list; only the user's typing and choices reach the model.
class ComboPeer : public LabelledPeer {
public:
    ComboPeer(TAdvComboBox& combo, QWidget* parent);

protected:
    void Show(TChange what, int col, int row) override;
    void ShowAll() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowText();
    TAdvComboBox& model_;
    QComboBox* combo_;
};

}  // namespace qtview
