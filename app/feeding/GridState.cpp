#include "GridState.h"

#include <algorithm>

namespace tarv {

void GridState::Resize(int r, int c)
{
    // Like a flex grid, cells that stay keep their text.
    rows = r;
    cols = c;
    Touch();
    cells.resize(size_t(r));
    for (auto &line : cells)
        line.resize(size_t(c));
    colWidth.resize(size_t(c), 0);
    colAlign.resize(size_t(c), 0);
    row = std::min(std::max(row, r > 1 ? 1 : 0), r - 1);
    col = std::min(std::max(col, c > 1 ? 1 : 0), c - 1);
}

} // namespace tarv
