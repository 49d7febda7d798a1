#include "QuendalModel.h"

#include "QuendalEquations.h"
#include "RuntimeError.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace growth::quendal {

namespace {

double NarrowToSingle(double value)
{
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        rt::Raise(rt::ErrOverflow);
    return static_cast<double>(static_cast<float>(value));
}

} // namespace

void AddMessage(std::string &msg, const char *text)
{
    if (!msg.empty())
        msg += "\r\n";
    msg += text;
}

int RoundHalfEven(double value)
{
    // The rounded value must fit: 2147483647.5 rounds to 2^31 (halves to even), which does not.
    const double rounded = std::nearbyint(value);   // the default rounding mode: halves to even
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        rt::Raise(rt::ErrOverflow);
    return static_cast<int>(rounded);
}

bool ReadArguments(const rt::DoubleArray &InVar, const rt::DoubleArray &DataInArray, const rt::BoolArray &blnSettings,
                   const rt::DoubleArray &DataOutArray, const rt::DoubleArray &BWMatrix, Inputs &inputs,
                   int lastInVar)
{
    // Age and the Holstein, ionophore and maintenance-energy multipliers are Singles.
    for (int i = 0; i <= lastInVar; ++i) {
        const bool single = i == 1 || i == 3 || i == 4 || i == 10;
        inputs.inVar[i] = single ? NarrowToSingle(InVar(i)) : InVar(i);
    }
    inputs.days = RoundHalfEven(inputs.inVar[0]);
    if (inputs.days < 1)
        return false;
    const int D = inputs.days;

    (void)blnSettings(1);   // must exist, not read
    for (int i = 0; i <= 10; ++i)
        if (i != 1)
            inputs.settings[i] = blnSettings(i);

    inputs.haveWeighings = inputs.settings[SetWeighings];
    if (inputs.haveWeighings) {
        (void)BWMatrix(2, 0);
        const long last = BWMatrix.UBound(2);
        inputs.weighDays.Dim(0, last);
        inputs.weighWeights.Dim(0, last);
        for (long k = 0; k <= last; ++k) {
            inputs.weighDays(k) = BWMatrix(1, k);
            inputs.weighWeights(k) = BWMatrix(2, k);
        }
    }

    // The caller's block must hold every day before the series are made for them.
    (void)DataInArray(1, 0);
    (void)DataInArray(InColumns - 1, D);
    inputs.in.Resize(InColumns, D);
    for (int d = 0; d <= D; ++d)
        std::copy_n(DataInArray.Run(1, InColumns - 1, d), InColumns - 1, inputs.in.Day(d) + 1);
    inputs.sbw0 = DataOutArray(1, 0);

    inputs.srw = inputs.inVar[8] > 0.0 ? inputs.inVar[8] : 478.0;
    inputs.a1 = inputs.settings[SetBeef] ? 0.072 : inputs.settings[SetDairy] ? 0.081 : 0.0;
    return true;
}

void StartComposition(const Inputs &inputs, Results &results)
{
    const double fat = eq::gain::InitialFat(inputs.sbw0, inputs.inVar[14], inputs.settings[SetBias]);
    results.out[FAT][0] = fat;
    results.out[EBF][0] = eq::gain::EBF(fat, inputs.sbw0);
}

void CheckFinite(const Results &results)
{
    // One pass over the whole block (column 0 is never written, so it is 0). A value is inf or NaN when
    // all its exponent bits are set; adding 1 to the exponent field then carries into the top bit, which
    // no finite value reaches, so or-ing the sums of every value marks any of them.
    constexpr std::uint64_t exponent = 0x7FF0000000000000ull, exponentOne = 0x0010000000000000ull;
    std::uint64_t carries = 0;
    for (const double value : results.out)
        carries |= (std::bit_cast<std::uint64_t>(value) & exponent) + exponentOne;
    for (int i = 1; i <= 7; ++i)
        carries |= (std::bit_cast<std::uint64_t>(results.outVar[i]) & exponent) + exponentOne;
    if (carries >> 63)
        rt::Raise(rt::ErrOverflow);
}

void WriteResults(const Results &results, rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, int lastOutVar)
{
    // Every element written must exist before anything is written: a call that fails here leaves both
    // arrays as the caller passed them.
    const long D = results.out.days();
    (void)OutVar(1);
    (void)OutVar(lastOutVar);
    (void)DataOutArray(1, 0);
    (void)DataOutArray(OutColumns - 1, D);
    for (int i = 1; i <= lastOutVar; ++i)
        OutVar(i) = results.outVar[i];
    for (int d = 0; d <= D; ++d)
        std::copy_n(results.out.Day(d) + 1, OutColumns - 1, DataOutArray.Run(1, OutColumns - 1, d));
}

} // namespace growth::quendal
