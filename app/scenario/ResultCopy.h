#pragma once
// Taking the results out as text: "&Copy" of the "Simulation" page (the result grid) and of the "Report"
// page (the report text), and "&View", which opens the report in the desktop's text editor.

#include <QString>

namespace tarv {

struct GridState;
struct GrowState;

// Pages of the "&Copy" buttons, by the button's index.
namespace CopyPage {
constexpr int ResultGrid = 0, Report = 1;
}

// Every row of the grid from its heading row on: each cell followed by "; ", each row by CR LF.
QString GridClipboardText(const GridState &grid);

// Puts the page's text on the clipboard and says whether it arrived.
void CopyResults(const GrowState &window, int page);

// Opens the report text in the desktop's text editor through a private file (readable by the user
// alone, removed when the program ends), and puts it on the clipboard. An empty report does nothing.
// When no program can open the file, a message names it and says so; the report stays on the clipboard.
void ViewReport(const GrowState &window);

} // namespace tarv
