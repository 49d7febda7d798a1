#include "ModelClasses.h"

#include "Identities.h"
#include "Oltjen.h"
#include "Williams.h"

namespace growth {

namespace {

template <typename Interface>
Result Answer(Interface *self, const char *iid, const char *own, void **out)
{
    if (!out)
        return ResultPointer;
    *out = nullptr;
    if (SameIdentity(iid, own) || SameIdentity(iid, InterfaceDispatch) || SameIdentity(iid, InterfaceUnknown)) {
        self->AddRef();
        *out = self;
        return ResultOk;
    }
    return ResultNoInterface;
}

class OltjenObject final : public RefCounted<IOltjen> {
public:
    Result QueryInterface(const char *iid, void **out) override
    {
        return Answer<IOltjen>(this, iid, ids::InterfaceOltjen, out);
    }
    void OltjenModel(double &BW, float &Cond, float &FS, short &Sex, double &I7, rt::DoubleArray &GrowthMatrix,
                     rt::DoubleArray &OutputMatrix, std::string &ResultText, bool &EmptyFat, double &iEBF) override
    {
        model_.OltjenModel(BW, Cond, FS, Sex, I7, GrowthMatrix, OutputMatrix, ResultText, EmptyFat, iEBF);
    }
    std::string USDAGrade(float &QG, float &CFat) override { return model_.USDAGrade(QG, CFat); }

private:
    Oltjen model_;
};

class WilliamsObject final : public RefCounted<IWilliams> {
public:
    Result QueryInterface(const char *iid, void **out) override
    {
        return Answer<IWilliams>(this, iid, ids::InterfaceWilliams, out);
    }
    void Daily() override { model_.Daily(); }
    void Derivs() override { model_.Derivs(); }
    void Inputs() override { model_.Inputs(); }
    void Initial() override { model_.Initial(); }
    double Kon(double &var1, double &var2, double &ncon, double &tol) override
    {
        return model_.Kon(var1, var2, ncon, tol);
    }
    double Max(double &a, double &b) override { return model_.Max(a, b); }
    double Min(double &a, double &b) override { return model_.Min(a, b); }
    void Output() override { model_.Output(); }
    void WilliamsModel(rt::DoubleArray &Coefficients, rt::DoubleArray &vAnimal, rt::DoubleArray &vGrowth,
                       rt::DoubleArray &vOutput, rt::DoubleArray &vDataResultOutput, std::string &vResultTextOutput,
                       std::string &NumberFormat) override
    {
        model_.WilliamsModel(Coefficients, vAnimal, vGrowth, vOutput, vDataResultOutput, vResultTextOutput,
                             NumberFormat);
    }
    void Startval() override { model_.Startval(); }
    void Statecon() override { model_.Statecon(); }
    void Statevnt() override { model_.Statevnt(); }

private:
    Williams model_;
};

template <typename Object>
Result Create(const char *iid, void **out)
{
    if (!out)
        return ResultPointer;
    auto *object = new Object;
    const Result r = object->QueryInterface(iid, out);
    object->Release();
    return r;
}

const ClassCreator registerOltjen(ids::ClassOltjen, &CreateOltjen);
const ClassCreator registerWilliams(ids::ClassWilliams, &CreateWilliams);

} // namespace

Result CreateOltjen(const char *iid, void **out) { return Create<OltjenObject>(iid, out); }
Result CreateWilliams(const char *iid, void **out) { return Create<WilliamsObject>(iid, out); }

} // namespace growth
