#pragma once
// Edit field and combo box with an attached label.
#include <string>
#include <vector>

#include "controls/Controls.h"

// The attached label stands at the left of its control, centred vertically, this far away.
inline constexpr int kLabelSpacing = 4;

class TAdvEdit : public TControl {
public:
    using TControl::TControl;

    // Kept exactly as typed or written: nothing trimmed, nothing added.
    const std::string& Text() const { return text_; }
    void SetText(std::string text);  // runs nothing
    void UserSetText(std::string text) { text_ = std::move(text); }

    // The background colour as last written; focus never changes it.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void LoadColor(TColor color) { color_ = color; }

    const std::string& LabelCaption() const { return labelCaption_; }
    void SetLabelCaption(std::string caption);

private:
    std::string text_;
    TColor color_ = clWindow;
    std::string labelCaption_;
};

class TAdvComboBox : public TControl {
public:
    using TControl::TControl;

    std::vector<std::string> Items;

    const std::string& Text() const { return text_; }
    void SetText(std::string text);  // runs nothing
    int ItemIndex() const { return itemIndex_; }
    void LoadItemIndex(int index);  // the stored layout's choice: runs nothing

    // The label exists from its first caption write on.
    bool HasLabel() const { return hasLabel_; }
    const std::string& LabelCaption() const { return labelCaption_; }
    void SetLabelCaption(std::string caption);

    // The change handler runs for the user's actions only, after the text has changed.
    TNotifyEvent OnChange;
    void UserSetText(std::string text);
    void UserSelectItem(int index);

private:
    std::string text_;
    int itemIndex_ = -1;
    bool hasLabel_ = false;
    std::string labelCaption_;
};
