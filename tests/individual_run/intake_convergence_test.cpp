// The requirement pass's observed values and its search for the relative intake that gives the
// observed gain.

#include "individual_run/IntakeConvergence.h"

#include "RuntimeError.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarv;

namespace {

// These tests cover two steps: turning a weighing row into an observed gain in kg, and searching
// for the relative intake at which a model gives that gain. ReadObservedValues uses the conversion
// factors set here, and the other settings stay 0. ReadConvergenceSettings parses the tolerance
// and iteration limit from text, and ConvergeIntake takes the result with the observed gain, the
// first intake and the gain it gave. The search reaches the model and the log only through
// callbacks, so LinearModel can stand in and record each call.
ModelSettingsArray Settings()
{
    ModelSettingsArray s{};
    s[13] = 0.96;     // full to shrunk
    s[14] = 0.891;    // shrunk to empty
    s[15] = 0.4536;   // lb to kg
    return s;
}

TEST(ObservedValues, WeightsAndGainsInKilograms)
{
    WeighingRow full;
    full.bodyWeight = 500;
    full.bodyWeightShrunk = false;
    // The row is in lb by default: 500 × 0.4536 = 226.8 kg, and as a full weight × 0.96 = 217.728.
    // The shrunk row below skips the second factor.
    EXPECT_NEAR(ReadObservedValues(full, 150, 100, true, Settings()).weighingSbw, 217.728, 1e-9);
    WeighingRow shrunk = full;
    shrunk.bodyWeightShrunk = true;
    EXPECT_NEAR(ReadObservedValues(shrunk, 150, 100, true, Settings()).weighingSbw, 226.8, 1e-9);

    WeighingRow gainOnly;
    gainOnly.periodMetric = true;
    gainOnly.observedAdg = 1.2;
    // The fourth argument tells whether the gain is already on a shrunk basis: false gives 1.2 ×
    // 0.96 = 1.152, true leaves 1.2.
    EXPECT_NEAR(ReadObservedValues(gainOnly, 300, 100, false, Settings()).adg, 1.152, 1e-12);
    EXPECT_DOUBLE_EQ(ReadObservedValues(gainOnly, 300, 100, true, Settings()).adg, 1.2);

    // A weight wins over the gain column.
    WeighingRow both = gainOnly;
    both.bodyWeight = 400;
    both.bodyWeightShrunk = true;
    // The gain is worked out from the weights, (400 - 300) / 100 days = 1.0, and the 1.2 in the
    // column is ignored.
    EXPECT_DOUBLE_EQ(ReadObservedValues(both, 300, 100, true, Settings()).adg, 1.0);

    // The carcass gives the weight when no weight was taken.
    WeighingRow carcass;
    carcass.animalMetric = true;
    carcass.carcassWeight = 300;
    const ObservedValues c = ReadObservedValues(carcass, 300, 100, true, Settings());
    EXPECT_DOUBLE_EQ(c.carcassWeight, 300);
    // The carcass gives an empty weight of 1.36 × 300 + 30.26 = 438.26, and dividing by 0.891
    // brings it back to about 491.87 shrunk.
    EXPECT_NEAR(c.weighingSbw, (1.36 * 300 + 30.26) / 0.891, 1e-9);

    // A row with nothing observed is no error: its gain of 0 makes ConvergeIntake return without
    // running.
    EXPECT_DOUBLE_EQ(ReadObservedValues(WeighingRow{}, 300, 100, true, Settings()).adg, 0);
}

TEST(ObservedValues, BadRowsAreErrorsOfThePass)
{
    WeighingRow noFlag;
    // A weight needs its full-or-shrunk flag, since without it there is no telling whether 0.96
    // applies.
    noFlag.bodyWeight = 500;
    EXPECT_THROW(ReadObservedValues(noFlag, 300, 100, true, Settings()), rt::RuntimeError);
    WeighingRow dayZero;
    dayZero.bodyWeight = 500;
    dayZero.bodyWeightShrunk = true;
    // Weighed on day 0, there are no days to divide the weight change by.
    EXPECT_THROW(ReadObservedValues(dayZero, 300, 0, true, Settings()), rt::RuntimeError);
    EXPECT_THROW(ReadConvergenceSettings(true, "abc", "100", 0), rt::RuntimeError);
    EXPECT_THROW(ReadConvergenceSettings(true, "0.01", "many", 0), rt::RuntimeError);
    EXPECT_FALSE(ReadConvergenceSettings(true, "", "100", 0).wanted);
    EXPECT_FALSE(ReadConvergenceSettings(false, "0.01", "100", 0).wanted);
}

// A model whose gain rises in a straight line with the relative intake.
struct LinearModel {
    std::vector<double> gains;
    double operator()(double relativeDmi)
    {
        // An observed gain of 0.9 is met at 80, as 1.5 × 80 / 100 - 0.3 = 0.9. At 20 the gain is
        // 0.
        gains.push_back(1.5 * relativeDmi / 100 - 0.3);
        return gains.back();
    }
};

TEST(IntakeConvergence, Cases)
{
    const struct {
        const char *name;
        QString tolerance, limit;
        // 3 goes straight to the cubic spline; 0 begins with interpolation and turns to the spline
        // only when that fails.
        int button;
        double firstRdmi;
        bool converged;
        size_t modelCalls;   // the first included
        std::vector<QString> messages;
    } cases[] = {
        {"from 100 %", "0.01", "100", 0, 100, true, 3, {}},
        {"first call at the diet's 90 %", "0.01", "100", 0, 90, true, 3, {}},
        // A first gain of 0 cannot be interpolated.
        {"cubic spline fails at once", "0.01", "100", 3, 20, false, 1,
         {". Could not converge DMI to a given ADG: convergence failed"}},
        {"no iterations allowed", "0.01", "0", 0, 100, false, 3,
         {". Could not converge DMI to a given ADG: switched to cubic spline automatically",
          ". Could not converge DMI to a given ADG: convergence failed"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinearModel model;
        // The caller makes the first model call and hands its gain over, so it counts towards
        // modelCalls.
        const double firstAdg = model(c.firstRdmi);
        std::vector<QString> log;
        const ConvergenceResult r =
            ConvergeIntake(ReadConvergenceSettings(true, c.tolerance, c.limit, c.button), 0.9, c.firstRdmi, firstAdg,
                           std::ref(model), [&](const QString &m) { log.push_back(m); });
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.converged, c.converged);
        EXPECT_EQ(log, c.messages);
        EXPECT_EQ(model.gains.size(), c.modelCalls);
        if (c.converged) {
            EXPECT_NEAR(r.relativeDmi, 80, 1e-9);
        }
    }
}

TEST(IntakeConvergence, CallsFromOneHundredPercent)
{
    LinearModel model;
    const double first = model(100);
    ConvergeIntake(ReadConvergenceSettings(true, "0.01", "100", 0), 0.9, 100, first, std::ref(model),
                   [](const QString &) {});
    ASSERT_EQ(model.gains.size(), 3u);
    EXPECT_NEAR(model.gains[0], 1.2, 1e-12);
    // The second try scales the intake in proportion, 100 × 0.9 / 1.2 = 75, which gives 0.825. The
    // line through both points then gives 75 + (0.9 - 0.825) / 0.015 = 80, exact for a linear
    // model.
    EXPECT_NEAR(model.gains[1], 0.825, 1e-12);
    EXPECT_NEAR(model.gains[2], 0.9, 1e-12);
}

TEST(IntakeConvergence, NotWantedOrNoObservedGain)
{
    LinearModel model;
    const auto settings = ReadConvergenceSettings(true, "0.01", "100", 0);
    EXPECT_FALSE(ConvergeIntake(settings, 0, 100, 1.2, std::ref(model), [](const QString &) {}).ran);
    EXPECT_FALSE(ConvergeIntake(ReadConvergenceSettings(false, "0.01", "100", 0), 0.9, 100, 1.2, std::ref(model),
                                [](const QString &) {})
                     .ran);
    // The gain of 1.2 was passed in by hand, so an empty list proves that neither search called
    // the model.
    EXPECT_TRUE(model.gains.empty());
}

} // namespace
