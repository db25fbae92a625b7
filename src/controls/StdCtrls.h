#pragma once
// Standard controls: label, button, check box, radio group, panel, memo, timer, menu.
#include <string>
#include <vector>

#include "controls/Controls.h"
#include "rtl/StringList.h"

class TLabel : public TControl {
public:
    using TControl::TControl;
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

private:
    std::string caption_;
};

class TButton : public TControl {
public:
    using TControl::TControl;
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    TNotifyEvent OnClick;
    // From code: runs the handler at once, on view or hidden.
    void Click();
    // From the user: only a button on view can be clicked.
    void UserClick();

private:
    std::string caption_;
};

class TCheckBox : public TControl {
public:
    using TControl::TControl;
    std::string Caption;
    bool Checked() const { return checked_; }
    // Runs nothing: no handler is bound to the box.
    void SetChecked(bool checked);
    void UserToggle();

private:
    bool checked_ = false;
};

class TRadioGroup : public TControl {
public:
    using TControl::TControl;
    std::string Caption;
    std::vector<std::string> Items;
    int Columns = 1;

    int ItemIndex() const { return itemIndex_; }
    // Clamped to -1..last. An unchanged index does nothing; otherwise the index changes and,
    // when it selects an item, the click handler runs before the write returns.
    void SetItemIndex(int v);
    // The stored layout's selection: runs no handler.
    void LoadItemIndex(int v) { itemIndex_ = v; }
    // The user's choice of an item: a click on the selected one runs nothing.
    void UserSelect(int index);

    TNotifyEvent OnClick;

private:
    int itemIndex_ = -1;
};

class TPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::string Caption;
    TColor Color = clBtnFace;
};

class TMemo : public TControl {
public:
    explicit TMemo(std::string name);
    TMemo(const TMemo&) = delete;
    TMemo& operator=(const TMemo&) = delete;

    // Lines are the pieces of the text between CR LF breaks; a break at the very end starts
    // no further line. Every change shows at once.
    rtl::TStringList Lines;
    bool WordWrap = true;
    bool ReadOnly = false;
    bool ScrollBars = false;

    void Clear() { Lines.Clear(); }
    // The user's editing: the text as it now stands, line breaks CR LF or LF.
    void UserSetText(std::string_view text);
};

class TTimer : public TObject {
public:
    explicit TTimer(std::string name) : Name(std::move(name)) {}
    std::string Name;
    unsigned Interval = 1000;
    bool Enabled = true;
    TNotifyEvent OnTimer;
    void Tick();
};

class TMenuItem : public TObject {
public:
    explicit TMenuItem(std::string name) : Name(std::move(name)) {}
    std::string Name;
    std::string Caption;
    TNotifyEvent OnClick;
    void Click();
};

class TMainMenu : public TObject {
public:
    explicit TMainMenu(std::string name) : Name(std::move(name)) {}
    std::string Name;
    std::vector<TMenuItem*> Items;
};
