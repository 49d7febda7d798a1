#pragma once
// The choice of what a result-grid printout prints.

#include <QList>

namespace tarv {

// What the opener prints: the ticked items (indexes into the list) over days first to last.
struct PrintGrowthSelection {
    bool print = false;          // false: nothing is printed ("&Cancel", or an empty day range)
    long firstDay = 1;
    long lastDay = 0;
    QList<int> columns;
    // A day box whose text is not a whole number: the run-time error of reading it (13 "Type mismatch",
    // 6 "Overflow"), 0 when both boxes read well.
    int dayError = 0;
};

} // namespace tarv
