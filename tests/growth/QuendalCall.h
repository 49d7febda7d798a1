#pragma once
// Arguments of one QuendalModel call, dimensioned as the program dimensions them, for a beef steer on a
// single diet in a mild, still environment.

#include "AutoArray.h"
#include "ClassFactory.h"
#include "Identities.h"
#include "Quendal.h"
#include "support/ErrorOf.h"
#include "RuntimeError.h"

#include <gtest/gtest.h>

#include <string>

namespace growth::test {

struct QuendalCall {
    rt::DoubleArray InVar{0, 15};
    rt::DoubleArray DataInArray;
    rt::BoolArray blnSettings{0, 10};
    rt::DoubleArray OutVar{0, 7};
    rt::DoubleArray DataOutArray;
    rt::DoubleArray BWMatrix;
    std::string MSG;
    int days = 0;

    // A steer of `sbw` kg fed a diet of `me` Mcal/kg for `days` days.
    explicit QuendalCall(int days_, double sbw = 300.0, double me = 2.8) { Reset(days_, sbw, me); }

    void Reset(int days_, double sbw, double me)
    {
        days = days_;
        InVar.Fill(0.0);
        InVar(0) = days;
        InVar(1) = 8;        // months
        InVar(2) = InVar(3) = InVar(4) = 1;
        InVar(8) = 478;
        InVar(9) = 550;
        InVar(10) = 1;
        InVar(12) = 0.75;    // kf
        InVar(13) = 0.2;     // kp
        blnSettings.Fill(false);
        blnSettings(0) = true;
        DataInArray.Dim(0, 16, 0, days);
        DataOutArray.Dim(0, 34, 0, days);
        for (int d = 0; d <= days; ++d) {
            SetDay(d, me);
        }
        DataOutArray(1, 0) = sbw;
    }

    void SetDay(int d, double me)
    {
        const double nem = me > 0 ? 1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12 : 0;
        const double neg = me > 0 ? 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65 : 0;
        DataInArray(1, d) = 5;      // BCS
        DataInArray(2, d) = 5;      // wind km/h
        DataInArray(3, d) = 15;     // Tc
        DataInArray(4, d) = 50;     // RH
        DataInArray(5, d) = 8;      // hours of sunshine
        DataInArray(6, d) = 0;      // mud
        DataInArray(7, d) = me;
        DataInArray(8, d) = nem;
        DataInArray(9, d) = neg;
        DataInArray(10, d) = 100;   // relative intake
        DataInArray(11, d) = 1;     // hair coat
        DataInArray(12, d) = 0.5;   // hair depth
        DataInArray(13, d) = 2;     // hide
        DataInArray(14, d) = 1;     // activity
        DataInArray(15, d) = 0.2;   // diet cost
        DataInArray(16, d) = 15;    // Tp
    }

    template <typename Model>
    void Run(Model &model)
    {
        model.QuendalModel(InVar, DataInArray, blnSettings, OutVar, DataOutArray, BWMatrix, MSG);
    }

    double Out(int column, int day) const { return DataOutArray(column, day); }
};

using rt::test::ErrorOf;

// A new Quendal object through the class factory, asked for by one of its interface identities.
inline Ref<IQuendal> NewQuendal(const char *iid = ids::InterfaceQuendal)
{
    Ref<IClassFactory> factory;
    EXPECT_EQ(DllGetClassObject(ids::ClassQuendal, InterfaceClassFactory, factory.out()), ResultOk);
    Ref<IQuendal> q;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, iid, q.out()), ResultOk);
    }
    return q;
}

} // namespace growth::test
