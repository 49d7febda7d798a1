#pragma once
// Inside the Quendal model: the arguments as read at the start of a call, the daily series, and the
// modes that fill them.

#include "AutoArray.h"
#include "ModelSlots.h"

#include <array>
#include <string>
#include <vector>

namespace growth::quendal {

// The call's slots by name.
using namespace slot;

// Daily series of several quantities in one block, all 0 after Resize: table[column][day], days 0 to
// D. The block holds one day after the other (a day's columns side by side, column 0 unused), as the
// call arrays hold them, so that a day is read or written in one piece. The block is the calling
// thread's buffer for the table's slot, kept between calls so that a call allocates nothing once the
// thread has run one of the same length.
class SeriesTable {
public:
    enum Slot { InputSlot, ResultSlot };
    explicit SeriesTable(Slot slot) : slot_(slot) {}
    SeriesTable(const SeriesTable &) = delete;
    SeriesTable &operator=(const SeriesTable &) = delete;

    // One quantity's days.
    template <typename Value>
    class Series {
    public:
        Series(Value *first, std::size_t stride) : first_(first), stride_(stride) {}
        Value &operator[](int day) const { return first_[static_cast<std::size_t>(day) * stride_]; }

    private:
        Value *first_;
        std::size_t stride_;
    };

    void Resize(int columns, int days)
    {
        thread_local std::vector<double> buffers[2];
        auto &buffer = buffers[slot_];
        days_ = days;
        columns_ = static_cast<std::size_t>(columns);
        buffer.assign(columns_ * (static_cast<std::size_t>(days) + 1), 0.0);
        data_ = buffer.data();
    }
    Series<double> operator[](int column) { return {data_ + column, columns_}; }
    Series<const double> operator[](int column) const { return {data_ + column, columns_}; }
    // Columns 0 to columns - 1 of one day.
    double *Day(int day) { return data_ + static_cast<std::size_t>(day) * columns_; }
    const double *Day(int day) const { return data_ + static_cast<std::size_t>(day) * columns_; }
    // Every value of every day.
    const double *begin() const { return data_; }
    const double *end() const { return data_ + columns_ * (static_cast<std::size_t>(days_) + 1); }
    int days() const { return days_; }

private:
    Slot slot_;
    int days_ = 0;
    std::size_t columns_ = 0;
    double *data_ = nullptr;
};

struct Inputs {
    int days = 0;                 // D
    double inVar[16] = {};        // as read (items 1, 3, 4 and 10 narrowed to 32-bit floats)
    bool settings[11] = {};
    double srw = 478.0;
    double a1 = 0.0;
    bool haveWeighings = false;
    rt::DoubleArray weighDays, weighWeights;
    SeriesTable in{SeriesTable::InputSlot};   // DataInArray columns 1 to 16, days 0 to D
    double sbw0 = 0.0;

    double age() const { return inVar[1]; }
    double multipliers() const { return inVar[2] * inVar[3] * inVar[4]; }
    double fsbw() const { return inVar[9]; }
    double m10() const { return inVar[10]; }
    double kf() const { return inVar[12]; }
    double kp() const { return inVar[13]; }
};

struct Results {
    SeriesTable out{SeriesTable::ResultSlot};   // DataOutArray columns 1 to 34, days 0 to D
    double outVar[8] = {};    // items 1 to 7

    explicit Results(int days) { out.Resize(OutColumns, days); }
};

// Appends a model message: a line break first when MSG already holds text.
void AddMessage(std::string &msg, const char *text);

inline constexpr const char *MsgDays = ". Number of simulations days is negative or zero";
inline constexpr const char *MsgNegativeAdg = ". RE cannot be computed with negative ADG: RE set to zero";
inline constexpr const char *MsgKgNotConverged = ". Could not converge kG. Tyr another kG adjustment method";

// Reads InVar items 0 to lastInVar, the day count, blnSettings, the weighings, DataInArray and the
// initial weight, in that order. False when there is nothing to simulate (D below 1): nothing after
// InVar has been read then.
bool ReadArguments(const rt::DoubleArray &InVar, const rt::DoubleArray &DataInArray, const rt::BoolArray &blnSettings,
                   const rt::DoubleArray &DataOutArray, const rt::DoubleArray &BWMatrix, Inputs &inputs,
                   int lastInVar = 15);

// Rounds to the nearest whole number, halves to the even one; error 6 beyond the 32-bit range.
int RoundHalfEven(double value);

// Body fat and empty-body fat of day 0.
void StartComposition(const Inputs &inputs, Results &results);

// The day loop shared by the dynamic mode and the earlier model.
struct DayLoopOptions {
    // True: the energy steps are skipped and every day gains InVar(7) when that is above 0 (the earlier
    // model's mean-body-weight mode).
    bool steadyGain = false;
    // Records a day whose kG adjustment did not settle.
    void (*kgMessage)(std::string &msg) = nullptr;
};
struct DayLoopTotals {
    double dmi = 0.0, feedCost = 0.0, dietCost = 0.0;   // sums over days 1 to D
    double nem = 0.0, neg = 0.0, me = 0.0;              // diet energies summed over days 1 to D
};
DayLoopTotals RunDayLoop(const Inputs &inputs, Results &results, std::string &MSG, const DayLoopOptions &options);
// Shifts the carcass percentages to the wanted dressing percentage at the end-point day.
void DressingShift(const Inputs &inputs, Results &results);

void RunDynamic(const Inputs &inputs, Results &results, std::string &MSG);
void RunMeanWeight(const Inputs &inputs, Results &results, std::string &MSG);

// Fails with error 6 when a result is not a finite number.
void CheckFinite(const Results &results);
// OutVar items 1 to lastOutVar, then DataOutArray columns 1 to 34 for days 0 to D.
void WriteResults(const Results &results, rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray,
                  int lastOutVar = 7);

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
