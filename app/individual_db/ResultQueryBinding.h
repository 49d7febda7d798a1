#pragma once
// The closing stage of the results step: the results grid bound to the stored result query that the run
// mode and the grouping options of the database tab choose, and its columns fitted to their contents.

#include "ResultGrid.h"
#include "RunOptions.h"

#include <QString>

#include <functional>

namespace tarv {

// The width of a text in the window's font, in twips.
using TextWidth = std::function<int(const QString &text)>;

// The stored result query for the options: by animal ("ResultProjection_Individual",
// "ResultPerformance_Individual", "ResultPerformance_Individual_AllPeriods") or grouped by pen, owner and
// sex in that order with "Sum" or "Avg". Empty when "Animal" is not ticked and no grouping is either.
QString ResultRecordSource(const RunOptions &options);

// Binds the grid to the database at databasePath and to the query of the options (the record source
// stays when none is chosen), reads every record, then, when "Auto resize columns to fit field size" is
// ticked, makes each column as wide as the largest of its caption and its values in every row, each with
// an "A" appended, and centres it. Reports nothing: a query that cannot be read leaves the grid empty,
// and a read that gives up on a database held by another program keeps what the grid showed (grid.busy);
// either gives false. Without textWidth texts are measured in the program's font (100 twips a character
// where the program has no screen).
bool BindResultQuery(ResultDataControl &source, ResultGridState &grid, const QString &databasePath,
                     const RunOptions &options, const TextWidth &textWidth = {});

} // namespace tarv
