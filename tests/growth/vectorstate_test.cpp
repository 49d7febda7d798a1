// The models run from clear upper halves of the vector registers whatever their caller left there: a
// 256-bit instruction with no vzeroupper after it makes every later SSE instruction of the model slow on
// many x86 processors with AVX, with the same results. The processor tells which of its register states
// are in use (XGETBV with ECX = 1); a call must come back with the upper halves unused, though the caller
// set them just before it and nothing the model itself runs sets them.
//
// A whole model run calls exp, log and pow, and the C library's versions of those chosen for the processor
// end with a vzeroupper of their own: such a run comes back clear whether or not the library cleared the
// state first. An operation that refuses its arguments returns before any arithmetic, so only the library's
// own clearing can leave it clear.

#include "ClassFactory.h"
#include "Identities.h"
#include "ModelClasses.h"
#include "QuendalCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace growth;

namespace {

#if defined(__x86_64__)
// The processor has 256-bit integer instructions and tells which register states are in use.
bool CanWatchUpperHalves()
{
    if (!__builtin_cpu_supports("avx2"))
        return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 2)) != 0;
}

void SetUpperHalves() { __asm__ volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1"); }

bool UpperHalvesInUse()
{
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;   // bit 2: the upper halves of ymm0-15
}
#else
// Never called: the fixture skips every test on other processors.
void SetUpperHalves() {}
bool UpperHalvesInUse() { return false; }
#endif

class VectorState : public ::testing::Test {
protected:
    void SetUp() override
    {
#if !defined(__x86_64__)
        GTEST_SKIP() << "only x86 processors have this state";
#else
        if (!CanWatchUpperHalves())
            GTEST_SKIP() << "this processor has no 256-bit integer instructions or does not tell the state in use";
#endif
    }
};

} // namespace

TEST_F(VectorState, EveryModelComesBackWithTheUpperHalvesOfTheVectorRegistersClear)
{
    Ref<IQuendal> quendal;
    ASSERT_EQ(CreateQuendal(ids::InterfaceQuendal, quendal.out()), ResultOk);
    Ref<IOltjen> oltjen;
    ASSERT_EQ(CreateOltjen(ids::InterfaceOltjen, oltjen.out()), ResultOk);
    Ref<IWilliams> williams;
    ASSERT_EQ(CreateWilliams(ids::InterfaceWilliams, williams.out()), ResultOk);
    Ref<IDispatchable> lateQuendal;
    ASSERT_EQ(CreateQuendal(InterfaceDispatch, lateQuendal.out()), ResultOk);

    test::QuendalCall q(120);
    auto oltjenRun = [&] {
        double bw = 250, i7 = 0, iebf = 0;
        float cond = 5, fs = 5;
        short sex = 1;
        bool emptyFat = false;
        rt::DoubleArray growthMatrix(0, 1, 0, 6), output(0, 10, 0, 7);
        growthMatrix(1, 1) = 100;
        growthMatrix(1, 2) = 8;
        growthMatrix(1, 3) = 2.9;
        std::string text;
        oltjen->OltjenModel(bw, cond, fs, sex, i7, growthMatrix, output, text, emptyFat, iebf);
    };
    auto williamsRun = [&] {
        // A 250 kg animal of a 600 kg mature weight growing 1.2 kg a day for 200 days.
        const double coefficients[] = {9, 10, 0, 1, 0, 6, 0, 1e-4, 1e-4, 1, 1.5, 0.3, 0.1, 1, 1, 0, 1, 9.4, 1.2};
        const double animal[] = {600, 3, 17, 250, 15, 1, 0.5, 1, 200, 0.5, 1, 1, 0};
        rt::DoubleArray c(1, 19), a(1, 13), g(1, 1, 1, 6), points, result;
        for (long i = 1; i <= 19; ++i)
            c(i) = coefficients[i - 1];
        for (long i = 1; i <= 13; ++i)
            a(i) = animal[i - 1];
        g(1, 1) = 1, g(1, 3) = 400, g(1, 4) = 1.2;
        std::string text, picture = "0.00";
        williams->WilliamsModel(c, a, g, points, result, text, picture);
    };

    const struct {
        const char *name;
        std::function<void()> call;
    } calls[] = {
        {"QuendalModel", [&] { q.Run(*quendal); }},
        {"QuendalModel_OLD",
         [&] {
             quendal->QuendalModel_OLD(q.InVar, q.DataInArray, q.blnSettings, q.OutVar, q.DataOutArray, q.BWMatrix,
                                       q.MSG);
         }},
        {"QuendalModel by dispatch id",
         [&] {
             ASSERT_EQ(lateQuendal->Invoke(DispQuendalModel,
                                           {&q.InVar, &q.DataInArray, &q.blnSettings, &q.OutVar, &q.DataOutArray,
                                            &q.BWMatrix, &q.MSG},
                                           nullptr),
                       ResultOk);
         }},
        {"OltjenModel", oltjenRun},
        {"WilliamsModel", williamsRun},
    };
    for (const auto &c : calls) {
        SetUpperHalves();
        ASSERT_TRUE(UpperHalvesInUse()) << c.name;
        c.call();
        EXPECT_FALSE(UpperHalvesInUse()) << c.name;
    }
}

TEST_F(VectorState, ALateBoundCallThatIsRefusedComesBackWithTheUpperHalvesClear)
{
    Ref<IDispatchable> quendal, oltjen, williams;
    ASSERT_EQ(CreateQuendal(InterfaceDispatch, quendal.out()), ResultOk);
    ASSERT_EQ(CreateOltjen(InterfaceDispatch, oltjen.out()), ResultOk);
    ASSERT_EQ(CreateWilliams(InterfaceDispatch, williams.out()), ResultOk);

    // Every argument list is made before the state is set: making one copies memory, and the C library's
    // copy may end with a vzeroupper.
    double number = 0;
    std::string text;
    rt::DoubleArray array;
    const std::vector<DispatchArgument> none, oneNumber{&number}, numberAndText{&number, &text},
        fourNumbers(4, &number), sixArrays(6, &array), sevenArrays(7, &array), sevenNumbers(7, &number);

    const struct {
        const char *name;
        IDispatchable *object;
        long dispId;
        const std::vector<DispatchArgument> &args;
        Result refusal;
    } calls[] = {
        {"QuendalModel with six arguments", quendal.get(), DispQuendalModel, sixArrays, ResultBadParamCount},
        {"QuendalModel_OLD with none", quendal.get(), DispQuendalModel_OLD, none, ResultBadParamCount},
        {"EnvironmentalParameters with seven", quendal.get(), DispEnvironmentalParameters, sevenArrays,
         ResultBadParamCount},
        {"QuendalModel with a number for every argument", quendal.get(), DispQuendalModel, sevenNumbers,
         ResultTypeMismatch},
        {"Quendal's unknown member", quendal.get(), 0x60030099, none, ResultMemberNotFound},
        {"OltjenModel with seven arguments", oltjen.get(), DispOltjenModel, sevenNumbers, ResultBadParamCount},
        {"USDAGrade with four arguments", oltjen.get(), DispUSDAGrade, fourNumbers, ResultBadParamCount},
        {"Daily with one argument", williams.get(), DispDaily, oneNumber, ResultBadParamCount},
        {"WilliamsModel with none", williams.get(), DispWilliamsModel, none, ResultBadParamCount},
        {"Max of a number and a text", williams.get(), DispMax, numberAndText, ResultTypeMismatch},
    };
    for (const auto &c : calls) {
        SetUpperHalves();
        ASSERT_TRUE(UpperHalvesInUse()) << c.name;
        const Result r = c.object->Invoke(c.dispId, c.args, nullptr);
        const bool inUse = UpperHalvesInUse();   // before anything of the check runs
        EXPECT_EQ(r, c.refusal) << c.name;
        EXPECT_FALSE(inUse) << c.name;
    }
}
