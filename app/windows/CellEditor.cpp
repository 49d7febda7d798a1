/*
 * Keeps one pending edit over an abstract grid, with no widget involved. Open fills the shared
 * state, TextEdited updates it, and Commit writes it to the cell recorded there, which need not be
 * the current one. Key, Tab and MoveTo therefore commit before they move, Escape excepted.
 */
#include "CellEditor.h"

#include <algorithm>

namespace tarv {

CellEditor::CellEditor(EditorGrid &grid, CellEditorState &state, CellEditorOptions options)
    : grid_(grid), state_(state), options_(options)
{
}

namespace {

struct Cell {
    int row, col;
};

// The value cell nearest to (row, col): the cell itself when it is one.
Cell InLine(int row, int col, int fixedRows, int fixedCols, int rows, int cols)
{
    // Needs at least one value cell, or the clamp limits cross; callers check HasValueCells first.
    // With one fixed row and column, (0, 3) becomes (1, 3).
    return {std::clamp(row, fixedRows, rows - 1), std::clamp(col, fixedCols, cols - 1)};
}

} // namespace

bool CellEditor::Open(char16_t key)
{
    if (!grid_.Enabled() || !HasValueCells())
        return false;
    const auto [row, col] =
        InLine(grid_.Row(), grid_.Col(), options_.fixedRows, options_.fixedCols, grid_.Rows(), grid_.Cols());
    if (row != grid_.Row() || col != grid_.Col())
        grid_.SetCurrent(row, col);
    // Replaces any text still pending, so an open edit has to be committed beforehand, as MoveTo
    // does.
    state_.text = key <= 32 ? grid_.Text(row, col) : QString(QChar(key));
    state_.cursor = int(state_.text.size());
    state_.row = row;
    state_.col = col;
    state_.visible = true;
    return true;
}

void CellEditor::TextEdited(const QString &text, int cursor)
{
    if (!state_.visible)
        return;
    state_.text = text;
    state_.cursor = cursor;
}

bool CellEditor::Commit()
{
    if (!state_.visible)
        return false;
    // Closed before the write, so a call back into Commit from SetText finds nothing open.
    state_.visible = false;
    // If the grid has shrunk past the edited cell the text is dropped, yet the edit counts as
    // closed.
    if (state_.row < grid_.Rows() && state_.col < grid_.Cols())
        grid_.SetText(state_.row, state_.col, state_.text);
    return true;
}

void CellEditor::Cancel() { state_.visible = false; }

void CellEditor::Key(EditorKey key)
{
    if (key == EditorKey::Escape) {
        Cancel();
        return;
    }
    Commit();
    const int row = grid_.Row(), col = grid_.Col();
    const int lastRow = grid_.Rows() - 1, lastCol = grid_.Cols() - 1;
    switch (key) {
    case EditorKey::Enter:
        if (!options_.enterMoves)
            break;
        // With four columns, one of them fixed, Enter goes from (2, 3) to (3, 1); on the last cell
        // it stays.
        if (col < lastCol)
            grid_.SetCurrent(row, col + 1);
        else if (row < lastRow)
            grid_.SetCurrent(row + 1, options_.fixedCols);
        break;
    case EditorKey::Up:
        if (row > options_.fixedRows)
            grid_.SetCurrent(row - 1, col);
        break;
    case EditorKey::Down:
        if (row < lastRow)
            grid_.SetCurrent(row + 1, col);
        break;
    case EditorKey::Escape:
        break;
    }
}

bool CellEditor::Tab(bool forward)
{
    // Stored even when the result is false and the focus leaves.
    Commit();
    if (!HasValueCells())
        return false;
    const int firstRow = options_.fixedRows, firstCol = options_.fixedCols;
    const int lastRow = grid_.Rows() - 1, lastCol = grid_.Cols() - 1;
    const int row = grid_.Row(), col = grid_.Col();
    Cell next = InLine(row, col, firstRow, firstCol, grid_.Rows(), grid_.Cols());
    if (next.row == row && next.col == col) {   // a value cell: one on
        // In a 3 x 4 grid with one fixed row and column, forward from (1, 3) gives (2, 1), and
        // back again reverses it.
        if (forward && col < lastCol)
            next = {row, col + 1};
        else if (forward && row < lastRow)
            next = {row + 1, firstCol};
        else if (!forward && col > firstCol)
            next = {row, col - 1};
        else if (!forward && row > firstRow)
            next = {row - 1, lastCol};
        else
            return false;
    }
    grid_.SetCurrent(next.row, next.col);
    return true;
}

void CellEditor::MoveTo(int row, int col)
{
    // Commits even when the target is outside the grid or already current.
    Commit();
    if (row < 0 || col < 0 || row >= grid_.Rows() || col >= grid_.Cols())
        return;
    if (row != grid_.Row() || col != grid_.Col())
        grid_.SetCurrent(row, col);
}

} // namespace tarv
