#pragma once
// The quick-summary lines collect in the shared default text window; everything reads and writes their
// text through these two functions.

#include "group_projection/Report.h"

#include <QString>

namespace tarv {

// The text of the shared default text window; empty while that window is not open (nothing is opened).
QString QuickSummaryText();
// Replaces that text, opening the window (hidden) when it is not open yet.
void SetQuickSummaryText(const QString &text);

// Appends the quick summary of a run to the shared text window: the header first when its text is empty,
// and then the window is widened, kept on top and shown, and the active window gets the focus back.
void AppendQuickSummary(const QuickSummaryLines &lines);

} // namespace tarv
