// One QuendalModel call for a 365-day projection of a beef steer; reports simulated animal-days per second.
// The second case calls it just after a 256-bit instruction that leaves the upper halves of the vector
// registers set, as code the program ran before (its libraries, the C library's routines) may: the model
// must run as fast as from a clean state.
#include "ClassFactory.h"
#include "Identities.h"
#include "Quendal.h"

#include <benchmark/benchmark.h>

namespace {

void Fill(rt::DoubleArray &in, int days)
{
    const double me = 2.8;
    const double nem = 1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12;
    const double neg = 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65;
    for (int d = 0; d <= days; ++d) {
        const double values[17] = {0, 5, 12, static_cast<double>(2 - d % 7), 60, 9, 2, me, nem, neg, 100, 2, 1.2, 2, 1, 0.2, static_cast<double>(1 - d % 5)};
        for (int c = 1; c <= 16; ++c)
            in(c, d) = values[c];
    }
}

// Sets the upper halves of the vector registers and leaves them set (no vzeroupper); false where the
// processor has no 256-bit integer instructions.
bool LeaveUpperHalvesSet()
{
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx2"))
        return false;
    __asm__ volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
    return true;
#else
    return false;
#endif
}

void RunQuendalModel365Days(benchmark::State &state, bool afterUpperHalvesSet)
{
    const int days = 365;
    growth::Ref<growth::IClassFactory> factory;
    DllGetClassObject(growth::ids::ClassQuendal, growth::InterfaceClassFactory, factory.out());
    growth::Ref<growth::IQuendal> q;
    factory->CreateInstance(nullptr, growth::ids::InterfaceQuendal, q.out());

    rt::DoubleArray inVar(0, 15), dataIn(0, 16, 0, days), outVar(0, 7), dataOut(0, 34, 0, days), bw;
    rt::BoolArray settings(0, 10);
    inVar(0) = days;
    inVar(1) = 8;
    inVar(2) = inVar(3) = inVar(4) = 1;
    inVar(8) = 478;
    inVar(9) = 550;
    inVar(10) = 1;
    inVar(12) = 0.6;
    inVar(13) = 0.2;
    settings(0) = true;
    settings(4) = true;   // environment
    settings(5) = true;   // cold stress
    settings(8) = state.range(0) != 0;   // kG adjustment
    Fill(dataIn, days);
    std::string msg;
    if (afterUpperHalvesSet && !LeaveUpperHalvesSet()) {
        state.SkipWithError("the processor has no 256-bit integer instructions");
        return;
    }
    for (auto _ : state) {
        dataOut(1, 0) = 300;
        msg.clear();
        if (afterUpperHalvesSet)
            LeaveUpperHalvesSet();
        q->QuendalModel(inVar, dataIn, settings, outVar, dataOut, bw, msg);
        benchmark::DoNotOptimize(outVar(1));
    }
    state.counters["animal_days_per_s"] =
        benchmark::Counter(static_cast<double>(days) * state.iterations(), benchmark::Counter::kIsRate);
}

void QuendalModel365Days(benchmark::State &state) { RunQuendalModel365Days(state, false); }
void QuendalModel365DaysAfterUpperHalvesSet(benchmark::State &state) { RunQuendalModel365Days(state, true); }

} // namespace

BENCHMARK(QuendalModel365Days)->Arg(0)->Arg(1)->ArgName("kG");
BENCHMARK(QuendalModel365DaysAfterUpperHalvesSet)->Arg(0)->Arg(1)->ArgName("kG");
