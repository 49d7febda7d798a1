#pragma once
// The daily result grid of the "Simulation" page (47 columns: day, date, the day's diet and weather
// inputs and the model's daily results), the end-point text under it and the fixed date column.

#include "feeding/GridState.h"
#include "feeding/ProjectionRunState.h"
#include "feeding/ScenarioSheet.h"

#include <QString>

#include <functional>

namespace tarv {

inline constexpr int ResultGridColumns = 47;

// The width of a text in the window's font, in twips.
using TextWidthTwips = std::function<int(const QString &text)>;

// Empties the grid to its heading row: 1 row, 47 centred columns, metric or English headings.
// Column widths and the fixed columns stay.
void SetResultGridLabels(GridState &grid, bool metric);

// Fills rows 1 to SimulationDays + 1 of a grid laid out by SetResultGridLabels and sized to
// SimulationDays + 2 rows, sets the width of every column to fit its heading and every day, and
// returns the end-point text. The first simulation date is the scenario's typed first date, or today
// when that is no date; it is written into the run state.
QString SetResults(const ScenarioSheet &scenario, ProjectionRunState &run, GridState &grid, const TextWidthTwips &textWidth);

// The five end-point lines: label, day, and the day's date ("Select    :120 (Jun/29/24)").
QString DTFText(const ProjectionRunState &run);

// A value as the grid shows it: Format(value, "0.00").
QString FormatTwoDecimals(double value);

} // namespace tarv
