#pragma once
// A grid of texts as a window shows it (a flex grid): the result grid a group run fills, the periods and
// the monthly environment table of a scenario.

#include <QString>

#include <vector>

namespace tarv {

// A flex grid: its cells as text, row 0 and column 0 the fixed ones.
struct GridState {
    int rows = 0;
    int cols = 0;
    std::vector<std::vector<QString>> cells;   // [row][col]
    std::vector<int> colWidth;                 // twips; 0 = the grid's own choice
    std::vector<int> colAlign;                 // 0 left, 1 centre, 2 right
    bool enabled = true;
    int row = 0;                               // the current cell
    int col = 0;
    int fixedCols = 1;                         // columns that stay in view when scrolling sideways
    // Counts changes of the layout and texts; a writer of a large grid calls Touch() so that the window
    // redraws it only when it changed.
    unsigned long long revision = 0;
    void Touch() { ++revision; }

    void Resize(int rows, int cols);
    QString &Cell(int r, int c) { return cells.at(size_t(r)).at(size_t(c)); }
    const QString &Cell(int r, int c) const { return cells.at(size_t(r)).at(size_t(c)); }
};

} // namespace tarv
