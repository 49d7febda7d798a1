#pragma once
// The scenario window's controls, built page by page at the places and sizes of its design.

#include <QString>

namespace tarv {

class frmGrow;

// Makes every control of the window, registered under its name, with its events wired to the window.
void BuildGrowLayout(frmGrow &window);

// A caption as a label shows it: "&&" shows one ampersand.
QString LabelText(const QString &caption);

} // namespace tarv
