#pragma once
// The classes Oltjen and Williams as creatable objects with their default interfaces _Oltjen and
// _Williams. Every argument is passed by reference, as for Quendal.

#include "AutoArray.h"
#include "ClassFactory.h"

#include <string>

namespace growth {

class IOltjen : public IObject {
public:
    virtual void OltjenModel(double &BW, float &Cond, float &FS, short &Sex, double &I7,
                             rt::DoubleArray &GrowthMatrix, rt::DoubleArray &OutputMatrix, std::string &ResultText,
                             bool &EmptyFat, double &iEBF) = 0;
    virtual std::string USDAGrade(float &QG, float &CFat) = 0;
};

class IWilliams : public IObject {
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
