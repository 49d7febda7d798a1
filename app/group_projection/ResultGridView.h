#pragma once
// Shows the result grid's state in the "Simulation" page's table: row 0 as the column headings, the day
// rows below, and the fixed columns (the day, and with "Fix date column?" the date) kept in view when
// the table scrolls sideways. The cells are written only when the grid changed since they were shown.

#include "feeding/GridState.h"

#include <QObject>

class QTableView;
class QTableWidget;

namespace tarv {

class ResultGridView : public QObject {
    Q_OBJECT
public:
    explicit ResultGridView(QTableWidget *table);

    void Show(const GridState &grid);

    // The view of the fixed columns laid over the table's left edge.
    QTableView *FixedColumns() const { return fixed_; }
    // How many times the cells were written.
    int Fills() const { return fills_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillCells(const GridState &grid);
    void ShowFixedColumns(int count);
    void PlaceFixedColumns();

    QTableWidget *table_;
    QTableView *fixed_;
    unsigned long long shownRevision_ = 0;
    bool shown_ = false;
    int fixedCount_ = 0;
    int fills_ = 0;
};

} // namespace tarv
