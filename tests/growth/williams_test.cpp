#include "Williams.h"

#include "RuntimeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct GrowthRow {
    double kind, endWeight, days, gain, b, c;
};

// The inputs of one run: a 250 kg animal of a 600 kg mature weight, 15 % fat, growing 1.2 kg a day,
// integrated in whole days to an end time of 200.
struct WilliamsRun {
    std::vector<double> coefficients{
        0,
        9,     // 1 stage vectors
        10,    // 2 flags
        0,     // 3 start time
        1,     // 4 step
        0,     // 5
        6,     // 6 states
        0,     // 7 stop flag
        1e-4,  // 8 relative tolerance
        1e-4,  // 9 absolute tolerance
        1,     // 10 tolerance scale
        1.5,   // 11 fat-free fraction scale
        0.3,   // 12 lowest fat-free fraction of gain
        0.1,   // 13 lag rate
        1,     // 14 maintenance multiplier
        1,     // 15 maintenance weight divisor
        0,     // 16 report style
        1,     // 17 fat-free gain energy factor
        9.4,   // 18 fat gain energy
        1.2,   // 19 fat-free gain factor
    };
    std::vector<double> animal{
        0,
        600,  // 1 mature weight
        3,    // 2 exponent factor
        17,   // 3 animal number
        250,  // 4 initial weight
        15,   // 5 initial fat %
        1,    // 6 report variable: time
        0.5,  // 7 report tolerance
        1,    // 8 end variable: time
        200,  // 9 end target
        0.5,  // 10 end tolerance
        1,    // 11 periods used
        1,    // 12 period rows
        0,    // 13 report points
    };
    std::vector<GrowthRow> periods{{1, 0, 400, 1.2, 0, 0}};
    std::vector<double> reportPoints;
    std::string numberFormat = "0.00";

    rt::DoubleArray result;
    std::string text = "caller's text";
    // Changes the arrays as they go to the model, after the counts are set from the tables.
    void (*finish)(rt::DoubleArray &coefficients, rt::DoubleArray &animal) = nullptr;

    void Run(growth::Williams &model)
    {
        rt::DoubleArray c(1, 19), a(1, 13);
        for (long i = 1; i <= 19; ++i)
            c(i) = coefficients[static_cast<std::size_t>(i)];
        animal[12] = static_cast<double>(periods.size());
        animal[13] = static_cast<double>(reportPoints.size());
        if (animal[11] > animal[12])
            animal[11] = animal[12];
        for (long i = 1; i <= 13; ++i)
            a(i) = animal[static_cast<std::size_t>(i)];
        rt::DoubleArray g(1, static_cast<long>(periods.size()), 1, 6);
        for (std::size_t i = 0; i < periods.size(); ++i) {
            const long row = static_cast<long>(i) + 1;
            const GrowthRow &p = periods[i];
            g(row, 1) = p.kind; g(row, 2) = p.endWeight; g(row, 3) = p.days;
            g(row, 4) = p.gain; g(row, 5) = p.b; g(row, 6) = p.c;
        }
        rt::DoubleArray points(1, static_cast<long>(reportPoints.size()), 1, 1);
        for (std::size_t j = 0; j < reportPoints.size(); ++j)
            points(static_cast<long>(j) + 1, 1) = reportPoints[j];
        if (finish)
            finish(c, a);
        model.WilliamsModel(c, a, g, points, result, text, numberFormat);
    }
    void Run()
    {
        growth::Williams model;
        Run(model);
    }
};

std::vector<std::string> Split(const std::string &text, const std::string &separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + separator.size())
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(Williams, KonMaxMin)
{
    growth::Williams model;
    struct Case {
        double var1, var2, ncon, tol;
        short result;
    } cases[] = {
        {3.9, 3.1, 1, 0, 1},   {-0.5, 0.4, 1, 0, 1}, {4.0, 3.99, 1, 0, 0}, {5, 5, 2, 0, 0},
        {5, 5, 2, 0.1, 1},     {5.1, 5, 2, 0.1, 0},  {4.95, 5, 2, 0.1, 1}, {1, 1, 3, 10, 0},
        {1, 1, 0, 10, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(model.Kon(c.var1, c.var2, c.ncon, c.tol), c.result)
            << c.var1 << " " << c.var2 << " " << c.ncon << " " << c.tol;

    double two = 2, three = 3, zero = 0.0, minusZero = -0.0;
    EXPECT_EQ(model.Max(two, three), 3);
    EXPECT_EQ(model.Max(three, two), 3);
    EXPECT_EQ(model.Min(two, three), 2);
    EXPECT_EQ(model.Min(three, two), 2);
    // A tie gives the second argument.
    EXPECT_TRUE(std::signbit(model.Max(zero, minusZero)));
    EXPECT_FALSE(std::signbit(model.Max(minusZero, zero)));
    EXPECT_TRUE(std::signbit(model.Min(zero, minusZero)));
    EXPECT_FALSE(std::signbit(model.Min(minusZero, zero)));
}

TEST(Williams, PeriodTableCompletion)
{
    WilliamsRun setup;
    setup.coefficients[7] = 1;   // one day only
    setup.animal[11] = 6;
    setup.periods = {
        {1, 0, 100, 1.2, 0, 0},        // end weight from the gain: 250 + 120
        {1, 430, 0, 1.5, 0, 0},        // days from the end weight: 60 / 1.5
        {2, 0, 50, 0, 1.0, 0.004},     // end weight from the curve: 430 + 50 + 10
        {2, 540, 0, 0, 1.0, 0.004},    // days from the curve: 0.004 t^2 + t - 50 = 0, t = 42.7
        {1, 0, 10.7, 1.0, 0, 0},       // days truncated
        {1, 0, 20.2, 1.0, 0, 0},
    };
    growth::Williams model;
    setup.Run(model);

    EXPECT_DOUBLE_EQ(model.PeriodEndWeight(1), 370);
    EXPECT_EQ(model.PeriodDays(1), 100);
    EXPECT_DOUBLE_EQ(model.PeriodDays(2), 40);
    EXPECT_DOUBLE_EQ(model.PeriodEndWeight(3), 490);
    const double t4 = (std::sqrt(1.0 - 4.0 * 0.004 * (490.0 - 540.0)) - 1.0) / (2.0 * 0.004);
    EXPECT_DOUBLE_EQ(model.PeriodDays(4), std::trunc(t4));
    EXPECT_EQ(model.PeriodDays(5), 10);
    EXPECT_EQ(model.PeriodDays(6), 20);
    const double expected[] = {0, 100, 140, 190, 190 + std::trunc(t4), 200 + std::trunc(t4), 220 + std::trunc(t4)};
    for (long p = 1; p <= 6; ++p)
        EXPECT_DOUBLE_EQ(model.CumulativeEndDay(p), expected[p]) << "period " << p;
    EXPECT_EQ(model.SimulatedDays(), 1);

    // The end days count from the start time.
    setup.coefficients[3] = 10;
    growth::Williams later;
    setup.Run(later);
    EXPECT_DOUBLE_EQ(later.CumulativeEndDay(1), 110);
    EXPECT_DOUBLE_EQ(later.CumulativeEndDay(6), 230 + std::trunc(t4));
}
TEST(Williams, RunToEndTime)
{
    WilliamsRun run;
    run.reportPoints = {50, 100, 150, 200};
    run.Run();

    ASSERT_EQ(run.result.Dimensions(), 2);
    EXPECT_EQ(run.result.LBound(1), 0);
    EXPECT_EQ(run.result.UBound(1), 4);
    EXPECT_EQ(run.result.LBound(2), 0);
    EXPECT_EQ(run.result.UBound(2), 7);
    for (long column = 0; column <= 7; ++column)
        EXPECT_EQ(run.result(0, column), 0.0);

    const auto lines = Lines(run.text);
    ASSERT_EQ(lines.size(), 4u);
    double previousFat = 15;
    for (long r = 1; r <= 4; ++r) {
        const double t = 50.0 * r;
        EXPECT_EQ(run.result(r, 0), 0.0);
        EXPECT_NEAR(run.result(r, 1), t, 1e-9);
        EXPECT_NEAR(run.result(r, 2), 250 + 1.2 * t, 1e-6);   // the prescribed path
        EXPECT_GT(run.result(r, 3), previousFat);              // fattening
        EXPECT_LT(run.result(r, 3), 40.0);
        previousFat = run.result(r, 3);
        // The day of a report line counts toward the next one: 49 days in the first line, then 50.
        const double days = r == 1 ? 49 : 50;
        EXPECT_NEAR(run.result(r, 4) * days, run.result(r, 5), 1e-9);
        EXPECT_NEAR(run.result(r, 6) * days, run.result(r, 7), 1e-9);
        EXPECT_GT(run.result(r, 4), 4.0);    // maintenance of a 300-500 kg animal, Mcal a day
        EXPECT_LT(run.result(r, 4), 10.0);

        // Short lines: the animal, then T, weight, fat %, maintenance and gain a day, three blanks apart.
        const auto fields = Split(lines[static_cast<std::size_t>(r - 1)], "   ");
        ASSERT_EQ(fields.size(), 6u) << lines[static_cast<std::size_t>(r - 1)];
        EXPECT_EQ(fields[0], "17");
        const long columns[] = {1, 2, 3, 4, 6};
        for (int i = 0; i < 5; ++i) {
            const std::string &field = fields[static_cast<std::size_t>(i) + 1];
            EXPECT_EQ(field.size() - field.find('.'), 3u) << field;
            EXPECT_NEAR(std::stod(field), run.result(r, columns[i]), 0.005 + 1e-9);
        }
    }
    EXPECT_EQ(lines[0].substr(0, 19), "17   50.00   310.00");
}

TEST(Williams, LongReportLinesShowTheTotals)
{
    WilliamsRun run;
    run.coefficients[16] = 1;
    run.reportPoints = {100};
    run.numberFormat = "0.0";
    run.Run();
    const auto lines = Lines(run.text);
    ASSERT_EQ(lines.size(), 1u);
    auto shown = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", v);
        return std::string(buffer);
    };
    const std::string expected = "17   100.0   370.0   " + shown(run.result(1, 3)) + "   " + shown(run.result(1, 4)) +
                                 " (" + shown(run.result(1, 5)) + ")   " + shown(run.result(1, 6)) + " (" +
                                 shown(run.result(1, 7)) + ") ";
    EXPECT_EQ(lines[0], expected);
}

TEST(Williams, RunToEndWeight)
{
    struct Case {
        double target, tolerance;
        long days;
        double weight;
    } cases[] = {
        {400, 0.5, 125, 400},    // reaches the window on day 125
        {401, 0.1, 126, 401.2},  // steps over a window narrower than a day's gain: stops after passing it
    };
    for (const auto &c : cases) {
        WilliamsRun run;
        run.animal[6] = 2;      // report by weight
        run.animal[8] = 2;      // end by weight
        run.animal[9] = c.target;
        run.animal[10] = c.tolerance;
        run.reportPoints = {310};
        growth::Williams model;
        run.Run(model);
        EXPECT_EQ(model.SimulatedDays(), c.days) << "target " << c.target;
        EXPECT_NEAR(model.State(2), c.weight, 1e-6);
        EXPECT_NEAR(run.result(1, 1), 50, 1e-9);
        EXPECT_NEAR(run.result(1, 2), 310, 1e-6);
    }
}

TEST(Williams, EndTimeSteppedOverStopsAfterPassingIt)
{
    // Steps of 0.3 make a day of 1.2: T runs 99.6, 100.8 and never lies within 0.1 of 100.
    WilliamsRun run;
    run.coefficients[4] = 0.3;
    run.animal[9] = 100;
    run.animal[10] = 0.1;
    growth::Williams model;
    run.Run(model);
    EXPECT_EQ(model.SimulatedDays(), 84);
    EXPECT_NEAR(model.Time(), 100.8, 1e-9);
}

TEST(Williams, ReportWithoutDaysSinceTheLastOneHasZeroAverages)
{
    // A point at the start time, and two points reported on the same day.
    WilliamsRun run;
    run.reportPoints = {0, 100, 100.2};
    run.Run();
    const auto lines = Lines(run.text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(run.result(1, 1), 0.0);
    EXPECT_EQ(run.result(1, 2), 250.0);
    EXPECT_DOUBLE_EQ(run.result(1, 3), 15.0);
    for (long column = 4; column <= 7; ++column)
        EXPECT_EQ(run.result(1, column), 0.0) << column;
    EXPECT_NEAR(run.result(2, 1), 100, 1e-9);
    EXPECT_GT(run.result(2, 4), 0.0);
    EXPECT_NEAR(run.result(3, 1), 100, 1e-9);
    for (long column = 4; column <= 7; ++column)
        EXPECT_EQ(run.result(3, column), 0.0) << column;
    EXPECT_EQ(Split(lines[2], "   ")[4], "0.00");
}

TEST(Williams, EachQuadraticPeriodCountsItsOwnDays)
{
    // Two identical quadratic periods gain the same (one day apart in where the curve starts).
    WilliamsRun run;
    run.animal[11] = 2;
    run.animal[9] = 100;
    run.periods = {{2, 0, 50, 0, 1.0, 0.002}, {2, 0, 50, 0, 1.0, 0.002}};
    run.reportPoints = {50, 100};
    run.Run();
    const double first = run.result(1, 2) - 250;
    const double second = run.result(2, 2) - run.result(1, 2);
    EXPECT_NEAR(first, 50 + 0.004 * (49 * 50 / 2), 1e-6);
    EXPECT_NEAR(second, 50 + 0.004 * (50 * 51 / 2), 1e-6);
}

TEST(Williams, PeriodsEndOnDaysCountedFromTheStartTime)
{
    WilliamsRun run;
    run.coefficients[3] = 10;
    run.animal[11] = 2;
    run.animal[9] = 50;
    run.periods = {{1, 0, 20, 1.0, 0, 0}, {1, 0, 20, 2.0, 0, 0}};
    run.reportPoints = {30, 50};
    run.Run();
    EXPECT_NEAR(run.result(1, 2), 270, 1e-6);   // period 1 ends at T = 30
    EXPECT_NEAR(run.result(2, 2), 310, 1e-6);
    // From a start time above 0 the start adds its own day to the first sums: T = 10 to 29.
    EXPECT_NEAR(run.result(1, 4) * 20, run.result(1, 5), 1e-9);
}

TEST(Williams, RunsThatWouldNeverEndFail)
{
    struct Case {
        const char *name;
        void (*change)(WilliamsRun &);
        int error;
        const char *words;
    } cases[] = {
        {"zero tolerance", [](WilliamsRun &r) { r.coefficients[8] = 0; r.coefficients[9] = 0; },
         growth::Williams::ErrStepTooSmall, "tolerance"},
        {"negative tolerance scale", [](WilliamsRun &r) { r.coefficients[10] = -1; },
         growth::Williams::ErrStepTooSmall, "tolerance"},
        {"no step", [](WilliamsRun &r) { r.coefficients[4] = 0; }, growth::Williams::ErrStepTooSmall,
         "coefficient 4"},
        {"target behind the animal", [](WilliamsRun &r) { r.animal[8] = 2; r.animal[9] = 100; },
         growth::Williams::ErrDayLimit, "simulated days"},
        {"end variable of no kind", [](WilliamsRun &r) { r.animal[8] = 2.5; }, growth::Williams::ErrDayLimit,
         "simulated days"},
        {"end time already past", [](WilliamsRun &r) { r.coefficients[3] = 300; }, growth::Williams::ErrDayLimit,
         "simulated days"},
        {"smallest step, target never reached", [](WilliamsRun &r) {
             r.coefficients[4] = growth::Williams::SmallestStep;
             r.animal[8] = 2;
             r.animal[9] = 100;
         }, growth::Williams::ErrDayLimit, "budget of 6000000 steps"},
    };
    for (const auto &c : cases) {
        WilliamsRun run;
        run.reportPoints = {50};
        run.periods[0] = {1, 0, 20000, 0.01, 0, 0};   // slow enough to stay a plausible animal
        c.change(run);
        growth::Williams model;
        try {
            run.Run(model);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const rt::RuntimeError &error) {
            EXPECT_EQ(error.number(), c.error) << c.name;
            EXPECT_NE(error.description().find(c.words), std::string::npos) << c.name << ": " << error.description();
            EXPECT_EQ(error.source(), "Williams");
        }
        // The outputs keep what the caller passed.
        EXPECT_FALSE(run.result.IsDimensioned()) << c.name;
        EXPECT_EQ(run.text, "caller's text") << c.name;
        EXPECT_LE(model.SimulatedDays(), growth::Williams::MaxSimulatedDays);

        // The same instance runs normally next time.
        WilliamsRun good;
        good.Run(model);
        EXPECT_EQ(model.SimulatedDays(), 200) << c.name;
    }
}

TEST(Williams, InputFaultsEndTheCall)
{
    struct Case {
        const char *name;
        void (*change)(WilliamsRun &);
        int error;
    } cases[] = {
        {"too few flags", [](WilliamsRun &r) { r.coefficients[2] = 0; }, rt::ErrSubscript},
        {"too few stages", [](WilliamsRun &r) { r.coefficients[1] = 5; }, rt::ErrSubscript},
        {"kind-1 period of no days", [](WilliamsRun &r) { r.periods[0] = {1, 300, 0.5, 1, 0, 0}; },
         rt::ErrDivisionByZero},
        {"zero daily gain to an end weight", [](WilliamsRun &r) { r.periods[0] = {1, 300, 0, 0, 0, 0}; },
         rt::ErrDivisionByZero},
        {"quadratic days without a root", [](WilliamsRun &r) { r.periods[0] = {2, 200, 0, 0, 1, 0.01}; },
         rt::ErrInvalidCall},
    };
    for (const auto &c : cases) {
        WilliamsRun run;
        c.change(run);
        try {
            run.Run();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const rt::RuntimeError &error) {
            EXPECT_EQ(error.number(), c.error) << c.name;
        }
        EXPECT_EQ(run.text, "caller's text") << c.name;
    }
}

// Counts far beyond what memory holds end the run with error 7 before anything is dimensioned; the
// outputs keep what the caller passed and the instance runs normally afterwards.
TEST(Williams, HugeCountsAreOutOfMemory)
{
    struct Case {
        const char *name;
        void (*finish)(rt::DoubleArray &coefficients, rt::DoubleArray &animal);
    } cases[] = {
        {"stage vectors", [](rt::DoubleArray &c, rt::DoubleArray &) { c(1) = 2147483647; }},
        {"flags", [](rt::DoubleArray &c, rt::DoubleArray &) { c(2) = 2147483647; }},
        {"states", [](rt::DoubleArray &c, rt::DoubleArray &) { c(1) = c(6) = 2147483647; }},
        {"period rows", [](rt::DoubleArray &, rt::DoubleArray &a) { a(12) = 2147483647; }},
        {"report points", [](rt::DoubleArray &, rt::DoubleArray &a) { a(13) = 2147483647; }},
        {"all of them a little", [](rt::DoubleArray &c, rt::DoubleArray &a) {
             c(1) = c(2) = c(6) = 20000000;
             a(12) = a(13) = 20000000;
         }},
    };
    for (const auto &c : cases) {
        WilliamsRun run;
        run.finish = c.finish;
        growth::Williams model;
        try {
            run.Run(model);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const rt::RuntimeError &error) {
            EXPECT_EQ(error.number(), rt::ErrOutOfMemory) << c.name;
            EXPECT_EQ(error.description(), "Out of memory") << c.name;
        }
        EXPECT_FALSE(run.result.IsDimensioned()) << c.name;
        EXPECT_EQ(run.text, "caller's text") << c.name;

        WilliamsRun good;
        good.Run(model);
        EXPECT_EQ(model.SimulatedDays(), 200) << c.name;
    }
}

TEST(Williams, StopFlagSetRunsOneDay)
{
    WilliamsRun run;
    run.coefficients[7] = 1;
    growth::Williams model;
    run.Run(model);
    EXPECT_EQ(model.SimulatedDays(), 1);
    EXPECT_NEAR(model.Time(), 1, 1e-12);
    EXPECT_EQ(run.text, "");
}

} // namespace
