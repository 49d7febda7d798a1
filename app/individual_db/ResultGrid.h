#pragma once
// The results grid of the database tab and the data control that feeds it: the
// database file and the stored result query bound, and every record of that query, read whole on a
// connection of the grid's own so that an open grid never holds a lock on the file.

#include "Database.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace tarv {

// The data control: where the grid's records come from.
struct ResultDataControl {
    QString databasePath;   // the file of its connection
    QString recordSource;   // the stored result query; empty until a database is bound
};

// The grid: the records shown and its column layout.
struct ResultGridState {
    // Every record of the record source, in its order; null before the first refresh, and empty (no
    // columns) after a refresh that could not read the query.
    std::shared_ptr<const db::Rows> rows;
    // Why the last refresh read nothing (never shown).
    QString failure;
    // The last refresh gave up on a database that another program or window held longer than the wait:
    // the rows and the layout shown before stay, and failure is db::BusyMessage().
    bool busy = false;
    std::vector<int> colWidth;   // twips; 0 = the grid's own width
    std::vector<int> colAlign;   // 0 = the grid's own alignment, 1 = centred
    // Counts refreshes and layout changes, so that the window redraws only when one happened.
    unsigned long long revision = 0;
    void Touch() { ++revision; }

    int ColumnCount() const { return rows ? int(rows->columns->names.size()) : 0; }
    int RowCount() const { return rows ? int(rows->Count()) : 0; }
    QString Caption(int column) const { return rows->columns->names.value(column); }
    QVariant Value(int row, int column) const { return rows->rows.at(size_t(row)).value(column); }
    // The text a cell shows.
    QString Text(int row, int column) const;
};

// The decimals a result field shows its numbers with, by what the field holds (its name, in any letter
// case): days and counts 0, weights 1, gains 3, intakes 2, money 2, shares of the pen 5, and so on.
// AnyDecimals for a field of no known meaning.
inline constexpr int AnyDecimals = -1;
int ResultFieldDecimals(const QString &field);

// A value as the grid and the printout show it: empty for Null; a fractional number with the given
// decimals (AnyDecimals: up to 15 significant digits; beyond 1e15 always so); anything else as its text.
// The database keeps the full values.
QString ResultCellText(const QVariant &value, int decimals = AnyDecimals);

// Reads every record of the record source on a read-only connection of its own, which is closed again
// before it returns; the rows replace the grid's and its layout goes back to the grid's own. On failure
// the grid is emptied, the failure is kept and false is returned; a read that gives up on a busy database
// changes nothing of the grid but busy and failure, and gives false.
bool RefreshResultGrid(const ResultDataControl &source, ResultGridState &grid);

// The grid's model: read-only over the rows of a refresh.
class ResultGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultGridModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // Takes the rows of the grid (shared, never copied) and tells the views to rebuild their columns.
    void Reset(std::shared_ptr<const db::Rows> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Centred columns (ResultGridState::colAlign 1).
    void SetAlignment(const std::vector<int> &align);

private:
    std::shared_ptr<const db::Rows> rows_;
    std::vector<int> align_;
    std::vector<int> decimals_;   // of each column
};

} // namespace tarv
