/*
 * A call is recorded in two halves: its inputs are copied before anything can fail, its outputs
 * once an answer exists. In between it may raise a scripted error, go to the inner model or be
 * answered from scripted columns. A call that raises therefore stays in the record without
 * outputs.
 */
#include "RecordingGrowthModel.h"

#include "RuntimeError.h"

namespace tarv::test {

void RecordingGrowthModel::QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray,
                                        rt::BoolArray &blnSettings, rt::DoubleArray &OutVar,
                                        rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix, std::string &MSG)
{
    Call call;
    call.InVar = InVar;
    call.DataInArray = DataInArray;
    call.blnSettings = blnSettings;
    call.initialSBW = DataOutArray(1, 0);
    call.weighingsGiven = BWMatrix.IsDimensioned();
    call.messageIn = MSG;
    calls.push_back(call);
    // The countdown goes first, so a call it fails never reaches failsOn.
    if (failures > 0) {
        --failures;
        rt::Raise(rt::ErrDivisionByZero, "Growth.Quendal");
    }
    if (failsOn && failsOn(calls.back()))
        rt::Raise(rt::ErrDivisionByZero, "Growth.Quendal");
    if (inner_) {
        inner_->QuendalModel(InVar, DataInArray, blnSettings, OutVar, DataOutArray, BWMatrix, MSG);
    } else {
        const int days = int(InVar(0));
        // Read before the loop, because day 0 overwrites this cell.
        const double initial = DataOutArray(1, 0);
        for (int d = 0; d <= days; ++d) {
            for (int c = 2; c <= 34; ++c)
                DataOutArray(c, d) = Plain(c, d);
            DataOutArray(1, d) = weight ? weight(d, initial) : initial + gain * d;
            DataOutArray(26, d) = 60 + 0.01 * d;                               // carcass %
            // From 300 at a gain of 1.5, day 100 has weight 450 and 61 %, so 274.5 here.
            DataOutArray(27, d) = DataOutArray(26, d) * DataOutArray(1, d) / 100;
            DataOutArray(31, d) = 20 + 0.05 * d;                               // empty-body fat %
            DataOutArray(32, d) = 2 + 0.01 * d;                                // yield grade
        }
        // Runs last, so it can replace any default; column 27 is not recomputed from a weight
        // changed here.
        if (fill)
            fill(DataOutArray, days);
        if (outputs)
            outputs(calls.back(), OutVar);
        MSG = message;
    }
    calls.back().DataOutArray = DataOutArray;
    calls.back().OutVar = OutVar;
}

} // namespace tarv::test
