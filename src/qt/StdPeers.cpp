#include "qt/StdPeers.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <algorithm>
#include <string>
#include <vector>

#include "qt/Look.h"

namespace qtview {

namespace {

// Wrapping at blanks searches each row of a line for one to break at, which takes time that
// grows with the square of the length of a line without blanks: half a minute for a value of
// 2 MB from a hostile "config.ini". Beyond this length a line is wrapped anywhere, in linear
// time; where a row breaks in so long a line matters little.
constexpr size_t kWrapAtBlanksUpTo = 10000;

bool HasLineLongerThan(const std::vector<std::string>& lines, size_t length) {
    return std::any_of(lines.begin(), lines.end(),
                       [length](const std::string& line) { return line.size() > length; });
}

}  // namespace

LabelPeer::LabelPeer(TLabel& label, QWidget* parent)
    : ControlPeer(label, new QLabel(parent)),
      model_(label),
      label_(static_cast<QLabel*>(Widget())) {
    label_->setTextFormat(Qt::PlainText);
}

void LabelPeer::Show(TChange what, int, int) {
    if (what != TChange::Caption) return;
    label_->setText(ToQString(model_.Caption()));
    Place();
}

void LabelPeer::ShowAll() {
    Show(TChange::Caption, -1, -1);
}

void LabelPeer::Place() {
    label_->move(model_.Left, model_.Top);
    sized_ = false;
    if (label_->isVisible()) Flush();
}

void LabelPeer::Flush() {
    if (sized_) return;
    sized_ = true;
    label_->resize(label_->sizeHint());
}

ButtonPeer::ButtonPeer(TButton& button, QWidget* parent)
    : ControlPeer(button, new QPushButton(parent)),
      model_(button),
      button_(static_cast<QPushButton*>(Widget())) {
    button_->setAutoDefault(false);
    connect(button_, &QPushButton::clicked, this,
            [this] { UserEvent([this] { model_.UserClick(); }); });
}

void ButtonPeer::Show(TChange what, int, int) {
    if (what == TChange::Caption) button_->setText(ToQString(model_.Caption()));
}

void ButtonPeer::ShowAll() {
    Show(TChange::Caption, -1, -1);
}

CheckBoxPeer::CheckBoxPeer(TCheckBox& box, QWidget* parent)
    : ControlPeer(box, new QCheckBox(parent)),
      model_(box),
      box_(static_cast<QCheckBox*>(Widget())) {
    connect(box_, &QCheckBox::clicked, this, [this] {
        UserEvent([this] { model_.UserToggle(); });
        Show(TChange::Checked, -1, -1);
    });
}

void CheckBoxPeer::Show(TChange what, int, int) {
    if (what != TChange::Checked) return;
    const QSignalBlocker blocker(box_);
    box_->setChecked(model_.Checked());
}

void CheckBoxPeer::ShowAll() {
    box_->setText(ToQString(model_.Caption));
    Show(TChange::Checked, -1, -1);
}

RadioGroupPeer::RadioGroupPeer(TRadioGroup& group, QWidget* parent)
    : ControlPeer(group, new QGroupBox(parent)),
      model_(group),
      group_(static_cast<QGroupBox*>(Widget())) {
    auto* layout = new QGridLayout(group_);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(0);
    const int count = static_cast<int>(model_.Items.size());
    const int columns = std::max(model_.Columns, 1);
    const int rows = std::max((count + columns - 1) / columns, 1);
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(ToQString(model_.Items[static_cast<size_t>(i)]), group_);
        button->setObjectName(ToQString(model_.Name + "_" + std::to_string(i)));
        layout->addWidget(button, i % rows, i / rows);
        buttons_.push_back(button);
        // Only a click on an item not yet selected is a choice; the widget then shows the
        // model's index, whatever the handler did with it.
        connect(button, &QRadioButton::clicked, this, [this, i] {
            if (i != model_.ItemIndex()) UserEvent([this, i] { model_.UserSelect(i); });
            ShowIndex();
        });
    }
}

void RadioGroupPeer::Show(TChange what, int, int) {
    if (what == TChange::ItemIndex) ShowIndex();
}

void RadioGroupPeer::ShowAll() {
    group_->setTitle(ToQString(model_.Caption));
    ShowIndex();
}

void RadioGroupPeer::ShowIndex() {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        QRadioButton* button = buttons_[i];
        const QSignalBlocker blocker(button);
        // An exclusive button cannot be cleared directly, and -1 clears them all.
        button->setAutoExclusive(false);
        button->setChecked(static_cast<int>(i) == model_.ItemIndex());
        button->setAutoExclusive(true);
    }
}

PanelPeer::PanelPeer(TPanel& panel, QWidget* parent)
    : ControlPeer(panel, new QFrame(parent)),
      model_(panel),
      frame_(static_cast<QFrame*>(Widget())) {
    frame_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame_->setAutoFillBackground(true);
}

void PanelPeer::ShowAll() {
    ShowColor(frame_, QPalette::Window, model_.Color);
}

MemoPeer::MemoPeer(TMemo& memo, QWidget* parent)
    : ControlPeer(memo, new QPlainTextEdit(parent)),
      model_(memo),
      edit_(static_cast<QPlainTextEdit*>(Widget())) {
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        // Paragraph and line separators are the user's line breaks.
        QString text = edit_->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
        UserEvent([this, &text] { model_.UserSetText(text.toStdString()); });
    });
}

void MemoPeer::Show(TChange what, int, int) {
    if (what != TChange::Lines) return;
    stale_ = true;
    if (edit_->isVisible()) Flush();
}

void MemoPeer::ShowAll() {
    edit_->setLineWrapMode(model_.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const Qt::ScrollBarPolicy bars =
        model_.ScrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    edit_->setHorizontalScrollBarPolicy(bars);
    edit_->setVerticalScrollBarPolicy(bars);
    edit_->setReadOnly(model_.ReadOnly);
    Show(TChange::Lines, -1, -1);
}

void MemoPeer::Flush() {
    if (!stale_) return;
    stale_ = false;
    const QSignalBlocker blocker(edit_);
    // Wrapping anywhere while the text changes, so that neither the old text nor the new one
    // is laid out at blanks when it holds a huge line.
    edit_->setWordWrapMode(QTextOption::WrapAnywhere);
    edit_->setPlainText(ToScreenText(model_.Lines.Text()));
    if (!HasLineLongerThan(model_.Lines.Lines(), kWrapAtBlanksUpTo))
        edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

}  // namespace qtview
