#include "controls/StdCtrls.h"

#include <algorithm>

void TLabel::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Notify(TChange::Caption);
}

void TButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Notify(TChange::Caption);
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

void TButton::UserClick() {
    if (OnView()) Click();
}

void TCheckBox::SetChecked(bool checked) {
    checked_ = checked;
    Notify(TChange::Checked);
}

void TCheckBox::UserToggle() {
    if (OnView()) checked_ = !checked_;
}

void TRadioGroup::SetItemIndex(int v) {
    v = std::clamp(v, -1, static_cast<int>(Items.size()) - 1);
    if (v == itemIndex_) return;
    itemIndex_ = v;
    Notify(TChange::ItemIndex);
    if (v >= 0 && OnClick) OnClick(this);
}

void TRadioGroup::UserSelect(int index) {
    if (!OnView() || index < 0 || index >= static_cast<int>(Items.size())) return;
    SetItemIndex(index);
}

TMemo::TMemo(std::string name) : TControl(std::move(name)) {
    Lines.OnChange = [this] { Notify(TChange::Lines); };
}

void TMemo::UserSetText(std::string_view text) {
    // The view already shows the text; store it without echoing it back.
    auto onChange = std::move(Lines.OnChange);
    Lines.SetText(text);
    Lines.OnChange = std::move(onChange);
}

void TTimer::Tick() {
    if (Enabled && OnTimer) OnTimer(this);
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}
