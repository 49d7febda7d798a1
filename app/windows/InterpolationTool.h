#pragma once
// The interpolation and regression tool's logic: two grids of text cells (known points and X values
// to estimate), their row counts, the chosen method, the floating cell editors and "&Estimate".
// The window only shows this state and forwards its events here.

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarv {

// One flex grid with its floating editor. Row 0 holds the headings, column 0 the row numbers.
struct InterpolationGrid {
    QVector<QStringList> cells;   // rows, each of 3 columns
    int row = 1;                  // current cell
    int col = 1;
    bool editorVisible = false;
    QString editorText;

    int Rows() const { return static_cast<int>(cells.size()); }
    QString &Cell(int r, int c) { return cells[r][c]; }
    const QString &Cell(int r, int c) const { return cells[r][c]; }
};

// Option button indexes.
enum InterpolationToolMethod : int {
    ToolLagrange = 0,
    ToolBarycentric = 1,
    ToolNewton = 2,
    ToolCubicSpline = 3,
    ToolLinearRegression = 4,
};

struct InterpolationState {
    InterpolationGrid grids[2];              // 0: FG1 (known points), 1: FG2 (X to estimate, results)
    QString rowCounts[2] = {QStringLiteral("5"), QStringLiteral("5")};   // Text1, Text2
    int method = ToolLagrange;
};

// Key codes of the editor.
enum EditorKey : int { KeyEnter = 13, KeyEscape = 27, KeyUp = 38, KeyDown = 40 };

class InterpolationController {
public:
    explicit InterpolationController(InterpolationState &state) : s_(state) {}

    // The window's load: 6 rows of 3 columns in both grids, headings, row numbers, editors emptied.
    void Load();
    void AssignRowNumbers();
    // "Apply" of a grid's row count (0: Text1 for FG1, 1: Text2 for FG2).
    void Apply(int grid);
    // "&Estimate". Reports through the desktop services.
    void Estimate();

    // The floating editor.
    void GridKeyPress(int grid, int keyChar);
    void GridDoubleClick(int grid);
    void EditorTextChanged(int grid, const QString &text);
    // Key-down in the editor; true when the key was handled (the grid then has the focus).
    bool EditorKeyDown(int grid, int keyCode);
    // The grid gains the focus or leaves its current cell: an open editor writes its text back.
    void GridGotFocus(int grid);
    void SetCurrentCell(int grid, int row, int col);

private:
    void WriteBack(int grid);

    InterpolationState &s_;
};

// The estimate of the chosen method at X for the points (xs, ys). Raises rt::RuntimeError on failure.
double EstimateAt(int method, const QVector<double> &xs, const QVector<double> &ys, double x);

} // namespace tarv
