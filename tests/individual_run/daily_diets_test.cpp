// The daily diet inputs: which diet is in force on each day, the energies completed per kg of dry
// matter, the relative intake of each mode, the fixed intake, and the diets the run cannot use.

#include "RunRows.h"

#include "VbDate.h"
#include "individual_run/DailyDiets.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarv;
using namespace tarv::test;

namespace {

// Each test builds diet rows as field maps, runs FillDailyDiets on a new pass state and reads back
// the daily arrays and pass fields it filled. Diet supplies a row that works as it stands, and a
// case overwrites only the fields it is about. A row's record number doubles as its BCS, which
// lets RowsInForce tell from DailyBCS which row supplied a day. The daily arrays run from day 0 to
// lastDay inclusive, so PassOf sizes them before the call. Rows that cannot be used come back as
// rt::RuntimeError, and the tests check its number and, for unusable energies, the diet it names.
constexpr double Start = 45301;   // 2024-01-10, the animal's first day

// Rows carry their dates as text, so day number 45301 enters a row as "2024-01-10".
QString Iso(double date) { return QString::fromStdString(rt::FormatDate(date, "yyyy-mm-dd")); }

// A metric diet row starting firstDay days after the animal; its BCS tells which row it is.
Fields Diet(int record, double firstDay)
{
    // With NEm and NEg Null the net energies have to come from Me, and with RDMI and oDMI Null the
    // row asks for no intake of its own. Tests that depend on one of these replace it after the
    // call.
    return {{"DietRecord", record}, {"Diet.iDate", Iso(Start + firstDay)}, {"RDMI", Null},   {"BCS", record},
            {"Activity", 1.1},     {"HideCode", 2},                       {"Diet.Metric", 1}, {"Me", 2.8},
            {"NEm", Null},         {"NEg", Null},                         {"DietCost", 0.25}, {"Ionophore", 0},
            {"oDMI", Null},        {"Period.Metric", 1}};
}

// The default of 40 head is the figure the first test expects in DailyAnimals on each day, so the
// two must change together.
IndividualRunState PassOf(PassMode mode, int lastDay, int headCount = 40)
{
    IndividualRunState st;
    st.animal.record = 7;
    st.pass.mode = mode;
    st.pass.lastDay = lastDay;
    st.pass.startDate = Start;
    st.pass.headCount = headCount;
    st.run.SimulationDays = lastDay;
    // These tests do not go through StartPass, so the input arrays get their bounds here; days 0
    // to lastDay make lastDay + 1 elements.
    st.run.DailyInputs.Dim(lastDay);
    return st;
}

// The diet row in force on each day as digits (row 0 is "0").
std::string RowsInForce(const IndividualRunState &st)
{
    std::string rows;
    // Records count from 1 and row digits from 0, hence the minus 1: BCS 2 gives '0' + 2 - 1 =
    // '1', the second row. One character a day works for at most ten rows, and only while the
    // row's BCS is left as Diet set it.
    for (int d = 0; d <= st.pass.lastDay; ++d)
        rows += char('0' + int(st.run.DailyInputs.DailyBCS(d)) - 1);
    return rows;
}

// The strings fix the stepping rule: a row takes over on its own first day, but the row before it
// keeps at least one day. With first days 0, 10 and 10 the second row has day 10 and the third
// starts on day 11; with 5 and 5 the first row still has day 5 and the second starts on day 6.
TEST(DailyDiets, DietInForceOnEachDay)
{
    const struct {
        const char *name;
        // Offsets in days from Start, in row order; a negative one is a diet that began before the
        // animal's first day.
        std::vector<double> firstDays;
        const char *rows;   // days 0 to 24
    } cases[] = {
        {"one diet", {0}, "0000000000000000000000000"},
        {"second diet from its first day", {0, 10}, "0000000000111111111111111"},
        {"a first diet that starts later is in force from day 0", {5, 15}, "0000000000000001111111111"},
        {"two diets on one day: the first of them for that day only", {0, 10, 10}, "0000000000122222222222222"},
        {"two diets on the same later day", {5, 5}, "0000001111111111111111111"},
        {"diets before the start: one row a day", {-10, -5, 20}, "0111111111111111111122222"},
    };
    for (const auto &c : cases) {
        std::vector<Fields> rows;
        for (size_t i = 0; i < c.firstDays.size(); ++i)
            rows.push_back(Diet(int(i) + 1, c.firstDays[i]));
        // The same string is expected under all three modes, so the choice of row must not come to
        // depend on the mode.
        for (const PassMode mode : {PassMode::WholeSpan, PassMode::PerPeriod, PassMode::Requirement}) {
            IndividualRunState st = PassOf(mode, 24);
            FillDailyDiets(RowsOf(rows), RunOptions{}, InstalledSettings(), st);
            EXPECT_EQ(RowsInForce(st), c.rows) << c.name << ", mode " << int(mode);
            // The index is zero-based like the digits: for first days 0, 10 and 10 the last
            // character '2' must match index 2, the third row.
            EXPECT_EQ(st.pass.dietRowOnLastDay, size_t(c.rows[24] - '0')) << c.name;
            // Every day carries the row's values and the pen's head count, day N included.
            for (int d = 0; d <= 24; ++d) {
                EXPECT_EQ(st.run.DailyInputs.DailyHideCode(d), 2) << c.name << " day " << d;
                EXPECT_EQ(st.run.DailyInputs.DailyAnimals(d), 40) << c.name << " day " << d;
            }
        }
    }
}

// Expected energies are per kg whatever unit the row uses. When ME is given it decides both net
// energies: the first case's own 1.5 and 1.0 give way to 1.152 and 0.5916. The ionophore raises
// NEm only, and NEg stays at 0.5916.
TEST(DailyDiets, EnergiesCompletedPerKgOfDryMatter)
{
    const struct {
        const char *name;
        int metric;
        // Null and 0 differ for a metric ME: 0 means find it from NEm, while Null is an error, as
        // a later test shows. In an English row a Null ME is found from NEm too.
        QVariant me, nem, neg;
        int ionophore;
        double expectedMe, expectedNEm, expectedNEg;
    } cases[] = {
        {"ME gives both net energies", 1, 2.0, 1.5, 1.0, 0, 2.0, 1.152, 0.5916},
        {"with an ionophore NEm x 1.12", 1, 2.0, Null, Null, 1, 2.0, 1.152 * 1.12, 0.5916},
        {"ME from NEm", 1, 0.0, 1.5, 1.0, 0, 2.3795, 1.5, 1.0},
        {"English per lb", 0, 1.2, Null, Null, 0, 2.6455, 1.7329, 1.1147},
        {"English without ME", 0, Null, 1.5 * 0.4536, 1.0 * 0.4536, 0, 2.3795, 1.5, 1.0},
    };
    for (const auto &c : cases) {
        Fields row = Diet(1, 0);
        // A 0 here marks an English row, whose energies are per lb: ME 1.2 / 0.4536 = 2.6455 per
        // kg.
        row["Diet.Metric"] = c.metric;
        row["Me"] = c.me;
        row["NEm"] = c.nem;
        row["NEg"] = c.neg;
        row["Ionophore"] = c.ionophore;
        // The cost is per unit of weight as well. An English row gets 0.25 × 0.4536 = 0.1134 per
        // lb, which must return to 0.25 per kg.
        row["DietCost"] = c.metric ? 0.25 : 0.25 * 0.4536;
        IndividualRunState st = PassOf(PassMode::WholeSpan, 3);
        FillDailyDiets(RowsOf({row}), RunOptions{}, InstalledSettings(), st);
        for (int d = 0; d <= 3; ++d) {
            // The expected figures are written to four decimals, so the tolerance is half a unit
            // of the fourth.
            EXPECT_NEAR(st.run.DailyInputs.DailyME(d), c.expectedMe, 5e-5) << c.name;
            EXPECT_NEAR(st.run.DailyInputs.DailyNEm(d), c.expectedNEm, 5e-5) << c.name;
            EXPECT_NEAR(st.run.DailyInputs.DailyNEg(d), c.expectedNEg, 5e-5) << c.name;
            EXPECT_NEAR(st.run.DailyInputs.DailyDietCost(d), 0.25, 1e-12) << c.name;
        }
    }
}

// Each default differs from what Diet would have supplied (BCS 1, activity 1.1, hide code 2, cost
// 0.25), so a value left over from the row cannot pass. Reading the last day shows that the
// defaults reach the end of the pass.
TEST(DailyDiets, NullsTakeTheirDefaults)
{
    Fields row = Diet(1, 0);
    row["BCS"] = Null;
    row["Activity"] = Null;
    row["HideCode"] = Null;
    row["DietCost"] = Null;
    IndividualRunState st = PassOf(PassMode::Requirement, 2);
    FillDailyDiets(RowsOf({row}), RunOptions{}, InstalledSettings(), st);
    EXPECT_EQ(st.run.DailyInputs.DailyBCS(2), 5);
    EXPECT_EQ(st.run.DailyInputs.DailyActivity(2), 1);
    EXPECT_EQ(st.run.DailyInputs.DailyHideCode(2), 1);
    EXPECT_EQ(st.run.DailyInputs.DailyDietCost(2), 0);
}

// Whole span ignores the row's 80 and takes the animal's override, or the window's figure when the
// override is 0. The other two modes take the row's figure and ignore the override; without one
// they fall back to 100, not to the window's 95. Forcing to 100 affects the per-period mode only.
TEST(DailyDiets, RelativeIntakeOfEachMode)
{
    const struct {
        const char *name;
        PassMode mode;
        QVariant rowRdmi;
        double override;
        bool force;
        double expected;
    } cases[] = {
        {"whole span: the window's box", PassMode::WholeSpan, 80.0, 0, false, 95},
        {"whole span: the animal's own", PassMode::WholeSpan, 80.0, 110, false, 110},
        {"per period: the diet's", PassMode::PerPeriod, 80.0, 110, false, 80},
        {"per period: forced to 100", PassMode::PerPeriod, 80.0, 0, true, 100},
        {"per period: none in the diet", PassMode::PerPeriod, Null, 0, false, 100},
        {"per period: 0 in the diet", PassMode::PerPeriod, 0.0, 0, false, 100},
        {"requirement: the diet's, forced or not", PassMode::Requirement, 80.0, 0, true, 80},
        {"requirement: none in the diet", PassMode::Requirement, Null, 0, false, 100},
    };
    for (const auto &c : cases) {
        Fields row = Diet(1, 0);
        row["RDMI"] = c.rowRdmi;
        RunOptions options;
        // 95 differs from the 80, 100 and 110 used in the table, so the result shows which source
        // was taken.
        options.relativeDmi = 95;
        options.forceRelativeDmi = c.force;
        IndividualRunState st = PassOf(c.mode, 4);
        st.pass.relativeDmiOverride = c.override;
        FillDailyDiets(RowsOf({row}), options, InstalledSettings(), st);
        for (int d = 0; d <= 4; ++d)
            EXPECT_EQ(st.run.DailyInputs.DailyRDMI(d), c.expected) << c.name << " day " << d;
    }
}

TEST(DailyDiets, FixedIntakeOfThePerPeriodProjection)
{
    const struct {
        const char *name;
        PassMode mode;
        bool fixed;
        QVariant observed;
        int metric;
        double expected;
    } cases[] = {
        {"20 lb", PassMode::PerPeriod, true, 20.0, 0, 9.072},
        {"9 kg", PassMode::PerPeriod, true, 9.0, 1, 9.0},
        {"no observed intake", PassMode::PerPeriod, true, Null, 1, 0},
        {"box clear", PassMode::PerPeriod, false, 9.0, 1, 0},
        {"other modes never", PassMode::Requirement, true, 9.0, 1, 0},
    };
    for (const auto &c : cases) {
        Fields row = Diet(1, 0);
        row["oDMI"] = c.observed;
        // The observed intake has its own unit flag, separate from Diet.Metric, which stays 1
        // here. With 0 the 20 lb become 20 × 0.4536 = 9.072 kg.
        row["Period.Metric"] = c.metric;
        RunOptions options;
        options.fixedDmi = c.fixed;
        IndividualRunState st = PassOf(c.mode, 4);
        // The cases that expect 0 pass only if the call clears this field; a fixed intake left
        // standing would carry over into a pass that has none.
        st.pass.fixedDmi = 3;   // from an earlier pass
        FillDailyDiets(RowsOf({row}), options, InstalledSettings(), st);
        EXPECT_NEAR(st.pass.fixedDmi, c.expected, 1e-12) << c.name;
    }
}

TEST(DailyDiets, DietsWithoutUsableEnergyFailNamingTheDiet)
{
    const struct {
        const char *name;
        int metric;
        QVariant me, nem, neg;
        // 5 is expected when no energy is given at all, 94 when a metric ME is Null, and 6 when a
        // net energy is too large to work back from.
        int error;
    } cases[] = {
        {"all 0", 1, 0.0, 0.0, 0.0, 5},
        {"all empty, English", 0, Null, Null, Null, 5},
        {"metric without ME", 1, Null, 1.5, 1.0, 94},
        {"NEm too large to find ME", 1, 0.0, 1e307, Null, 6},
        {"NEg too large to find ME", 1, 0.0, Null, std::numeric_limits<double>::max(), 6},
    };
    for (const auto &c : cases) {
        Fields first = Diet(1, 0);
        // The faulty diet comes second, from day 3 of 6, so the description has to name the row
        // being read and not simply the first one.
        Fields second = Diet(2, 3);
        second["Diet.Metric"] = c.metric;
        second["Me"] = c.me;
        second["NEm"] = c.nem;
        second["NEg"] = c.neg;
        IndividualRunState st = PassOf(PassMode::WholeSpan, 6);
        // Stays 0 if nothing is thrown, so a call that wrongly succeeds fails the comparison
        // below.
        int number = 0;
        QString description;
        try {
            FillDailyDiets(RowsOf({first, second}), RunOptions{}, InstalledSettings(), st);
        } catch (const rt::RuntimeError &e) {
            number = e.number();
            description = QString::fromStdString(e.description());
        }
        EXPECT_EQ(number, c.error) << c.name;
        EXPECT_TRUE(description.contains(QLatin1String("diet 2"))) << c.name << ": " << description.toStdString();
    }
}

TEST(DailyDiets, StepOntoADietWithoutFirstDayFails)
{
    Fields second = Diet(2, 3);
    // The first day of the next row decides when the pass leaves the current one, so a Null there
    // cannot be stepped over.
    second["Diet.iDate"] = Null;
    IndividualRunState st = PassOf(PassMode::PerPeriod, 6);
    EXPECT_EQ(rt::test::ErrorOf([&] { FillDailyDiets(RowsOf({Diet(1, 0), second}), RunOptions{}, InstalledSettings(), st); }),
              94);
    // A first diet without a first day is never left.
    Fields first = Diet(1, 0);
    first["Diet.iDate"] = Null;
    st = PassOf(PassMode::PerPeriod, 6);
    // The second diet starts on day 3 and yet is never reached: all seven days, 0 to 6, stay on
    // the undated first row.
    FillDailyDiets(RowsOf({first, Diet(2, 3)}), RunOptions{}, InstalledSettings(), st);
    EXPECT_EQ(RowsInForce(st), "0000000");
}

} // namespace
