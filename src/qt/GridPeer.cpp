#include "qt/GridPeer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <string>

#include "qt/LineEditLimit.h"
#include "qt/Look.h"

namespace qtview {

namespace {

// Every change of an open editor's text reaches the cell store at once and runs nothing, as
// typing in a settings field does: the folder checks test what the cell holds while the user
// types, not only once the editor is closed.
class CellEditorDelegate : public QStyledItemDelegate {
public:
    CellEditorDelegate(TAdvStringGrid& grid, QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            LiftLengthLimit(line);
            const int col = index.column(), row = index.row();
            TAdvStringGrid& grid = grid_;
            connect(line, &QLineEdit::textEdited, line, [&grid, col, row](const QString& text) {
                UserEvent([&] { grid.UserSetCell(col, row, text.toStdString()); });
            });
        }
        return editor;
    }

    // The cell store follows the typing, so when a tick repaints the grid the editor's text is
    // already the cell's: writing it back would put the cursor at the end and drop the
    // selection in the middle of the user's typing.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && line->text() == index.data(Qt::EditRole).toString()) return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    TAdvStringGrid& grid_;
};

// A cell shows its text on one line, cut to the column's width. Laying out the whole of a
// path of millions of characters, as a hostile "config.ini" may give, on every paint of the
// grid would hold the window for seconds at each tick; a few thousand characters fill the
// widest column many times over. The editor still gets the whole text.
constexpr size_t kShownBytes = 4096;

QString ShownCellText(const std::string& text) {
    if (text.size() <= kShownBytes) return ToScreenText(text);
    size_t end = kShownBytes;
    // Never through the middle of a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return ToScreenText(text.substr(0, end)) + QChar(0x2026);
}

}  // namespace

GridTableModel::GridTableModel(TAdvStringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

bool GridTableModel::Fixed(int col, int row) const {
    return col < grid_.FixedCols || row < grid_.FixedRows;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column(), row = index.row();
    switch (role) {
        case Qt::DisplayRole:
            return ShownCellText(grid_.Cells(col, row));
        case Qt::EditRole:
            return ToScreenText(grid_.Cells(col, row));
        case Qt::BackgroundRole: {
            QColor color = ToQColor(grid_.Colors(col, row));
            if (!color.isValid() && Fixed(col, row)) color = ToQColor(clBtnFace);
            return color.isValid() ? QVariant(color) : QVariant();
        }
        case Qt::FontRole: {
            if (!Fixed(col, row)) return {};
            QFont font = ToQFont(grid_.Font);
            font.setBold(true);
            return font;
        }
        default:
            return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int col = index.column(), row = index.row();
    UserEvent([&] { grid_.UserSetCell(col, row, value.toString().toStdString()); });
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && grid_.Editing && !Fixed(index.column(), index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

void GridTableModel::Resize() {
    if (rows_ == grid_.RowCount() && cols_ == grid_.ColCount()) return;
    beginResetModel();
    rows_ = grid_.RowCount();
    cols_ = grid_.ColCount();
    endResetModel();
}

void GridTableModel::CellChanged(int col, int row) {
    if (rows_ == 0 || cols_ == 0) return;
    if (col < 0 || row < 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    } else if (col < cols_ && row < rows_) {
        const QModelIndex cell = index(row, col);
        emit dataChanged(cell, cell);
    }
}

GridPeer::GridPeer(TAdvStringGrid& grid, QWidget* parent)
    : ControlPeer(grid, new QTableView(parent)),
      model_(grid),
      view_(static_cast<QTableView*>(Widget())),
      table_(new GridTableModel(grid, this)) {
    view_->setModel(table_);
    view_->setItemDelegate(new CellEditorDelegate(grid, view_));
    view_->horizontalHeader()->hide();
    view_->verticalHeader()->hide();
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    view_->setWordWrap(false);
}

void GridPeer::Show(TChange what, int col, int row) {
    switch (what) {
        case TChange::RowCount:
        case TChange::ColCount:
        case TChange::ColWidth:
            stale_ = true;
            if (view_->isVisible()) Flush();
            break;
        case TChange::Cell:
            if (!stale_ && view_->isVisible())
                table_->CellChanged(col, row);
            else
                stale_ = true;
            break;
        default:
            break;
    }
}

void GridPeer::ShowAll() {
    QHeaderView* rows = view_->verticalHeader();
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(model_.DefaultRowHeight);
    view_->horizontalHeader()->setMinimumSectionSize(0);
    view_->horizontalHeader()->setDefaultSectionSize(model_.DefaultColWidth);
    const Qt::ScrollBarPolicy bars =
        model_.ScrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    view_->setHorizontalScrollBarPolicy(bars);
    view_->setVerticalScrollBarPolicy(bars);
    stale_ = true;
}

void GridPeer::Flush() {
    if (!stale_) return;
    stale_ = false;
    table_->Resize();
    for (int c = 0; c < table_->columnCount(); ++c) view_->setColumnWidth(c, model_.ColWidths(c));
    table_->CellChanged(-1, -1);
}

}  // namespace qtview
