#include "Quendal.h"

#include "Identities.h"
#include "QuendalModel.h"

namespace growth {

namespace {

class Quendal final : public RefCounted<IQuendal> {
public:
    Result QueryInterface(const char *iid, void **out) override
    {
        if (!out)
            return ResultPointer;
        *out = nullptr;
        // The current and the earlier identity of _Quendal are the same interface.
        if (SameIdentity(iid, ids::InterfaceQuendal) || SameIdentity(iid, ids::InterfaceQuendalEarlier) ||
            SameIdentity(iid, InterfaceDispatch) || SameIdentity(iid, InterfaceUnknown)) {
            AddRef();
            *out = static_cast<IQuendal *>(this);
            return ResultOk;
        }
        return ResultNoInterface;
    }

    void EnvironmentalParameters(double &CurrentDate, bool &Metric, bool &EnvMetric, std::string &pEnvFile,
                                 int &TotalDays, rt::IntArray &pEnv, rt::IntArray &Period, rt::DoubleArray &Tc,
                                 rt::DoubleArray &pTc, rt::DoubleArray &Wind, rt::DoubleArray &pWind,
                                 rt::DoubleArray &Tp, rt::DoubleArray &pTp, rt::DoubleArray &Mud,
                                 rt::DoubleArray &pMud, rt::DoubleArray &RHc, rt::DoubleArray &pRHc,
                                 rt::DoubleArray &HRS, rt::DoubleArray &pHRS, std::string &MSG) override
    {
        quendal::EnvironmentalParameters(CurrentDate, Metric, EnvMetric, pEnvFile, TotalDays, pEnv, Period, Tc, pTc,
                                         Wind, pWind, Tp, pTp, Mud, pMud, RHc, pRHc, HRS, pHRS, MSG);
    }

    void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                      rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                      std::string &MSG) override
    {
        quendal::Inputs inputs;
        if (!quendal::ReadArguments(InVar, DataInArray, blnSettings, DataOutArray, BWMatrix, MSG, inputs))
            return;
        quendal::Results results(inputs.days);
        quendal::StartComposition(inputs, results);
        if (inputs.settings[quendal::SetMeanWeight])
            quendal::RunMeanWeight(inputs, results, MSG);
        else
            quendal::RunDynamic(inputs, results, MSG);
        quendal::CheckFinite(results);
        quendal::WriteResults(results, OutVar, DataOutArray);
    }

    void QuendalModel_OLD(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                          rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                          std::string &MSG) override
    {
        quendal::RunEarlierModel(InVar, DataInArray, blnSettings, OutVar, DataOutArray, BWMatrix, MSG);
    }
};

const ClassCreator registerQuendal(ids::ClassQuendal, &CreateQuendal);

} // namespace

Result CreateQuendal(const char *iid, void **out)
{
    if (!out)
        return ResultPointer;
    auto *object = new Quendal;
    const Result r = object->QueryInterface(iid, out);
    object->Release();
    return r;
}

} // namespace growth
