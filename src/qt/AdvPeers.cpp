#include "qt/AdvPeers.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include "qt/LineEditLimit.h"
#include "qt/Look.h"

namespace qtview {

std::vector<QWidget*> LabelledPeer::Backdrop() const {
    if (label_) return {label_};
    return {};
}

void LabelledPeer::ShowLabel(const std::string& caption) {
    if (!label_) {
        label_ = new QLabel(Widget()->parentWidget());
        label_->setObjectName(ToQString(Control().Name + "_label"));
        label_->setTextFormat(Qt::PlainText);
        label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label_->lower();
        label_->parentWidget()->installEventFilter(this);
        ShowFont();
        ShowVisible();
    }
    label_->setText(ToQString(caption));
    Place();
}

void LabelledPeer::Place() {
    ControlPeer::Place();
    if (!label_) return;
    labelPlaced_ = false;
    if (label_->parentWidget()->isVisible()) PlaceLabel();
}

void LabelledPeer::PlaceLabel() {
    if (labelPlaced_) return;
    labelPlaced_ = true;
    const TControl& c = Control();
    const QSize size = label_->sizeHint();
    label_->setGeometry(c.Left - kLabelSpacing - size.width(),
                        c.Top + (c.Height - size.height()) / 2, size.width(), size.height());
}

bool LabelledPeer::eventFilter(QObject* watched, QEvent* event) {
    if (label_ && watched == label_->parentWidget() && event->type() == QEvent::Show) PlaceLabel();
    return ControlPeer::eventFilter(watched, event);
}

void LabelledPeer::ShowVisible() {
    ControlPeer::ShowVisible();
    if (label_) label_->setVisible(Control().Visible());
}

void LabelledPeer::ShowFont() {
    ControlPeer::ShowFont();
    if (label_) label_->setFont(ToQFont(Control().Font));
}

EditPeer::EditPeer(TAdvEdit& edit, QWidget* parent)
    : LabelledPeer(edit, new QLineEdit(parent)),
      model_(edit),
      edit_(static_cast<QLineEdit*>(Widget())) {
    LiftLengthLimit(edit_);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        UserEvent([this, &text] { model_.UserSetText(text.toStdString()); });
    });
}

void EditPeer::Show(TChange what, int, int) {
    switch (what) {
        case TChange::Text: {
            const QSignalBlocker blocker(edit_);
            edit_->setText(ToQString(model_.Text()));
            edit_->setCursorPosition(0);
            break;
        }
        case TChange::Color:
            ShowColor(edit_, QPalette::Base, model_.Color());
            break;
        case TChange::LabelCaption:
            ShowLabel(model_.LabelCaption());
            break;
        default:
            break;
    }
}

void EditPeer::ShowAll() {
    for (TChange what : {TChange::Text, TChange::Color, TChange::LabelCaption}) Show(what, -1, -1);
}

ComboPeer::ComboPeer(TAdvComboBox& combo, QWidget* parent)
    : LabelledPeer(combo, new QComboBox(parent)),
      model_(combo),
      combo_(static_cast<QComboBox*>(Widget())) {
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // A turn of the wheel neither focuses the box nor, without the focus, changes its choice
    // (eventFilter): a stray scroll would run the count handler.
    combo_->setFocusPolicy(Qt::StrongFocus);
    // An inline completion would write text the user did not type.
    combo_->setCompleter(nullptr);
    LiftLengthLimit(combo_->lineEdit());
    combo_->installEventFilter(this);
    combo_->lineEdit()->installEventFilter(this);
    // textEdited is the user's typing only; activated is a choice from the list (mouse, keys,
    // wheel), made after the box's text has become the chosen item.
    connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        UserEvent([this, &text] { model_.UserSetText(text.toStdString()); });
        FollowText();
    });
    connect(combo_, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { UserEvent([this, index] { model_.UserSelectItem(index); }); });
}

void ComboPeer::Show(TChange what, int, int) {
    switch (what) {
        case TChange::Text: {
            const QSignalBlocker comboBlocker(combo_);
            const QSignalBlocker editBlocker(combo_->lineEdit());
            combo_->setEditText(ToQString(model_.Text()));
            FollowText();
            break;
        }
        case TChange::LabelCaption:
            if (model_.HasLabel()) ShowLabel(model_.LabelCaption());
            break;
        default:
            break;
    }
}

void ComboPeer::ShowAll() {
    {
        const QSignalBlocker blocker(combo_);
        for (const std::string& item : model_.Items) combo_->addItem(ToQString(item));
        combo_->setCurrentIndex(model_.ItemIndex());
    }
    Show(TChange::Text, -1, -1);
    Show(TChange::LabelCaption, -1, -1);
}

void ComboPeer::FollowText() {
    // When the text leaves the box, Qt selects the item that matches it and reports that as a
    // choice from the list unless that item is already the current one.
    const int index =
        combo_->findText(combo_->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0 || index == combo_->currentIndex()) return;
    const QSignalBlocker comboBlocker(combo_);
    const QSignalBlocker editBlocker(combo_->lineEdit());
    const int cursor = combo_->lineEdit()->cursorPosition();
    combo_->setCurrentIndex(index);
    combo_->lineEdit()->setCursorPosition(cursor);
}

bool ComboPeer::eventFilter(QObject* watched, QEvent* event) {
    // Ignored, the turn goes on to the containers around the box.
    if (watched == combo_ && event->type() == QEvent::Wheel && !combo_->hasFocus()) {
        event->ignore();
        return true;
    }
    // Enter in the text would select the matching item as if chosen from the list; it is
    // neither a change of the text nor a choice.
    if ((watched == combo_ || watched == combo_->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !combo_->view()->isVisible())
            return true;
    }
    return LabelledPeer::eventFilter(watched, event);
}

}  // namespace qtview
