#pragma once
// Inside the Quendal model: the arguments as read at the start of a call, the daily series, and the
// modes that fill them.

#include "AutoArray.h"

#include <array>
#include <string>
#include <vector>

namespace growth::quendal {

// DataInArray columns.
enum InColumn {
    InBCS = 1, InWind, InTc, InRH, InHRS, InMud, InME, InNEm, InNEg, InRDMI, InCoat, InDepth, InHide, InAct,
    InCost, InTp,
    InColumns = 17
};

// DataOutArray columns.
enum OutColumn {
    SBW = 1, EqSBW, BFAF, EqCW, Comp, CETI, DMIAFN, DMIAF, MudFactor, HairCoat, DMI, EI, TI, SA, NEmReq, RE, HE, IN,
    LCT, MEcs, NEmcs, FFM, FeedForGain, REcs, SWG, CWP, CW, EWG, FIG, FAT, EBF, YG, FeedCost, HideAdj,
    OutColumns = 35
};

// blnSettings items.
enum Setting {
    SetBeef = 0, SetDairy = 2, SetBias = 3, SetEnvironment = 4, SetColdStress = 5, SetMeanWeight = 6,
    SetWeighings = 7, SetKgAdjustment = 8, SetProteinGain = 9, SetAcclimatization = 10
};

struct Inputs {
    int days = 0;                 // D
    double inVar[16] = {};        // as read (items 1, 3, 4 and 10 narrowed to 32-bit floats)
    bool settings[11] = {};
    double srw = 478.0;
    double a1 = 0.0;
    bool haveWeighings = false;
    rt::DoubleArray weighDays, weighWeights;
    std::array<std::vector<double>, InColumns> in;   // days 0 to D
    double sbw0 = 0.0;

    double age() const { return inVar[1]; }
    double multipliers() const { return inVar[2] * inVar[3] * inVar[4]; }
    double fsbw() const { return inVar[9]; }
    double m10() const { return inVar[10]; }
    double kf() const { return inVar[12]; }
    double kp() const { return inVar[13]; }
};

struct Results {
    std::array<std::vector<double>, OutColumns> out;   // days 0 to D, column 0 unused
    double outVar[8] = {};                             // items 1 to 7

    explicit Results(int days)
    {
        for (auto &series : out)
            series.assign(static_cast<std::size_t>(days) + 1, 0.0);
    }
};

// Appends a model message: a line break first when MSG already holds text.
void AddMessage(std::string &msg, const char *text);

inline constexpr const char *MsgDays = ". Number of simulations days is negative or zero";
inline constexpr const char *MsgNegativeAdg = ". RE cannot be computed with negative ADG: RE set to zero";
inline constexpr const char *MsgKgNotConverged = ". Could not converge kG. Tyr another kG adjustment method";

// Reads InVar, the day count, blnSettings, the weighings, DataInArray and the initial weight, in that
// order. False (after adding the day-count message) when there is nothing to simulate.
bool ReadArguments(const rt::DoubleArray &InVar, const rt::DoubleArray &DataInArray, const rt::BoolArray &blnSettings,
                   const rt::DoubleArray &DataOutArray, const rt::DoubleArray &BWMatrix, std::string &MSG,
                   Inputs &inputs);

// Rounds to the nearest whole number, halves to the even one; error 6 beyond the 32-bit range.
int RoundHalfEven(double value);

// Body fat and empty-body fat of day 0.
void StartComposition(const Inputs &inputs, Results &results);

void RunDynamic(const Inputs &inputs, Results &results, std::string &MSG);
void RunMeanWeight(const Inputs &inputs, Results &results, std::string &MSG);

// Fails with error 6 when a result is not a finite number.
void CheckFinite(const Results &results);
// OutVar items 1 to 7, then DataOutArray columns 1 to 34 for days 0 to D.
void WriteResults(const Results &results, rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray);

} // namespace growth::quendal

namespace growth::quendal {

// The earlier model, through the same arguments.
void RunEarlierModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                     rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                     std::string &MSG);

// Daily environment arrays from period values or from the daily weather file.
void EnvironmentalParameters(double &CurrentDate, bool &Metric, bool &EnvMetric, std::string &pEnvFile,
                             int &TotalDays, rt::IntArray &pEnv, rt::IntArray &Period, rt::DoubleArray &Tc,
                             rt::DoubleArray &pTc, rt::DoubleArray &Wind, rt::DoubleArray &pWind,
                             rt::DoubleArray &Tp, rt::DoubleArray &pTp, rt::DoubleArray &Mud, rt::DoubleArray &pMud,
                             rt::DoubleArray &RHc, rt::DoubleArray &pRHc, rt::DoubleArray &HRS,
                             rt::DoubleArray &pHRS, std::string &MSG);

} // namespace growth::quendal
