#pragma once
// A growth model double: records every call's inputs and answers with scripted daily results, or hands
// the call on to another model (the library's) and records what that one wrote.

#include "group_projection/GrowthModel.h"

#include <functional>
#include <string>
#include <vector>

namespace tarv::test {

class RecordingGrowthModel final : public GrowthModel {
public:
    RecordingGrowthModel() = default;
    // Hands every call on to `inner` and records its output.
    explicit RecordingGrowthModel(GrowthModel &inner) : inner_(&inner) {}

    struct Call {
        rt::DoubleArray InVar, DataInArray, DataOutArray;   // DataOutArray as the model left it
        rt::DoubleArray OutVar;                              // as the model left it
        rt::BoolArray blnSettings;
        double initialSBW = 0;       // DataOutArray(1, 0) handed in
        bool weighingsGiven = false; // BWMatrix was dimensioned
        std::string messageIn;       // MSG handed in
    };
    std::vector<Call> calls;

    // Scripted results (without an inner model). Shrunk body weight of a day: by default the initial
    // weight plus `gain` kg a day.
    double gain = 1.5;
    std::function<double(int day, double initialSBW)> weight;
    // Further columns of the day, after the defaults: (DataOutArray, days).
    std::function<void(rt::DoubleArray &out, int days)> fill;
    // The call's totals in OutVar (left 0 without it): (the call's inputs, OutVar).
    std::function<void(const Call &call, rt::DoubleArray &OutVar)> outputs;
    // Text returned in MSG.
    std::string message;
    // Calls that fail with error 11 before the model answers again.
    int failures = 0;
    // Besides: a call for which this is true fails with error 11 (the call as recorded).
    std::function<bool(const Call &)> failsOn;

    void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                      rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                      std::string &MSG) override;

    // Scripted value of a column the defaults fill with a plain number: column + day / 1000.
    static double Plain(int column, int day) { return column + day / 1000.0; }

private:
    GrowthModel *inner_ = nullptr;
};

} // namespace tarv::test
