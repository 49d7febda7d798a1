#pragma once
// The table of changes in final shrunk body weight that common implant strategies bring, for steers
// and heifers, as the text window shows it.

#include <QString>

namespace tarv {

class frmInfo;

// The whole text: lines ended by CR LF, the last line without one.
QString ImplantStrategyTableText();

// A new text window holding the table (caption and tag "Info", 7500 x 6500 twips), not yet shown.
frmInfo *OpenImplantStrategyTable();
// Shows the table in a new text window, modal; returns when the window is closed.
void ShowImplantStrategyTable();

} // namespace tarv
