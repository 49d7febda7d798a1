#pragma once
// The growth model as the projection runs call it: one daily-model call over a whole span, every array
// dimensioned and owned by the caller and written in place. The program's model is the library's Quendal;
// tests put a recording model in its place.

#include "AutoArray.h"

#include <string>

namespace tarv {

class GrowthModel {
public:
    virtual ~GrowthModel() = default;
    // Runs days 0 to InVar(0). A fault fails the call with an rt::RuntimeError; conditions the model
    // checks come back as text in MSG.
    virtual void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                              rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                              std::string &MSG) = 0;
};

// The process's one Quendal of the growth library, created through the library's class factory on the
// first call that needs it and kept until the process ends. A failed creation fails that call with
// error 429 and is tried again on the next one.
GrowthModel &ProcessGrowthModel();

} // namespace tarv
