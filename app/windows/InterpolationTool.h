#pragma once
// The interpolation and regression tool's logic: two grids of text cells (known points and X values
// to estimate), their row counts, the chosen method, the floating cell editors and "&Estimate".
// The window only shows this state and forwards its events here.

#include "CellEditor.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarv {

// One flex grid with its floating editor. Row 0 holds the headings, column 0 the row numbers.
struct InterpolationGrid {
    QVector<QStringList> cells;   // rows, each of 3 columns
    int row = 1;                  // current cell
    int col = 1;
    CellEditorState editor;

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

class InterpolationController {
public:
    explicit InterpolationController(InterpolationState &state) : s_(state) {}

    // The window's load: 6 rows of 3 columns in both grids, headings, row numbers, editors emptied.
    void Load();
    void AssignRowNumbers();
    // "Apply" of a grid's row count (0: Text1 for FG1, 1: Text2 for FG2).
    void Apply(int grid);
    // "&Estimate": commits open editors first, so that what is typed counts. Reports through the desktop
    // services.
    void Estimate();

    // The floating editor of a grid (Enter stores the text and keeps the cell).
    CellEditor &Editor(int grid) { return editors_[grid]; }

private:
    // A grid's cells as its editor sees them.
    class Cells final : public EditorGrid {
    public:
        explicit Cells(InterpolationGrid &grid) : g(grid) {}
        int Rows() const override { return g.Rows(); }
        int Cols() const override { return 3; }
        int Row() const override { return g.row; }
        int Col() const override { return g.col; }
        void SetCurrent(int row, int col) override
        {
            g.row = row;
            g.col = col;
        }
        QString Text(int row, int col) const override { return g.Cell(row, col); }
        void SetText(int row, int col, const QString &text) override { g.Cell(row, col) = text; }

    private:
        InterpolationGrid &g;
    };

    InterpolationState &s_;
    Cells cells_[2] = {Cells(s_.grids[0]), Cells(s_.grids[1])};
    CellEditor editors_[2] = {CellEditor(cells_[0], s_.grids[0].editor, {1, 1, false}),
                              CellEditor(cells_[1], s_.grids[1].editor, {1, 1, false})};
};

// The estimate of the chosen method at X for the points (xs, ys). Raises rt::RuntimeError on failure.
double EstimateAt(int method, const QVector<double> &xs, const QVector<double> &ys, double x);

} // namespace tarv
