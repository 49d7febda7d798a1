/*
 * Implements the Quendal object, reachable through typed calls or by dispatch id. Invoke checks
 * and unpacks the arguments, then calls the same methods as a typed caller, so both routes share
 * one behaviour. The model methods run their work inside Guarded and add no data members to the
 * object; everything passes through the caller's arrays. A current-model run reads its inputs,
 * sets the starting composition, simulates one of two modes, checks the results and only then
 * writes them.
 */
#include "Quendal.h"

#include "Dispatch.h"
#include "Identities.h"
#include "QuendalModel.h"
#include "RuntimeError.h"

namespace growth {

namespace {

class Quendal final : public RefCounted<IQuendal> {
public:
    Result QueryInterface(const char *iid, void **out) override
    {
        // A null out has nowhere to receive a result. Otherwise it is cleared first, so an unknown
        // identity leaves the caller with null.
        if (!out)
            return ResultPointer;
        *out = nullptr;
        // The current and the earlier identity of _Quendal are the same interface.
        if (SameIdentity(iid, ids::InterfaceQuendal) || SameIdentity(iid, ids::InterfaceQuendalEarlier) ||
            SameIdentity(iid, InterfaceDispatch) || SameIdentity(iid, InterfaceUnknown)) {
            // The pointer handed out carries its own reference, which the caller must release.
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
        Guarded([&] {
            quendal::EnvironmentalParameters(CurrentDate, Metric, EnvMetric, pEnvFile, TotalDays, pEnv, Period, Tc,
                                             pTc, Wind, pWind, Tp, pTp, Mud, pMud, RHc, pRHc, HRS, pHRS, MSG);
        });
    }

    void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                      rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                      std::string &MSG) override
    {
        Guarded([&] {
            quendal::Inputs inputs;
            // Rejected arguments are not a fault: the call returns normally with a message in MSG,
            // before any simulation or WriteResults.
            if (!quendal::ReadArguments(InVar, DataInArray, blnSettings, DataOutArray, BWMatrix, inputs)) {
                quendal::AddMessage(MSG, quendal::MsgDays);
                return;
            }
            // The results are sized by inputs.days, so the arguments must have been read first.
            quendal::Results results(inputs.days);
            // Must precede the simulation: the day loop reads the fat of day 0 but does not set
            // it.
            quendal::StartComposition(inputs, results);
            if (inputs.settings[quendal::SetMeanWeight])
                quendal::RunMeanWeight(inputs, results, MSG);
            else
                quendal::RunDynamic(inputs, results, MSG);
            // Checked before copying, so if this raises an error the results have not been written
            // to the caller's arrays.
            quendal::CheckFinite(results);
            quendal::WriteResults(results, OutVar, DataOutArray);
        });
    }

    Result GetIDOfName(const std::string &name, long &dispId) override
    {
        // These ids must match the branches in Invoke. A name listed here without a branch there
        // would resolve, then end in ResultMemberNotFound.
        static const std::pair<const char *, long> names[] = {
            {"EnvironmentalParameters", DispEnvironmentalParameters},
            {"QuendalModel", DispQuendalModel},
            {"QuendalModel_OLD", DispQuendalModel_OLD},
        };
        return IdOfName(names, name, dispId);
    }

    Result Invoke(long dispId, const std::vector<DispatchArgument> &args, rt::RuntimeError *error) override
    {
        // Every argument must be a reference of the declared type.
        auto get = [&](std::size_t i, auto *&out) { return Get(args, i, out); };
        return InvokeGuarded(error, [&]() -> Result {
            if (dispId == DispQuendalModel || dispId == DispQuendalModel_OLD) {
                // The count is checked before any argument is fetched by index.
                if (args.size() != 7)
                    return ResultBadParamCount;
                rt::DoubleArray *inVar, *dataIn, *outVar, *dataOut, *bw;
                rt::BoolArray *settings;
                std::string *msg;
                if (!get(0, inVar) || !get(1, dataIn) || !get(2, settings) || !get(3, outVar) || !get(4, dataOut) ||
                    !get(5, bw) || !get(6, msg))
                    return ResultTypeMismatch;
                // Both models take the same seven arguments, so one unpacking serves them and only
                // the id selects the method.
                if (dispId == DispQuendalModel)
                    QuendalModel(*inVar, *dataIn, *settings, *outVar, *dataOut, *bw, *msg);
                else
                    QuendalModel_OLD(*inVar, *dataIn, *settings, *outVar, *dataOut, *bw, *msg);
                return ResultOk;
            }
            if (dispId == DispEnvironmentalParameters) {
                if (args.size() != 20)
                    return ResultBadParamCount;
                double *date;
                bool *metric, *envMetric;
                std::string *file, *msg;
                int *totalDays;
                rt::IntArray *pEnv, *period;
                // The twelve arrays at positions 7 to 18, daily and period values in turn: d[0] is
                // Tc, d[1] pTc, d[2] Wind, up to d[11] for pHRS. MSG follows at 19.
                rt::DoubleArray *d[12];
                bool ok = get(0, date) && get(1, metric) && get(2, envMetric) && get(3, file) && get(4, totalDays) &&
                          get(5, pEnv) && get(6, period) && get(19, msg);
                // Stops at the first mismatch; the pointers are used only when every fetch has
                // succeeded.
                for (int k = 0; k < 12 && ok; ++k)
                    ok = get(7 + k, d[k]);
                if (!ok)
                    return ResultTypeMismatch;
                EnvironmentalParameters(*date, *metric, *envMetric, *file, *totalDays, *pEnv, *period, *d[0], *d[1],
                                        *d[2], *d[3], *d[4], *d[5], *d[6], *d[7], *d[8], *d[9], *d[10], *d[11], *msg);
                return ResultOk;
            }
            return ResultMemberNotFound;
        });
    }

    void QuendalModel_OLD(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                          rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                          std::string &MSG) override
    {
        // The earlier model receives the caller's arrays directly, without ReadArguments or the
        // separate result steps of QuendalModel.
        Guarded([&] { quendal::RunEarlierModel(InVar, DataInArray, blnSettings, OutVar, DataOutArray, BWMatrix, MSG); });
    }
};

// Constructed during static initialization, which ties the class identity to its creator without
// an explicit call. The header's declaration lets it name CreateQuendal before the definition
// below.
const ClassCreator registerQuendal(ids::ClassQuendal, &CreateQuendal);

} // namespace

Result CreateQuendal(const char *iid, void **out) { return CreateObject<Quendal>(iid, out); }

} // namespace growth
