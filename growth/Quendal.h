#pragma once
// The class Quendal and its default interface _Quendal: the daily growth, intake, requirement and
// environment model. Every argument is passed by reference; the caller dimensions and owns every array
// and string, and the model writes the caller's elements in place. Conditions the model checks come back
// as text in MSG; any other fault (an index outside the caller's arrays, a division by zero, an overflow,
// a file error, a failing numerical method) fails the call with an rt::RuntimeError.

#include "AutoArray.h"
#include "ClassFactory.h"

#include <string>

namespace growth {

// Dispatch ids of the operations.
enum QuendalDispatchId : long {
    DispEnvironmentalParameters = 0x60030002,
    DispQuendalModel = 0x60030004,
    DispQuendalModel_OLD = 0x60030006,
};

class IQuendal : public IDispatchable {
public:
    // Daily environment arrays from period values or from a daily weather file.
    virtual void EnvironmentalParameters(double &CurrentDate, bool &Metric, bool &EnvMetric, std::string &pEnvFile,
                                         int &TotalDays, rt::IntArray &pEnv, rt::IntArray &Period,
                                         rt::DoubleArray &Tc, rt::DoubleArray &pTc, rt::DoubleArray &Wind,
                                         rt::DoubleArray &pWind, rt::DoubleArray &Tp, rt::DoubleArray &pTp,
                                         rt::DoubleArray &Mud, rt::DoubleArray &pMud, rt::DoubleArray &RHc,
                                         rt::DoubleArray &pRHc, rt::DoubleArray &HRS, rt::DoubleArray &pHRS,
                                         std::string &MSG) = 0;
    virtual void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                              rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                              std::string &MSG) = 0;
    virtual void QuendalModel_OLD(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                                  rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                                  std::string &MSG) = 0;
};

// A new Quendal object answering `iid` (one reference held by the caller), or the failure code.
Result CreateQuendal(const char *iid, void **out);

} // namespace growth
