#pragma once
// The quick-summary lines collect in the shared default text window; everything reads and writes their
// text through these two functions.

#include <QString>

namespace tarv {

// The text of the shared default text window; empty while that window is not open (nothing is opened).
QString QuickSummaryText();
// Replaces that text, opening the window (hidden) when it is not open yet.
void SetQuickSummaryText(const QString &text);

} // namespace tarv
