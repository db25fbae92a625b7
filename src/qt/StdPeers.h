#pragma once
// Peers of the standard controls: label, button, check box, radio group, panel, memo.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

#include "controls/StdCtrls.h"
#include "qt/ControlPeer.h"

namespace qtview {

// A label sizes itself to its caption and is drawn on its container's surface. Sizing lays the
// caption out, so a label off the screen is sized when it is shown.
class LabelPeer : public ControlPeer {
public:
    LabelPeer(TLabel& label, QWidget* parent);
    std::vector<QWidget*> Backdrop() const override { return {label_}; }

protected:
    void Show(TChange what, int col, int row) override;
    void ShowAll() override;
    void Place() override;
    void Flush() override;

private:
    TLabel& model_;
    QLabel* label_;
    bool sized_ = false;
};

class ButtonPeer : public ControlPeer {
public:
    ButtonPeer(TButton& button, QWidget* parent);

protected:
    void Show(TChange what, int col, int row) override;
    void ShowAll() override;

private:
    TButton& model_;
    QPushButton* button_;
};

class CheckBoxPeer : public ControlPeer {
public:
    CheckBoxPeer(TCheckBox& box, QWidget* parent);

protected:
    void Show(TChange what, int col, int row) override;
    void ShowAll() override;

private:
    TCheckBox& model_;
    QCheckBox* box_;
};

// The group's items in columns, filled top to bottom; no item is checked while the index is -1.
class RadioGroupPeer : public ControlPeer {
public:
    RadioGroupPeer(TRadioGroup& group, QWidget* parent);

protected:
    void Show(TChange what, int col, int row) override;
    void ShowAll() override;

private:
    void ShowIndex();
    TRadioGroup& model_;
    QGroupBox* group_;
    std::vector<QRadioButton*> buttons_;
};

// A container: the view builds the controls it holds on it.
class PanelPeer : public ControlPeer {
public:
    PanelPeer(TPanel& panel, QWidget* parent);

protected:
    void Show(TChange, int, int) override {}
    void ShowAll() override;

private:
    TPanel& model_;
    QFrame* frame_;
};

class MemoPeer : public ControlPeer {
public:
    MemoPeer(TMemo& memo, QWidget* parent);

protected:
    void Show(TChange what, int col, int row) override;
    void ShowAll() override;
    void Flush() override;

private:
    TMemo& model_;
    QPlainTextEdit* edit_;
    bool stale_ = false;
};

}  // namespace qtview
