#include "controls/AdvCtrls.h"

void TAdvEdit::SetText(std::string text) {
    text_ = std::move(text);
    Notify(TChange::Text);
}

void TAdvEdit::SetColor(TColor color) {
    color_ = color;
    Notify(TChange::Color);
}

void TAdvEdit::SetLabelCaption(std::string caption) {
    labelCaption_ = std::move(caption);
    Notify(TChange::LabelCaption);
}

void TAdvComboBox::SetText(std::string text) {
    text_ = std::move(text);
    Notify(TChange::Text);
}

void TAdvComboBox::LoadItemIndex(int index) {
    itemIndex_ = index;
    if (index >= 0 && index < static_cast<int>(Items.size()))
        text_ = Items[static_cast<size_t>(index)];
}

void TAdvComboBox::SetLabelCaption(std::string caption) {
    hasLabel_ = true;
    labelCaption_ = std::move(caption);
    Notify(TChange::LabelCaption);
}

void TAdvComboBox::UserSetText(std::string text) {
    if (!OnView()) return;
    text_ = std::move(text);
    if (OnChange) OnChange(this);
}

void TAdvComboBox::UserSelectItem(int index) {
    if (!OnView() || index < 0 || index >= static_cast<int>(Items.size())) return;
    itemIndex_ = index;
    text_ = Items[static_cast<size_t>(index)];
    if (OnChange) OnChange(this);
}
