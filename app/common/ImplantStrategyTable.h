#pragma once
// The table of changes in final shrunk body weight that common implant strategies bring, for steers
// and heifers, as the text window shows it.

#include <QString>

namespace tarv {

// The whole text: lines ended by CR LF, the last line without one.
QString ImplantStrategyTableText();

} // namespace tarv
