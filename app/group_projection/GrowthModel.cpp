/*
 * Connects the abstract growth model to the library's Quendal object. A call to QuendalModel goes
 * through Object(), which creates the library object if none is held yet, and passes the caller's
 * arrays on by reference, so results land directly in them. ProcessGrowthModel hands every caller
 * the same wrapper, and so the same library object.
 */
#include "GrowthModel.h"

#include "ClassFactory.h"
#include "Identities.h"
#include "Quendal.h"
#include "RuntimeError.h"

namespace tarv {

namespace {

constexpr int ErrCannotCreateObject = 429;

class LibraryQuendal final : public GrowthModel {
public:
    void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                      rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                      std::string &MSG) override
    {
        Object().QuendalModel(InVar, DataInArray, blnSettings, OutVar, DataOutArray, BWMatrix, MSG);
    }

private:
    growth::IQuendal &Object()
    {
        if (!quendal_) {
            growth::Ref<growth::IClassFactory> factory;
            // Both the result codes and the references are tested, because a success code with an
            // empty reference would otherwise be dereferenced.
            if (DllGetClassObject(growth::ids::ClassQuendal, growth::InterfaceClassFactory, factory.out()) !=
                    growth::ResultOk ||
                !factory ||
                factory->CreateInstance(nullptr, growth::ids::InterfaceQuendal, quendal_.out()) != growth::ResultOk ||
                !quendal_) {
                // Drops anything a failed CreateInstance may have stored; a reference left here
                // would pass the test above on the next call and be used as a ready model.
                quendal_.reset();
                rt::Raise(ErrCannotCreateObject, "Cannot create the growth model object", "Growth.Quendal");
            }
        }
        return *quendal_;
    }

    growth::Ref<growth::IQuendal> quendal_;
};

} // namespace

GrowthModel &ProcessGrowthModel()
{
    // Building this static creates only the wrapper; the library object waits for the first model
    // call.
    static LibraryQuendal model;
    return model;
}

} // namespace tarv
