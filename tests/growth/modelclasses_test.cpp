/*
 * Drives the Oltjen and Williams objects through the class factory, early-bound interfaces and
 * late-bound calls by dispatch id. Late-bound arguments are pointers to the caller's variables, so
 * results are read back from those variables after Invoke. The status code tells whether a call
 * was accepted, while a model's own failure arrives as ResultException with its number in the
 * RuntimeError argument.
 */
#include "ClassFactory.h"
#include "Identities.h"
#include "ModelClasses.h"

#include <gtest/gtest.h>

using namespace growth;

TEST(ModelClasses, OltjenAndWilliamsComeFromTheFactory)
{
    {
        Ref<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(ids::ClassOltjen, InterfaceClassFactory, factory.out()), ResultOk);
        Ref<IOltjen> oltjen;
        ASSERT_EQ(factory->CreateInstance(nullptr, ids::InterfaceOltjen, oltjen.out()), ResultOk);
        // A score of 0 is worked out from the fat, here 0.249 x 0.30 + 2.66 = 2.73, and written
        // back, so both arguments must be variables.
        float qg = 0, fat = 0.30f;
        EXPECT_FALSE(oltjen->USDAGrade(qg, fat).empty());
        Ref<IOltjen> other;
        EXPECT_EQ(oltjen->QueryInterface(ids::InterfaceWilliams, other.out()), ResultNoInterface);
    }
    {
        Ref<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(ids::ClassWilliams, InterfaceClassFactory, factory.out()), ResultOk);
        Ref<IWilliams> williams;
        ASSERT_EQ(factory->CreateInstance(nullptr, ids::InterfaceWilliams, williams.out()), ResultOk);
        double a = 2, b = 3;
        EXPECT_EQ(williams->Max(a, b), 3);
        EXPECT_EQ(williams->Min(a, b), 2);
    }
    // Both blocks have closed, so their Refs are gone before the module is asked whether it can
    // unload.
    EXPECT_EQ(DllCanUnloadNow(), ResultOk);
}

TEST(ModelClasses, LateBoundCallsByDispatchId)
{
    Ref<IDispatchable> oltjen;
    ASSERT_EQ(CreateOltjen(InterfaceDispatch, oltjen.out()), ResultOk);
    long id = 0;
    // The lower-case spelling must still find USDAGrade: name lookup ignores case.
    ASSERT_EQ(oltjen->GetIDOfName("usdagrade", id), ResultOk);
    EXPECT_EQ(id, 0x60030009);
    EXPECT_EQ(oltjen->GetIDOfName("Kon", id), ResultUnknownName);

    // USDAGrade: QG written back, the text in the extra result argument.
    float qg = 0, fat = 20;
    std::string grade;
    ASSERT_EQ(oltjen->Invoke(0x60030009, {&qg, &fat, &grade}, nullptr), ResultOk);
    EXPECT_EQ(grade, "Good");
    // 0.249 x 20 + 2.66 = 7.64, which lies in the "Good" band starting at 7.5.
    EXPECT_FLOAT_EQ(qg, 7.64f);
    // Argument types must match exactly: a double is not narrowed to the float score.
    double wrong = 0;
    EXPECT_EQ(oltjen->Invoke(0x60030009, {&wrong, &fat}, nullptr), ResultTypeMismatch);
    EXPECT_EQ(oltjen->Invoke(0x60030009, {&qg}, nullptr), ResultBadParamCount);
    EXPECT_EQ(oltjen->Invoke(0x60030030, {}, nullptr), ResultMemberNotFound);

    // OltjenModel by dispatch id gives what the early-bound call gives.
    auto run = [](IOltjen *early, IDispatchable *late) {
        // The model rewrites bw and appends to text, so each run starts from its own fresh
        // variables; shared ones would make the second run differ.
        double bw = 250, i7 = 0, iebf = 0;
        float cond = 5, fs = 5;
        short sex = 1;
        bool emptyFat = false;
        // One period of 10 days, with output rows up to day 10; fewer rows would end the text with
        // a subscript error.
        rt::DoubleArray growthMatrix(0, 1, 0, 6), output(0, 10, 0, 7);
        growthMatrix(1, 1) = 10;
        growthMatrix(1, 2) = 8;
        growthMatrix(1, 3) = 2.9;
        std::string text;
        if (early)
            early->OltjenModel(bw, cond, fs, sex, i7, growthMatrix, output, text, emptyFat, iebf);
        else
            EXPECT_EQ(late->Invoke(0x60030008,
                                   {&bw, &cond, &fs, &sex, &i7, &growthMatrix, &output, &text, &emptyFat, &iebf},
                                   nullptr),
                      ResultOk);
        return text;
    };
    Ref<IOltjen> early;
    ASSERT_EQ(oltjen->QueryInterface(ids::InterfaceOltjen, early.out()), ResultOk);
    const std::string text = run(early.get(), nullptr);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(run(nullptr, oltjen.get()), text);

    Ref<IDispatchable> williams;
    ASSERT_EQ(CreateWilliams(InterfaceDispatch, williams.out()), ResultOk);
    ASSERT_EQ(williams->GetIDOfName("Statevnt", id), ResultOk);
    EXPECT_EQ(id, 0x6003003B);
    // value starts at -1, which none of the three calls returns, so a result that was not written
    // back would show.
    double a = 3.9, b = 3.1, ncon = 1, tol = 0, value = -1;
    ASSERT_EQ(williams->Invoke(0x60030034, {&a, &b, &ncon, &tol, &value}, nullptr), ResultOk);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(williams->Invoke(0x60030035, {&a, &b, &value}, nullptr), ResultOk);
    EXPECT_EQ(value, 3.9);
    ASSERT_EQ(williams->Invoke(0x60030036, {&a, &b, &value}, nullptr), ResultOk);
    EXPECT_EQ(value, 3.1);
    // This id takes no arguments, so one is already too many; the empty list below gets past the
    // count check and fails inside the step.
    EXPECT_EQ(williams->Invoke(0x60030030, {&a}, nullptr), ResultBadParamCount);
    // A step of the run on an instance that has not run fails with the run-time error.
    rt::RuntimeError error(0);
    EXPECT_EQ(williams->Invoke(0x60030030, {}, &error), ResultException);
    EXPECT_EQ(error.number(), 9);
}

// A fault of a run comes back from a late-bound call as its run-time error, out of memory included: no
// exception leaves the call.
TEST(ModelClasses, LateBoundRunsFailWithTheirError)
{
    Ref<IDispatchable> williams;
    ASSERT_EQ(CreateWilliams(InterfaceDispatch, williams.out()), ResultOk);
    rt::DoubleArray coefficients(1, 19), animal(1, 13), growthTable(1, 1, 1, 6), points(1, 1, 1, 1), result;
    std::string text = "kept", picture = "0.0";
    auto run = [&](rt::RuntimeError &error) {
        return williams->Invoke(DispWilliamsModel,
                                {&coefficients, &animal, &growthTable, &points, &result, &text, &picture}, &error);
    };
    // An index of 0 means that array keeps its baseline; both arrays start at 1, so 0 is never a
    // real item.
    struct Case { const char *name; long coefficient, animalItem; int error; };
    // Error 7 is out of memory, provoked by a size of 2147483647, the largest 32-bit signed value.
    // The last row changes nothing and fails with 6, overflow, because growthTable is left at
    // zero.
    for (const Case &c : {Case{"stage vectors", 1, 0, 7}, Case{"flags", 2, 0, 7}, Case{"states", 6, 0, 7},
                          Case{"period rows", 0, 12, 7}, Case{"report points", 0, 13, 7},
                          Case{"a period length of 0 / 0", 0, 0, 6}}) {
        // The baseline is restored on each pass, before the override, or the huge value of one
        // case would carry into the next.
        coefficients.Fill(0);
        animal.Fill(0);
        coefficients(1) = coefficients(2) = 9;
        coefficients(6) = 6;
        animal(11) = animal(12) = 1;
        if (c.coefficient)
            coefficients(c.coefficient) = 2147483647;
        if (c.animalItem)
            animal(c.animalItem) = 2147483647;
        rt::RuntimeError error(0);
        EXPECT_EQ(run(error), ResultException) << c.name;
        EXPECT_EQ(error.number(), c.error) << c.name;
        // text and result are shared by all cases and not reset, so a failed run must leave both
        // as they were.
        EXPECT_EQ(text, "kept") << c.name;
        EXPECT_FALSE(result.IsDimensioned()) << c.name;
    }
}
