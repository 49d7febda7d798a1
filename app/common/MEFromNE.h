#pragma once
// Metabolizable energy of a diet from its net energy for maintenance or for gain, by inverting
//   NEm = 1.37 ME - 0.138 ME^2 + 0.0105 ME^3 - 1.12
//   NEg = 1.42 ME - 0.174 ME^2 + 0.0122 ME^3 - 1.65
// (all Mcal/kg).

namespace tarv {

// The forward equations (NEm before any ionophore multiplier).
double NEmFromME(double me);
double NEgFromME(double me);

// ME for the given NEm when it is above 0, else for the given NEg when it is above 0; 0 when neither
// is above 0 or the cubic has no positive real root. A failure of the roots operation is raised.
double MEFromNE(double nem, double neg);

} // namespace tarv
