#pragma once
// The floating cell editor of a grid, apart from its widgets. The grid's cells cannot be typed into:
// a hidden text box is laid over the current cell when the user types a character on the grid or
// double-clicks it, takes the keystrokes, and writes its text into the cell (commit) when the grid gets
// the focus back, moves to another cell, or the editor loses the focus. Esc drops the text. Tab and
// Shift+Tab store the text and move one value cell on or back, as in a spreadsheet. The text is stored
// as typed; the grid's readers interpret it.

#include <QString>

namespace tarv {

// The cells an editor works on, as each window keeps them.
class EditorGrid {
public:
    virtual ~EditorGrid() = default;
    virtual int Rows() const = 0;   // the fixed rows and columns included
    virtual int Cols() const = 0;
    virtual int Row() const = 0;    // the current cell
    virtual int Col() const = 0;
    virtual void SetCurrent(int row, int col) = 0;
    virtual QString Text(int row, int col) const = 0;
    virtual void SetText(int row, int col, const QString &text) = 0;
    // A grid that takes no input (disabled) opens no editor.
    virtual bool Enabled() const { return true; }
};

// The editor's text box: visible while an edit is open, its text the pending value.
struct CellEditorState {
    bool visible = false;
    QString text;
    int cursor = 0;          // caret position in the text
    int row = 0, col = 0;    // the cell being edited
};

enum class EditorKey { Enter, Escape, Up, Down };

struct CellEditorOptions {
    int fixedRows = 1;        // caption rows at the top, caption columns at the left: never edited
    int fixedCols = 1;
    bool enterMoves = true;   // Enter moves one cell right, from the last column to column 1 of the next row
};

class CellEditor {
public:
    CellEditor(EditorGrid &grid, CellEditorState &state, CellEditorOptions options = {});

    // A character typed on the grid opens the editor on the current cell: a code from 0 to 32 (Enter,
    // Backspace, Space, other control characters) with the cell's text and the caret at its end, any
    // other character as the whole new text with the caret after it. On a caption cell the key goes to
    // the first value cell in line with it, which becomes current. False when no editor opens: a grid
    // that takes no input or has no value cells.
    bool Open(char16_t key);
    // A double-click opens the editor as Space does; on a caption cell it opens nothing.
    bool DoubleClick() { return !IsFixed(grid_.Row(), grid_.Col()) && Open(u' '); }
    // The user edits the text in the editor.
    void TextEdited(const QString &text, int cursor);
    // Writes the pending text into the edited cell and closes the editor; false when none was open.
    bool Commit();
    // Closes the editor, dropping its text.
    void Cancel();
    // Keys in the editor: Escape drops the text; Enter, Up and Down commit, then move (Enter right or to
    // the next row's first column unless the grid's Enter stays put; Up not into the caption rows; Down
    // not past the last row).
    void Key(EditorKey key);
    // Tab (forward) and Shift+Tab: commit, then make the next (previous) value cell current, along the
    // row and on to the first (last) value column of the next (previous) row; from a caption cell the
    // first value cell in line with it. False, with the current cell kept, past the grid's last (first)
    // value cell, where the focus leaves the grid.
    bool Tab(bool forward);
    // The grid's current cell moves (by the user or by code): an open editor is committed first.
    void MoveTo(int row, int col);

    bool IsOpen() const { return state_.visible; }
    bool IsFixed(int row, int col) const { return row < options_.fixedRows || col < options_.fixedCols; }
    const CellEditorState &State() const { return state_; }
    EditorGrid &Grid() { return grid_; }

private:
    bool HasValueCells() const { return grid_.Rows() > options_.fixedRows && grid_.Cols() > options_.fixedCols; }

    EditorGrid &grid_;
    CellEditorState &state_;
    CellEditorOptions options_;
};

} // namespace tarv
