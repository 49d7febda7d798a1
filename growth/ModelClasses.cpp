/*
 * Wraps the Oltjen and Williams models in reference-counted objects that can be called directly
 * through their interfaces or late-bound by dispatch id. For a late-bound call, GetIDOfName turns
 * a name into an id, and Invoke checks the number and types of the arguments before it runs the
 * operation. A run-time error leaves a direct call as an exception, while InvokeGuarded turns it
 * into ResultException. The creators at the end enter both classes in the class table, from which
 * the factories reach them.
 */
#include "ModelClasses.h"

#include "Dispatch.h"
#include "Identities.h"
#include "Oltjen.h"
#include "Williams.h"

#include <utility>

namespace growth {

namespace {

// An optional last argument that receives an operation's result; declared = the operation's own count.
template <typename T>
Result ResultArgument(const std::vector<DispatchArgument> &args, std::size_t declared, T *&out)
{
    // Null tells the caller that no result was asked for. With four declared arguments, a call
    // with four leaves it null, one with five takes args[4], and one with six is refused.
    out = nullptr;
    if (args.size() == declared)
        return ResultOk;
    if (args.size() != declared + 1)
        return ResultBadParamCount;
    // Get also refuses a null reference, so a result argument that is present but null counts as a
    // type mismatch.
    return Get(args, declared, out) ? ResultOk : ResultTypeMismatch;
}

// One pointer answers for the object's own interface and both base identities. It is stored as an
// Interface pointer, so the caller must read it back as one.
template <typename Interface>
Result Answer(Interface *self, const char *iid, const char *own, void **out)
{
    if (!out)
        return ResultPointer;
    *out = nullptr;
    if (SameIdentity(iid, own) || SameIdentity(iid, InterfaceDispatch) || SameIdentity(iid, InterfaceUnknown)) {
        // The caller's reference is added before the pointer is handed over; CreateObject relies
        // on it when it releases its own.
        self->AddRef();
        *out = self;
        return ResultOk;
    }
    return ResultNoInterface;
}

// Each object owns its own model, so two objects share no model members.
class OltjenObject final : public RefCounted<IOltjen> {
public:
    Result QueryInterface(const char *iid, void **out) override
    {
        return Answer<IOltjen>(this, iid, ids::InterfaceOltjen, out);
    }
    void OltjenModel(double &BW, float &Cond, float &FS, short &Sex, double &I7, rt::DoubleArray &GrowthMatrix,
                     rt::DoubleArray &OutputMatrix, std::string &ResultText, bool &EmptyFat, double &iEBF) override
    {
        // The lambda captures by reference, so whatever the model writes to its arguments lands in
        // the caller's variables.
        Guarded([&] {
            model_.OltjenModel(BW, Cond, FS, Sex, I7, GrowthMatrix, OutputMatrix, ResultText, EmptyFat, iEBF);
        });
    }
    std::string USDAGrade(float &QG, float &CFat) override
    {
        return Guarded([&] { return model_.USDAGrade(QG, CFat); });
    }

    Result GetIDOfName(const std::string &name, long &dispId) override
    {
        static const std::pair<const char *, long> names[] = {
            {"OltjenModel", DispOltjenModel},
            {"USDAGrade", DispUSDAGrade},
        };
        // Names are matched without regard to case, so "usdagrade" finds USDAGrade; an unknown
        // name leaves dispId as it was.
        return IdOfName(names, name, dispId);
    }

    Result Invoke(long dispId, const std::vector<DispatchArgument> &args, rt::RuntimeError *error) override
    {
        return InvokeGuarded(error, [&]() -> Result {
            if (dispId == DispOltjenModel) {
                // The count has to be checked first, because Get indexes the arguments without a
                // range check.
                if (args.size() != 10)
                    return ResultBadParamCount;
                double *bw, *i7, *iebf;
                float *cond, *fs;
                short *sex;
                rt::DoubleArray *growth, *output;
                std::string *text;
                bool *emptyFat;
                // Types must match exactly, with no conversion: a float reference where a double
                // is declared fails. All ten are resolved before the model runs, so a mismatch
                // changes none of the caller's variables.
                if (!Get(args, 0, bw) || !Get(args, 1, cond) || !Get(args, 2, fs) || !Get(args, 3, sex) ||
                    !Get(args, 4, i7) || !Get(args, 5, growth) || !Get(args, 6, output) || !Get(args, 7, text) ||
                    !Get(args, 8, emptyFat) || !Get(args, 9, iebf))
                    return ResultTypeMismatch;
                // This passes through Guarded a second time, which does no harm: a run-time error
                // raised inside is rethrown unchanged and reaches InvokeGuarded as it was.
                OltjenModel(*bw, *cond, *fs, *sex, *i7, *growth, *output, *text, *emptyFat, *iebf);
                return ResultOk;
            }
            if (dispId == DispUSDAGrade) {
                std::string *grade;
                // The grade is optional: two arguments run the operation and drop its result,
                // three store it in the last.
                if (const Result r = ResultArgument(args, 2, grade); r != ResultOk)
                    return r;
                float *qg, *cfat;
                if (!Get(args, 0, qg) || !Get(args, 1, cfat))
                    return ResultTypeMismatch;
                // Held in a local until the operation has succeeded, so an error leaves the
                // caller's grade as it was.
                std::string text = USDAGrade(*qg, *cfat);
                if (grade)
                    *grade = std::move(text);
                return ResultOk;
            }
            return ResultMemberNotFound;
        });
    }

private:
    Oltjen model_;
};

// Follows the same pattern as OltjenObject, with most operations taking no arguments and working
// on the model member alone.
class WilliamsObject final : public RefCounted<IWilliams> {
public:
    Result QueryInterface(const char *iid, void **out) override
    {
        return Answer<IWilliams>(this, iid, ids::InterfaceWilliams, out);
    }
    void Daily() override { Guarded([&] { model_.Daily(); }); }
    void Derivs() override { Guarded([&] { model_.Derivs(); }); }
    void Inputs() override { Guarded([&] { model_.Inputs(); }); }
    void Initial() override { Guarded([&] { model_.Initial(); }); }
    // Kon, Max and Min go straight to the model without Guarded; when called late-bound they still
    // run inside the guard of InvokeGuarded.
    double Kon(double &var1, double &var2, double &ncon, double &tol) override
    {
        return model_.Kon(var1, var2, ncon, tol);
    }
    double Max(double &a, double &b) override { return model_.Max(a, b); }
    double Min(double &a, double &b) override { return model_.Min(a, b); }
    void Output() override { Guarded([&] { model_.Output(); }); }
    void WilliamsModel(rt::DoubleArray &Coefficients, rt::DoubleArray &vAnimal, rt::DoubleArray &vGrowth,
                       rt::DoubleArray &vOutput, rt::DoubleArray &vDataResultOutput, std::string &vResultTextOutput,
                       std::string &NumberFormat) override
    {
        Guarded([&] {
            model_.WilliamsModel(Coefficients, vAnimal, vGrowth, vOutput, vDataResultOutput, vResultTextOutput,
                                 NumberFormat);
        });
    }
    void Startval() override { Guarded([&] { model_.Startval(); }); }
    void Statecon() override { Guarded([&] { model_.Statecon(); }); }
    void Statevnt() override { Guarded([&] { model_.Statevnt(); }); }

    Result GetIDOfName(const std::string &name, long &dispId) override
    {
        static const std::pair<const char *, long> names[] = {
            {"Daily", DispDaily},       {"Derivs", DispDerivs},   {"Inputs", DispInputs},
            {"Initial", DispInitial},   {"Kon", DispKon},         {"Max", DispMax},
            {"Min", DispMin},           {"Output", DispOutput},   {"WilliamsModel", DispWilliamsModel},
            {"Startval", DispStartval}, {"Statecon", DispStatecon}, {"Statevnt", DispStatevnt},
        };
        return IdOfName(names, name, dispId);
    }

    Result Invoke(long dispId, const std::vector<DispatchArgument> &args, rt::RuntimeError *error) override
    {
        return InvokeGuarded(error, [&]() -> Result {
            switch (dispId) {
            case DispDaily:
            case DispDerivs:
            case DispInputs:
            case DispInitial:
            case DispOutput:
            case DispStartval:
            case DispStatecon:
            case DispStatevnt: {
                // These eight operations differ only in the method called, so they share one
                // argument check and one call through a member pointer.
                if (!args.empty())
                    return ResultBadParamCount;
                void (Williams::*step)() = nullptr;
                switch (dispId) {
                case DispDaily: step = &Williams::Daily; break;
                case DispDerivs: step = &Williams::Derivs; break;
                case DispInputs: step = &Williams::Inputs; break;
                case DispInitial: step = &Williams::Initial; break;
                case DispOutput: step = &Williams::Output; break;
                case DispStartval: step = &Williams::Startval; break;
                case DispStatecon: step = &Williams::Statecon; break;
                // Only Statevnt can arrive here, since the outer labels admit just these eight ids
                // and the other seven are handled above.
                default: step = &Williams::Statevnt; break;
                }
                (model_.*step)();
                return ResultOk;
            }
            case DispKon: {
                double *value;
                // Four inputs and an optional fifth argument for the result.
                if (const Result r = ResultArgument(args, 4, value); r != ResultOk)
                    return r;
                double *var1, *var2, *ncon, *tol;
                if (!Get(args, 0, var1) || !Get(args, 1, var2) || !Get(args, 2, ncon) || !Get(args, 3, tol))
                    return ResultTypeMismatch;
                // The result is stored only after the call has returned, so the caller may pass
                // one variable both as an input and as the result.
                const double kon = Kon(*var1, *var2, *ncon, *tol);
                if (value)
                    *value = kon;
                return ResultOk;
            }
            case DispMax:
            case DispMin: {
                double *value;
                // Two inputs here, so a result reference, if given, is args[2].
                if (const Result r = ResultArgument(args, 2, value); r != ResultOk)
                    return r;
                double *a, *b;
                if (!Get(args, 0, a) || !Get(args, 1, b))
                    return ResultTypeMismatch;
                // Both operations take the same arguments, so the id matters only at this point.
                const double chosen = dispId == DispMax ? Max(*a, *b) : Min(*a, *b);
                if (value)
                    *value = chosen;
                return ResultOk;
            }
            case DispWilliamsModel: {
                if (args.size() != 7)
                    return ResultBadParamCount;
                rt::DoubleArray *arrays[5];
                std::string *text, *picture;
                // Arguments 0 to 4 are the five arrays in declaration order, so the index doubles
                // as the parameter position. The first mismatch ends the call before the model has
                // run.
                for (std::size_t i = 0; i < 5; ++i)
                    if (!Get(args, i, arrays[i]))
                        return ResultTypeMismatch;
                if (!Get(args, 5, text) || !Get(args, 6, picture))
                    return ResultTypeMismatch;
                WilliamsModel(*arrays[0], *arrays[1], *arrays[2], *arrays[3], *arrays[4], *text, *picture);
                return ResultOk;
            }
            default:
                // Reached for an id that belongs to none of the operations, whatever arguments
                // came with it.
                return ResultMemberNotFound;
            }
        });
    }

private:
    Williams model_;
};

// Constructing these two objects during static initialisation is what makes the classes creatable;
// until then their table rows hold a null creator and DllGetClassObject refuses them.
const ClassCreator registerOltjen(ids::ClassOltjen, &CreateOltjen);
const ClassCreator registerWilliams(ids::ClassWilliams, &CreateWilliams);

} // namespace

// On success the caller holds the only reference. If the object does not answer iid,
// CreateObject's release destroys it and out stays null.
Result CreateOltjen(const char *iid, void **out) { return CreateObject<OltjenObject>(iid, out); }
Result CreateWilliams(const char *iid, void **out) { return CreateObject<WilliamsObject>(iid, out); }

} // namespace growth
