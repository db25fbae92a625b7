#pragma once
// Peer of the grid of text cells: a table view over the model's own cell store, so no cell is
// copied into the widget. The grid's fixed rows and columns are cells like the others, drawn
// bold on the button colour.
#include <QAbstractTableModel>
#include <QTableView>

#include "controls/Grids.h"
#include "qt/ControlPeer.h"

namespace qtview {

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    GridTableModel(TAdvStringGrid& grid, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Takes the grid's current row and column counts; until then the view keeps the last ones.
    void Resize();
    void CellChanged(int col, int row);

private:
    bool Fixed(int col, int row) const;
    TAdvStringGrid& grid_;
    int rows_ = 0;
    int cols_ = 0;
};

class GridPeer : public ControlPeer {
public:
    GridPeer(TAdvStringGrid& grid, QWidget* parent);

protected:
    void Show(TChange what, int col, int row) override;
    void ShowAll() override;
    // Row and column counts, widths and cells wait while the grid is off the screen: a hidden
    // grid may hold a million rows.
    void Flush() override;

private:
    TAdvStringGrid& model_;
    QTableView* view_;
    GridTableModel* table_;
    bool stale_ = true;
};

}  // namespace qtview
