#include "CellEditor.h"

namespace tarv {

CellEditor::CellEditor(EditorGrid &grid, CellEditorState &state, CellEditorOptions options)
    : grid_(grid), state_(state), options_(options)
{
}

bool CellEditor::Open(char16_t key)
{
    const int row = grid_.Row(), col = grid_.Col();
    if (!grid_.Enabled() || row < 0 || col < 0 || row >= grid_.Rows() || col >= grid_.Cols() || IsFixed(row, col))
        return false;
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
    state_.visible = false;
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

void CellEditor::MoveTo(int row, int col)
{
    Commit();
    if (row < 0 || col < 0 || row >= grid_.Rows() || col >= grid_.Cols())
        return;
    if (row != grid_.Row() || col != grid_.Col())
        grid_.SetCurrent(row, col);
}

} // namespace tarv
