#include "controls/Controls.h"

#include <algorithm>

void TControl::SetParent(TWinControl* parent) {
    if (parent_) std::erase(parent_->controls_, this);
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    Notify(TChange::Visible);
}

bool TControl::OnView() const {
    return visible_ && (!parent_ || parent_->OnView());
}

void TControl::SetHeight(int height) {
    Height = height;
    Notify(TChange::Height);
}

void TControl::SetFontSize(int size) {
    Font.Size = size;
    Notify(TChange::Font);
}
