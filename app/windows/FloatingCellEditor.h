#pragma once
// The widgets of a floating cell editor: a borderless line edit laid over the current cell of a table
// widget, 8 twips narrower and lower than the cell. The table widget's own in-place editing is off;
// its key presses, double-clicks, focus and cell moves, and the line edit's keys, text and focus, go
// to a CellEditor, and the line edit shows that editor's state. Tab and Shift+Tab, in the table or in
// the line edit, move through the value cells; past the last (first) one they move the focus on (back).

#include "CellEditor.h"

#include <QObject>
#include <QRect>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QTableWidget;

namespace tarv {

// The editor's place over a cell (both in the table's viewport coordinates).
QRect EditorRectOverCell(const QRect &cell);

class FloatingCellEditor : public QObject {
    Q_OBJECT
public:
    // rowOffset: the CellEditor's row of the table widget's row 0 (1 when the widget shows the caption
    // row as its header). The line edit becomes a child of the table's viewport.
    FloatingCellEditor(QTableWidget *table, QLineEdit *editor, CellEditor &logic, int rowOffset = 0,
                       QObject *parent = nullptr);

    // Shows the state: the line edit over its cell with the pending text, or hidden; the table's current
    // cell as the grid's.
    void Sync();

    // Called after the editor changed the grid or its own state (opened, committed, moved, dropped).
    std::function<void()> changed;
    // How a move of the table's current cell reaches the grid (the CellEditor's MoveTo when not set).
    std::function<void(int row, int col)> moveTo;

    QTableWidget *table() const { return table_; }
    QLineEdit *editor() const { return editor_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool TableKey(QKeyEvent *event);
    bool EditorKeyPress(QKeyEvent *event);
    void Changed();
    void MoveTo(int row, int col);
    void MoveToTableCurrent();   // the table's current cell made the grid's

    QTableWidget *table_;
    QLineEdit *editor_;
    CellEditor &logic_;
    int rowOffset_;
    bool syncing_ = false;
};

} // namespace tarv
