#pragma once
// The economic summary window of one animal's model pass: its table in a text window of its own.

#include "AutoArray.h"
#include "common/CumulativeResults.h"

#include <QString>

namespace tarv {

class frmInfo;

// ShowEconomicsProc: a new text window holding the table, shown without waiting. A failure (an array too
// short) is raised before any window is made.
frmInfo *ShowEconomicsProc(const QString &animalId, int dayCount, const rt::DoubleArray &dietCost,
                           const rt::DoubleArray &dmi, const CumulativeResults &results);

} // namespace tarv
