#pragma once
// The classes Oltjen and Williams as creatable objects with their default interfaces _Oltjen and
// _Williams. Every argument is passed by reference, as for Quendal. Both interfaces are dual: a late-bound
// call names the operation by its dispatch id; an operation with a result takes one more argument after
// its own, which receives the result.

#include "AutoArray.h"
#include "ClassFactory.h"

#include <string>

namespace growth {

// Dispatch ids of the operations.
enum ModelDispatchId : long {
    DispOltjenModel = 0x60030008,
    DispUSDAGrade = 0x60030009,
    DispDaily = 0x60030030,
    DispDerivs = 0x60030031,
    DispInputs = 0x60030032,
    DispInitial = 0x60030033,
    DispKon = 0x60030034,
    DispMax = 0x60030035,
    DispMin = 0x60030036,
    DispOutput = 0x60030037,
    DispWilliamsModel = 0x60030038,
    DispStartval = 0x60030039,
    DispStatecon = 0x6003003A,
    DispStatevnt = 0x6003003B,
};

class IOltjen : public IDispatchable {
public:
    virtual void OltjenModel(double &BW, float &Cond, float &FS, short &Sex, double &I7,
                             rt::DoubleArray &GrowthMatrix, rt::DoubleArray &OutputMatrix, std::string &ResultText,
                             bool &EmptyFat, double &iEBF) = 0;
    virtual std::string USDAGrade(float &QG, float &CFat) = 0;
};

class IWilliams : public IDispatchable {
public:
    virtual void Daily() = 0;
    virtual void Derivs() = 0;
    virtual void Inputs() = 0;
    virtual void Initial() = 0;
    virtual double Kon(double &var1, double &var2, double &ncon, double &tol) = 0;
    virtual double Max(double &a, double &b) = 0;
    virtual double Min(double &a, double &b) = 0;
    virtual void Output() = 0;
    virtual void WilliamsModel(rt::DoubleArray &Coefficients, rt::DoubleArray &vAnimal, rt::DoubleArray &vGrowth,
                               rt::DoubleArray &vOutput, rt::DoubleArray &vDataResultOutput,
                               std::string &vResultTextOutput, std::string &NumberFormat) = 0;
    virtual void Startval() = 0;
    virtual void Statecon() = 0;
    virtual void Statevnt() = 0;
};

// New objects answering `iid` (one reference held by the caller), or the failure code.
Result CreateOltjen(const char *iid, void **out);
Result CreateWilliams(const char *iid, void **out);

} // namespace growth
