#pragma once
// The economic summary of one animal's model pass: its daily economics as a fixed-width table of 172
// characters a line (shown in a text window of its own by windows/EconomicSummaryWindow.h).

#include "AutoArray.h"
#include "common/CumulativeResults.h"

#include <QString>

namespace tarv {

// Width of a line of the table, without its CR LF.
inline constexpr int EconomicSummaryLineWidth = 172;

// The table: the heading line, then one line for each day from 1 to dayCount, each followed by CR LF.
// dietCost ($ per kg DM) and dmi (kg) are the pass's daily arrays. Raises rt::RuntimeError 9 when an
// array does not reach dayCount.
QString EconomicSummaryText(int dayCount, const rt::DoubleArray &dietCost, const rt::DoubleArray &dmi,
                            const CumulativeResults &results);

// "Economic Summary for Animal ID# " and the animal's identifier.
QString EconomicSummaryCaption(const QString &animalId);

} // namespace tarv
