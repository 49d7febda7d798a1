// The opening of a pass: its span by mode, the date of day 0, the ionophore multipliers, arrays made
// anew, the environment by calendar month, and the diet rows it cannot use.

#include "RunRows.h"

#include "VbDate.h"
#include "individual_run/PassSpan.h"

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// Each test hands StartPass diet rows and a state from StateFor, then reads the span, start date,
// ionophore multipliers and array bounds it left in that state. Its three numbers are the observed
// days on feed, the minimum days and today's date, in that order. FillPassEnvironment must follow
// StartPass, because it fills the arrays that call has sized and takes its months from the start
// date set there. Rows that cannot be used raise rt::RuntimeError with a description naming the
// animal or the diet.
constexpr double Jan10 = 45301;   // 2024-01-10

QString Iso(double date) { return QString::fromStdString(rt::FormatDate(date, "yyyy-mm-dd")); }

// A diet row of the animal's pass: its days and first day; the weighing date for the per-weighing passes.
Fields Diet(int record, QVariant days, double firstDay, QVariant ionophore = 0, QVariant weighing = Null,
            QVariant animalStart = Iso(Jan10))
{
    // The row has only the span, date and ionophore columns; energies are not needed to open a
    // pass.
    return {{"DietRecord", record},       {"Days", days},           {"Animal.iDate", animalStart},
            {"Diet.iDate", Iso(firstDay)}, {"Ionophore", ionophore}, {"PerDate", weighing}};
}

// The record and id together make the "animal 7 (S7)" that the error cases look for.
IndividualRunState StateFor(PassMode mode)
{
    IndividualRunState st;
    st.animal.record = 7;
    st.animal.id = "S7";
    st.pass.mode = mode;
    return st;
}

// The two diets last 100 + 150 = 250 days. Whole span takes the largest of the minimum, the diets
// and the observed days; per period puts the day after the weighing in place of the observed days,
// so a weighing at 300 gives 301. A requirement pass ends on the weighing day itself, while
// SimulationDays still follows the minimum and the diets: 500 and 120.
TEST(PassSpan, DaysByMode)
{
    const QVariant weighing120 = Iso(Jan10 + 120);
    const struct {
        const char *name;
        PassMode mode;
        double observedDof, minimum;
        QVariant weighing;
        int simulationDays, lastDay;
    } cases[] = {
        {"whole span: the minimum", PassMode::WholeSpan, 200, 500, Null, 500, 500},
        {"whole span: the diets", PassMode::WholeSpan, 200, 0, Null, 250, 250},
        {"whole span: observed days on feed", PassMode::WholeSpan, 300, 0, Null, 300, 300},
        {"whole span: observed days rounded, halves to even", PassMode::WholeSpan, 300.5, 0, Null, 300, 300},
        {"per period: the minimum", PassMode::PerPeriod, 0, 500, weighing120, 500, 500},
        {"per period: the weighing's next day", PassMode::PerPeriod, 0, 0, Iso(Jan10 + 300), 301, 301},
        {"per period: the diets", PassMode::PerPeriod, 0, 0, weighing120, 250, 250},
        {"requirement: to the weighing whatever the minimum", PassMode::Requirement, 900, 500, weighing120, 500, 120},
        {"requirement: weighed on the first day", PassMode::Requirement, 0, 0, Iso(Jan10), 250, 0},
    };
    for (const auto &c : cases) {
        IndividualRunState st = StateFor(c.mode);
        // Only the second diet has an ionophore, so multipliers other than 1 would mean the wrong
        // row was read.
        const db::Rows diets = RowsOf({Diet(1, 100, Jan10, 0, c.weighing), Diet(2, 150, Jan10 + 100, 1, c.weighing)});
        StartPass(diets, c.observedDof, c.minimum, 0, InstalledSettings(), st);
        EXPECT_EQ(st.run.SimulationDays, c.simulationDays) << c.name;
        EXPECT_EQ(st.pass.lastDay, c.lastDay) << c.name;
        // The arrays follow the pass's last day and not SimulationDays; the two differ in the
        // requirement cases.
        EXPECT_EQ(st.run.DailyInputs.DailyME.UBound(), c.lastDay) << c.name;
        EXPECT_EQ(st.run.DailyResults.DailySBW.UBound(), c.lastDay) << c.name;
        EXPECT_EQ(st.pass.startDate, Jan10) << c.name;
        // The first diet has no ionophore.
        EXPECT_EQ(st.pass.ionophoreDmi, 1) << c.name;
        EXPECT_EQ(st.pass.ionophoreNEm, 1) << c.name;
    }
}

TEST(PassSpan, IonophoreOfTheFirstDietAndArraysMadeAnew)
{
    IndividualRunState st = StateFor(PassMode::WholeSpan);
    StartPass(RowsOf({Diet(1, 30, Jan10, 1)}), 0, 40, 0, InstalledSettings(), st);
    EXPECT_EQ(st.pass.ionophoreDmi, 0.96);
    EXPECT_EQ(st.pass.ionophoreNEm, 1.12);
    // Values on day 40, the last one, must be gone after the second StartPass on the same state.
    // Were the arrays kept, a pass would read days filled for the one before.
    st.run.DailyInputs.DailyME(40) = 3;
    st.run.DailyInputs.DailyTc(40) = 20;
    StartPass(RowsOf({Diet(1, 30, Jan10, 0)}), 0, 40, 0, InstalledSettings(), st);
    EXPECT_EQ(st.run.DailyInputs.DailyME(40), 0);
    EXPECT_EQ(st.run.DailyInputs.DailyTc(40), 0);
}

TEST(PassSpan, WholeSpanWithoutFirstDayStartsTodayAndSaysSo)
{
    IndividualRunState st = StateFor(PassMode::WholeSpan);
    const double today = Jan10 + 45.75;   // a time of day is dropped
    // The animal's first day is Null although the diet has one, 2024-01-10. The diet's date is not
    // used in its place: the pass starts at 45301 + 45 = 45346.
    StartPass(RowsOf({Diet(1, 30, Jan10, 0, Null, Null)}), 0, 30, today, InstalledSettings(), st);
    EXPECT_EQ(st.pass.startDate, Jan10 + 45);
    EXPECT_EQ(st.log.text, QStringLiteral("Animal:  7\r\nNo first day (iDate): the projection starts today, 2024-02-24, "
                                          "and its diets and environment follow that date.\r\n"));
}

TEST(PassSpan, RowsItCannotUseFailNamingTheAnimalOrDiet)
{
    const struct {
        const char *name;
        PassMode mode;
        std::vector<Fields> diets;
        // 3021 is expected when there are no diet rows, 94 when a needed field is Null, and 5 when
        // the weighing comes before the first day.
        int error;
        const char *named;
    } cases[] = {
        {"no diet", PassMode::WholeSpan, {}, 3021, "animal 7 (S7)"},
        {"no diet up to the weighing", PassMode::Requirement, {}, 3021, "animal 7 (S7)"},
        {"Null days", PassMode::WholeSpan, {Diet(1, 30, Jan10), Diet(2, Null, Jan10 + 30)}, 94, "diet 2"},
        {"Null ionophore", PassMode::WholeSpan, {Diet(4, 30, Jan10, Null)}, 94, "diet 4"},
        {"per period without first day", PassMode::PerPeriod, {Diet(1, 30, Jan10, 0, Iso(Jan10 + 20), Null)}, 94,
         "animal 7 (S7)"},
        {"requirement weighed before the first day", PassMode::Requirement,
         {Diet(1, 30, Jan10, 0, Iso(Jan10 - 1))}, 5, "animal 7 (S7)"},
    };
    for (const auto &c : cases) {
        IndividualRunState st = StateFor(c.mode);
        int number = 0;
        QString description;
        try {
            // Today's date is supplied, yet the per-period case without a first day must still
            // fail: starting today is open to the whole span only.
            StartPass(RowsOf(c.diets), 0, 100, Jan10, InstalledSettings(), st);
        } catch (const rt::RuntimeError &e) {
            number = e.number();
            description = QString::fromStdString(e.description());
        }
        EXPECT_EQ(number, c.error) << c.name;
        EXPECT_TRUE(description.contains(QLatin1String(c.named))) << c.name << ": " << description.toStdString();
    }
    // A per-period projection weighed before the first day simulates from day 0 as usual.
    IndividualRunState st = StateFor(PassMode::PerPeriod);
    // The weighing counts for -1 + 1 = 0 days, so the diet's 30 beat the minimum of 10. The same
    // row fails a requirement pass, which would have to end before day 0.
    StartPass(RowsOf({Diet(1, 30, Jan10, 0, Iso(Jan10 - 1))}), 0, 10, 0, InstalledSettings(), st);
    EXPECT_EQ(st.run.SimulationDays, 30);
}

TEST(PassSpan, EnvironmentByCalendarMonthOrNone)
{
    // Month m's column c holds 10 m + c.
    rt::DoubleArray table(0, 12, 0, 8);
    // Months and columns count from 1; row 0 and column 0 are left unfilled. A result of 23 can be
    // read as February, column 3.
    for (int m = 1; m <= 12; ++m)
        for (int c = 1; c <= 8; ++c)
            table(m, c) = 10 * m + c;
    // Starting two days before a month's end makes the month change on day 2, and with 29 days in
    // February 2024 day 40 falls in March.
    const double jan30 = rt::DateSerial(2024, 1, 30);
    // The table stays filled when the environment is off, so the zeros must come from the switch.
    for (const bool off : {false, true}) {
        IndividualRunState st = StateFor(PassMode::WholeSpan);
        StartPass(RowsOf({Diet(1, 40, jan30, 0, Null, Iso(jan30))}), 0, 40, 0, InstalledSettings(), st);
        QString message;
        ASSERT_TRUE(FillPassEnvironment(st, table, off, message));
        const DailyInputArrays &d = st.run.DailyInputs;
        // The order is that of the table's columns, 1 for DailyTc to 8 for DailyHairCoat. It
        // differs from the order of the model's input columns, so neither list can be copied from
        // the other.
        const rt::DoubleArray *arrays[] = {&d.DailyTc,  &d.DailyTp,  &d.DailyRHC,       &d.DailyHRS,
                                           &d.DailyWind, &d.DailyMud, &d.DailyHairDepth, &d.DailyHairCoat};
        for (int column = 1; column <= 8; ++column) {
            const rt::DoubleArray &a = *arrays[column - 1];
            // Days 0 and 1 are 30 and 31 January, day 2 the first of February; day 40 is 10 March.
            EXPECT_EQ(a(0), off ? 0 : 10 + column) << column;
            EXPECT_EQ(a(1), off ? 0 : 10 + column) << column;
            EXPECT_EQ(a(2), off ? 0 : 20 + column) << column;
            EXPECT_EQ(a(40), off ? 0 : 30 + column) << column;
        }
    }
}

} // namespace
