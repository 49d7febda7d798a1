#pragma once
// The Oltjen growth and body-composition model of beef cattle and its USDA quality-grade text.
// Every argument is passed by reference, as the automation interface passes it.

#include "AutoArray.h"

#include <string>

namespace growth {

class Oltjen {
public:
    Oltjen() = default;

    // Grows one animal day by day through the feeding periods of GrowthMatrix (rows 1.., fields 1 to 6:
    // days, intake kg/d, ME, NEm, NEg, I7 switch). OutputMatrix(day, 1 to 7) receives day, live weight,
    // empty body weight, mature weight, synthesis capacity, fat % and quality-grade score; ResultText gets
    // one line per day appended. BW is the initial live weight and, on return, that of the last day.
    // A run-time fault ends the run: its number and description are appended to ResultText.
    void OltjenModel(double &BW, float &Cond, float &FS, short &Sex, double &I7, rt::DoubleArray &GrowthMatrix,
                     rt::DoubleArray &OutputMatrix, std::string &ResultText, bool &EmptyFat, double &iEBF);

    // The USDA quality-grade text of a score; a score of 0 is first computed from CFat (fat %) and written
    // back into QG.
    std::string USDAGrade(float &QG, float &CFat);
};

} // namespace growth
