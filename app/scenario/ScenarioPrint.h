#pragma once
// The scenario window's "Pr&int": the printout that the shown tabs select, printed from the window's
// state.

#include "GrowState.h"
#include "group_projection/PrintScenario.h"

namespace tarv {

class GrowController;

// Which printout the shown tabs select.
Printout PrintoutOfTabs(const GrowState &window);
// The name of the printer document of the shown tabs: the window's caption and the printout's kind.
QString PrintDocumentName(const GrowState &window);

// Prints what the shown tabs select, after committing open cell editors. A tab without a printout
// prints only the common ending (a blank page). Any failure shows its description and ends the
// document with what was sent.
void PrintScenarioWindow(GrowController &window, const PrintRequest &request);

} // namespace tarv
