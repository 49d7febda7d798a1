// The model's outputs, bit for bit: a few hundred generated calls in each mode are hashed (every output
// value, the message and the run-time error a call fails with) and compared with hashes recorded from the
// model as it stood before it was tuned for speed. Any change to a result, to a message or to which error
// a call raises first shows up here.

#include "QuendalCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using growth::IQuendal;
using growth::Ref;
using growth::test::NewQuendal;

namespace {

// A small deterministic generator (the same numbers on every platform and standard library).
class Numbers {
public:
    explicit Numbers(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t Next()
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // Uniform in [lo, hi), on a grid of 1/2^31 so the value itself never depends on rounding.
    double Between(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(Next()) / 2147483648.0); }
    int Whole(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1)); }
    bool Chance(int percent) { return static_cast<int>(Next() % 100u) < percent; }

private:
    std::uint64_t state_;
};

class Hash {
public:
    void Bytes(const void *data, std::size_t size)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            value_ *= 1099511628211ull;
        }
    }
    void Number(double x)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Text(const std::string &s)
    {
        Number(static_cast<double>(s.size()));
        Bytes(s.data(), s.size());
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

struct Group {
    const char *name;
    bool earlierModel, meanWeight, kgAdjustment, environment;
    std::uint64_t expected;
};

constexpr int CasesPerGroup = 24;

double Nem(double me) { return me > 0 ? 1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12 : 0; }
double Neg(double me) { return me > 0 ? 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65 : 0; }

// One generated call: an animal, its periods of diets and a daily environment. A few calls carry values
// that end the call with a run-time error (a diet without energy, a weight of 0 or below, no final
// weight), so the error raised first is part of the hash.
void Generate(Numbers &n, const Group &g, growth::test::QuendalCall &c)
{
    const int days = n.Chance(10) ? n.Whole(1, 3) : n.Whole(4, 400);
    double sbw = n.Between(150, 500);
    if (n.Chance(4))
        sbw = n.Chance(50) ? 0.0 : -n.Between(1, 50);
    c.Reset(days, sbw, 2.8);

    c.InVar(1) = n.Between(4, 30);
    c.InVar(2) = n.Between(0.9, 1.1);
    c.InVar(3) = n.Between(0.9, 1.1);
    c.InVar(4) = n.Between(0.9, 1.1);
    if (n.Chance(40)) {
        c.InVar(5) = n.Whole(0, days + 2);
        c.InVar(6) = n.Between(58, 66);
    }
    c.InVar(7) = n.Chance(10) ? -n.Between(0, 0.3) : n.Between(0, 2);
    c.InVar(8) = n.Chance(10) ? 0.0 : n.Between(400, 550);
    c.InVar(9) = n.Chance(3) ? 0.0 : n.Between(450, 650);
    c.InVar(10) = n.Between(0.9, 1.1);
    c.InVar(11) = n.Chance(10) ? n.Between(4, 12) : 0.0;
    c.InVar(12) = n.Between(0.5, 0.8);
    c.InVar(13) = n.Between(0.15, 0.3);
    c.InVar(14) = n.Chance(30) ? n.Between(8, 25) : 0.0;
    c.InVar(15) = n.Chance(50) ? n.Between(250, 500) : 0.0;

    c.blnSettings.Fill(false);
    c.blnSettings(n.Chance(70) ? 0 : 2) = true;
    c.blnSettings(3) = n.Chance(30);
    c.blnSettings(4) = g.environment;
    c.blnSettings(5) = n.Chance(60);
    c.blnSettings(6) = g.meanWeight;
    c.blnSettings(8) = g.kgAdjustment;
    c.blnSettings(9) = n.Chance(40);
    c.blnSettings(10) = n.Chance(40);

    if (!g.meanWeight && n.Chance(12)) {
        c.blnSettings(7) = true;
        const int weighings = n.Whole(1, 4);
        c.BWMatrix.Dim(1, 2, 0, weighings - 1);
        double day = 0, weight = sbw;
        for (int k = 0; k < weighings; ++k) {
            c.BWMatrix(1, k) = day;
            c.BWMatrix(2, k) = weight;
            day += n.Whole(10, 120);
            weight += n.Between(5, 150);
        }
    } else {
        c.BWMatrix.Erase();
    }

    // Diets by period; the environment changes daily around a seasonal level.
    const bool noEnergyDay = n.Chance(5);
    const int zeroDay = n.Whole(0, days);
    double me = n.Between(1.8, 3.2);
    const double tc0 = n.Between(-25, 30);
    for (int d = 0; d <= days; ++d) {
        if (n.Chance(2))
            me = n.Between(1.8, 3.2);
        const double dayMe = noEnergyDay && d == zeroDay ? 0.0 : me;
        c.DataInArray(1, d) = n.Whole(3, 7);
        c.DataInArray(2, d) = n.Between(0, 30);
        c.DataInArray(3, d) = tc0 + n.Between(-8, 8);
        c.DataInArray(4, d) = n.Between(20, 95);
        c.DataInArray(5, d) = n.Between(0, 14);
        c.DataInArray(6, d) = n.Chance(30) ? n.Between(0, 20) : 0.0;
        c.DataInArray(7, d) = dayMe;
        c.DataInArray(8, d) = Nem(dayMe);
        c.DataInArray(9, d) = Neg(dayMe);
        c.DataInArray(10, d) = n.Between(90, 110);
        c.DataInArray(11, d) = n.Whole(1, 4);
        c.DataInArray(12, d) = n.Between(0, 3);
        c.DataInArray(13, d) = n.Whole(1, 3);
        c.DataInArray(14, d) = n.Between(1, 1.2);
        c.DataInArray(15, d) = n.Between(0.1, 0.3);
        c.DataInArray(16, d) = tc0 + n.Between(-8, 8);
    }
    c.OutVar.Fill(-1.5);
    c.MSG = n.Chance(20) ? "Earlier text" : "";
}

std::uint64_t HashGroup(IQuendal &q, const Group &g, int &failures)
{
    Hash h;
    Numbers n(static_cast<std::uint64_t>(g.earlierModel) << 3 | g.meanWeight << 2 | g.kgAdjustment << 1 |
              g.environment);
    growth::test::QuendalCall c(1);
    for (int k = 0; k < CasesPerGroup; ++k) {
        Generate(n, g, c);
        std::string description;
        int number = 0;
        try {
            if (g.earlierModel)
                q.QuendalModel_OLD(c.InVar, c.DataInArray, c.blnSettings, c.OutVar, c.DataOutArray, c.BWMatrix, c.MSG);
            else
                q.QuendalModel(c.InVar, c.DataInArray, c.blnSettings, c.OutVar, c.DataOutArray, c.BWMatrix, c.MSG);
        } catch (const rt::RuntimeError &e) {
            number = e.number();
            description = e.description();
            ++failures;
        }
        h.Number(number);
        h.Text(description);
        h.Text(c.MSG);
        for (int i = 1; i <= 7; ++i)
            h.Number(c.OutVar(i));
        for (int d = 0; d <= c.days; ++d)
            for (int col = 1; col <= 34; ++col)
                h.Number(c.DataOutArray(col, d));
    }
    return h.value();
}

// clang-format off
const Group Groups[] = {
    //  name                                   earlier meanBW kG     env
    {"dynamic",                                false, false, false, false, 0x9be7e231a1e97878ull},
    {"dynamic, environment",                   false, false, false, true,  0x4a64476efca575f7ull},
    {"dynamic, kG",                            false, false, true,  false, 0x03a23824547609daull},
    {"dynamic, kG, environment",               false, false, true,  true,  0x5ab20ad720e275e5ull},
    {"mean weight",                            false, true,  false, false, 0x07c3200953c9efbdull},
    {"mean weight, environment",               false, true,  false, true,  0x79d0a886932aaa70ull},
    {"mean weight, kG",                        false, true,  true,  false, 0x8156c89d48f6e686ull},
    {"mean weight, kG, environment",           false, true,  true,  true,  0x3fb3cbbb550b1ebfull},
    {"earlier dynamic",                        true,  false, false, false, 0xa1dfb0ce6844cc54ull},
    {"earlier dynamic, environment",           true,  false, false, true,  0xbc1389bcb74d0f74ull},
    {"earlier dynamic, kG",                    true,  false, true,  false, 0xd46558c364070ebcull},
    {"earlier dynamic, kG, environment",       true,  false, true,  true,  0xb81eab3ef7d7524cull},
    {"earlier mean weight",                    true,  true,  false, false, 0x2051e53abec240eaull},
    {"earlier mean weight, environment",       true,  true,  false, true,  0x2f0048a0a84a99c9ull},
    {"earlier mean weight, kG",                true,  true,  true,  false, 0x434264e51b7eea02ull},
    {"earlier mean weight, kG, environment",   true,  true,  true,  true,  0x4c1242c95cb2188cull},
};
// clang-format on

} // namespace

TEST(QuendalOutputs, GeneratedCallsHashAsRecorded)
{
    auto q = NewQuendal();
    ASSERT_TRUE(q);
    int failures = 0;
    for (const Group &g : Groups) {
        const std::uint64_t actual = HashGroup(*q, g, failures);
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(actual));
        EXPECT_EQ(actual, g.expected) << g.name << ": " << hex;
    }
    // Some calls end with a run-time error and most do not: both kinds are in the hashes.
    EXPECT_GT(failures, 10);
    EXPECT_LT(failures, 16 * CasesPerGroup / 2);
}

// A day whose weight is below 0 and whose diet has no NEm could fail on either: the weight's power is
// taken first (error 5), with the intake predicted or fixed, with or without the kG adjustment.
TEST(QuendalOutputs, NegativeWeightOnADayWithoutNEmRaisesTheSameErrorFirst)
{
    auto q = NewQuendal();
    ASSERT_TRUE(q);
    const struct {
        const char *name;
        bool earlierModel, kgAdjustment;
        double weight, fixedDmi;   // kg, kg DM/d
        int error;
    } cases[] = {
        {"predicted intake", false, false, -20, 0, rt::ErrInvalidCall},
        {"predicted intake, kG", false, true, -20, 0, rt::ErrInvalidCall},
        {"fixed intake, kG", false, true, -20, 8, rt::ErrInvalidCall},
        {"earlier model", true, false, -20, 0, rt::ErrInvalidCall},
    };
    for (const auto &c : cases) {
        growth::test::QuendalCall call(30, c.weight);
        call.blnSettings(5) = true;
        call.blnSettings(8) = c.kgAdjustment;
        call.InVar(11) = c.fixedDmi;
        call.SetDay(0, 0.0);
        const int error = growth::test::ErrorOf([&] {
            if (c.earlierModel)
                q->QuendalModel_OLD(call.InVar, call.DataInArray, call.blnSettings, call.OutVar, call.DataOutArray,
                                    call.BWMatrix, call.MSG);
            else
                call.Run(*q);
        });
        EXPECT_EQ(error, c.error) << c.name;
    }
}

