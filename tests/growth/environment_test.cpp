/*
 * Checks how EnvironmentalParameters fills six daily weather arrays, either from values given per
 * period or from a text file with one record per day. A test sets up an EnvCall, runs it and reads
 * the daily arrays, the message and the date back from it. Days that still hold the marker value
 * were not written. After a successful run the start date has moved on by the number of days,
 * while the failures checked here leave it where it was.
 */
#include "ClassFactory.h"
#include "Identities.h"
#include "Quendal.h"
#include "QuendalCall.h"
#include "VbDate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using growth::IQuendal;
using growth::Ref;
using growth::test::ErrorOf;
namespace fs = std::filesystem;

namespace {

constexpr const char *NoData = "There is no data for the simulation period in the environmental datafile specified.";
constexpr const char *NoFile = "The environmental datafile specified does not exist";
// A marker that none of the test data produces, so a day holding it was not written.
const double Untouched = -99;

// The arguments of one EnvironmentalParameters call: `days` days, all in period 1.
struct EnvCall {
    // Goes in as the first day and comes back as the day after the last one.
    double CurrentDate;
    // Two separate unit flags: Metric applies to the period values, EnvMetric to the records of
    // the file.
    bool Metric = true, EnvMetric = true;
    std::string pEnvFile, MSG;
    int TotalDays;
    // Period is indexed by day and pEnv by period, so the source of day i is pEnv(Period(i)): 0
    // and 1 take the period values, 2 takes the file, -1 leaves the day alone.
    rt::IntArray pEnv{0, 3}, Period;
    // Names with a leading p hold one value per period, 0 to 3; the others hold one value per day.
    rt::DoubleArray Tc, pTc{0, 3}, Wind, pWind{0, 3}, Tp, pTp{0, 3}, Mud, pMud{0, 3}, RHc, pRHc{0, 3}, HRS,
        pHRS{0, 3};

    EnvCall(double start, int days, short source) : CurrentDate(start), TotalDays(days)
    {
        // Days count from 1, and element 0 exists but is not filled by the call.
        Period.Dim(0, days);
        Period.Fill(1);
        pEnv.Fill(source);
        for (auto *a : {&Tc, &Wind, &Tp, &Mud, &RHc, &HRS}) {
            a->Dim(0, days);
            a->Fill(Untouched);
        }
    }
    void Run(IQuendal &q)
    {
        q.EnvironmentalParameters(CurrentDate, Metric, EnvMetric, pEnvFile, TotalDays, pEnv, Period, Tc, pTc, Wind,
                                  pWind, Tp, pTp, Mud, pMud, RHc, pRHc, HRS, pHRS, MSG);
    }
};

// Keeps a temporary folder for weather files and one model object for the length of a test.
class WeatherFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("growth-weather-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        q_ = growth::test::NewQuendal();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // One record per listed date (day numbers from `first`); values derived from the day so that each
    // day's record is recognisable: Tp = n - 1, Tc = n, RH = 50 + n, wind = n / 2, HRS = 8, mud = n / 10.
    std::string Write(const std::string &name, double first, const std::vector<int> &dayNumbers,
                      bool dateItems = false)
    {
        const fs::path path = dir_ / name;
        // Binary mode keeps the line ends exactly as written; in text mode some platforms would
        // turn \r\n into \r\r\n.
        std::ofstream out(path, std::ios::binary);
        for (int n : dayNumbers) {
            const double date = first + n;
            if (dateItems)
                out << '#' << rt::FormatDate(date, "yyyy-mm-dd") << '#';
            else
                out << '"' << rt::FormatDate(date, "m/d/yyyy") << '"';
            // The order after the date is Tp, Tc, RH, wind, sunshine, mud, so day number 3 gives
            // 2,3,53,1.5,8,0.3.
            out << ',' << n - 1 << ',' << n << ',' << 50 + n << ',' << n / 2.0 << ",8," << n / 10.0 << "\r\n";
        }
        // The stream closes as the function returns, so the caller finds a complete file.
        return path.string();
    }

    fs::path dir_;
    Ref<IQuendal> q_;
};

} // namespace

// A year of records used by a simulation that starts in June: the records before June are passed over.
TEST_F(WeatherFile, WholeYearUsedFromJune)
{
    const double jan1 = rt::DateSerial(2026, 1, 1);
    std::vector<int> year;
    for (int n = 0; n < 365; ++n)
        year.push_back(n);
    EnvCall c(rt::DateSerial(2026, 6, 1), 30, 2);
    c.pEnvFile = Write("year.txt", jan1, year, true);
    c.Run(*q_);
    EXPECT_EQ(c.MSG, "");
    // 31 + 28 + 31 + 30 + 31 = 151 days, so the first simulated day has to find Tc 151, Tp 150, RH
    // 201 and wind 75.5.
    const int june1 = static_cast<int>(rt::DateSerial(2026, 6, 1) - jan1);
    for (int i = 1; i <= 30; ++i) {
        const int n = june1 + i - 1;
        EXPECT_EQ(c.Tc(i), n) << i;
        EXPECT_EQ(c.Tp(i), n - 1);
        EXPECT_EQ(c.RHc(i), 50 + n);
        EXPECT_EQ(c.Wind(i), n / 2.0);
        EXPECT_EQ(c.HRS(i), 8);
        // Exact comparison works because text such as 15.1 reads back as the same number as 151 /
        // 10.0.
        EXPECT_EQ(c.Mud(i), n / 10.0);
    }
    EXPECT_EQ(c.Tc(0), Untouched);
    EXPECT_EQ(c.CurrentDate, rt::DateSerial(2026, 7, 1));
}

TEST_F(WeatherFile, GapRepeatsThePreviousDay)
{
    const double start = rt::DateSerial(2026, 3, 1);
    EnvCall c(start, 4, 2);
    // Leaves out day number 2, which is the third simulated day.
    c.pEnvFile = Write("gap.txt", start, {0, 1, 3});
    c.Run(*q_);
    EXPECT_EQ(c.MSG, "");
    EXPECT_EQ(c.Tc(1), 0);
    EXPECT_EQ(c.Tc(2), 1);
    // Day 3 repeats record 1 in full, humidity 51 included, and day 4 is back in step with its own
    // record.
    EXPECT_EQ(c.Tc(3), 1);
    EXPECT_EQ(c.RHc(3), 51);
    EXPECT_EQ(c.Tc(4), 3);
}

TEST_F(WeatherFile, FileEndingEarlyHoldsTheLastRecord)
{
    const double start = rt::DateSerial(2026, 3, 1);
    std::vector<int> ten;
    for (int n = 0; n < 10; ++n)
        ten.push_back(n);
    EnvCall c(start, 20, 2);
    c.pEnvFile = Write("short.txt", start, ten);
    c.Run(*q_);
    EXPECT_EQ(c.MSG, "");
    // Day 10 is the last one with a record of its own (n = 9); days 11 to 20 repeat it.
    for (int i = 10; i <= 20; ++i) {
        EXPECT_EQ(c.Tc(i), 9) << i;
        EXPECT_EQ(c.Mud(i), 0.9);
    }
    EXPECT_EQ(c.CurrentDate, start + 20);
}

TEST_F(WeatherFile, NoDataForTheFirstDay)
{
    const double start = rt::DateSerial(2026, 3, 1);
    EnvCall c(start, 5, 2);
    // The first record is one day late. A gap is filled from the day before, and the first day has
    // none, so the call writes nothing, not even the days that do have records.
    c.pEnvFile = Write("late.txt", start, {1, 2, 3, 4, 5});
    c.MSG = "replaced";
    c.Run(*q_);
    EXPECT_EQ(c.MSG, NoData);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(c.Tc(i), Untouched);
    EXPECT_EQ(c.CurrentDate, start);
}

TEST_F(WeatherFile, MissingFile)
{
    const double start = rt::DateSerial(2026, 3, 1);
    EnvCall named(start, 5, 2);
    named.pEnvFile = (dir_ / "absent.txt").string();
    // Caught by hand rather than through ErrorOf, because the description is checked as well as
    // the number.
    try {
        named.Run(*q_);
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError &e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found");
    }
    EXPECT_EQ(named.Tc(1), Untouched);

    // With no file name set, the call returns with a message instead of raising an error.
    EnvCall unnamed(start, 5, 2);
    unnamed.Run(*q_);
    EXPECT_EQ(unnamed.MSG, NoFile);
    EXPECT_EQ(unnamed.Tc(1), Untouched);
}

TEST_F(WeatherFile, EnglishUnitsAndBadItems)
{
    const double start = rt::DateSerial(2026, 3, 1);
    fs::path path = dir_ / "english.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // call reads it. The date stands here without quotes or # signs.
    std::ofstream(path, std::ios::binary) << "3/1/2026,41,50,70,10,6,2\r\n";
    EnvCall c(start, 1, 2);
    c.EnvMetric = false;
    c.pEnvFile = path.string();
    c.Run(*q_);
    EXPECT_EQ(c.MSG, "");
    // (41 - 32) x 5 / 9 = 5, and likewise 50 gives 10. Wind is multiplied by 1.61 and mud by 2.55,
    // while humidity and sunshine stay as they are.
    EXPECT_DOUBLE_EQ(c.Tp(1), 5);
    EXPECT_DOUBLE_EQ(c.Tc(1), 10);
    EXPECT_DOUBLE_EQ(c.RHc(1), 70);
    EXPECT_DOUBLE_EQ(c.Wind(1), 16.1);
    EXPECT_DOUBLE_EQ(c.HRS(1), 6);
    EXPECT_DOUBLE_EQ(c.Mud(1), 5.1);

    // A word in place of a number raises error 13, type mismatch, and so does a date that cannot
    // be read, tried below.
    std::ofstream(path, std::ios::binary) << "3/1/2026,41,warm,70,10,6,2\r\n";
    EnvCall bad(start, 1, 2);
    bad.pEnvFile = path.string();
    EXPECT_EQ(ErrorOf([&] { bad.Run(*q_); }), 13);
    std::ofstream(path, std::ios::binary) << "someday,41,50,70,10,6,2\r\n";
    EXPECT_EQ(ErrorOf([&] { bad.Run(*q_); }), 13);
}

TEST(EnvironmentPeriods, PeriodValuesAndSources)
{
    Ref<IQuendal> q;
    ASSERT_EQ(growth::CreateQuendal(growth::ids::InterfaceQuendal, q.out()), growth::ResultOk);
    const double march1 = rt::DateSerial(2026, 3, 1);
    EnvCall c(march1, 31, 0);
    c.Metric = false;
    c.pTc(1) = 50;
    c.pTp(1) = 32;
    c.pWind(1) = 10;
    c.pMud(1) = 2;
    c.pRHc(1) = 65.55;
    c.pHRS(1) = 7.25;
    // Days 21 to 25 belong to period 2 and days 26 to 31 to period 3; the rest keep period 1 from
    // the constructor.
    for (int i = 21; i <= 31; ++i)
        c.Period(i) = i <= 25 ? 2 : 3;
    c.pEnv(2) = -1;   // no source: left as passed
    c.pEnv(3) = 1;
    c.pTc(3) = 212;
    c.Run(*q);
    EXPECT_EQ(c.MSG, "");
    EXPECT_DOUBLE_EQ(c.Tc(1), 10);
    EXPECT_DOUBLE_EQ(c.Tp(1), 0);
    EXPECT_DOUBLE_EQ(c.Wind(1), 16.1);
    EXPECT_DOUBLE_EQ(c.Mud(1), 5.1);
    EXPECT_DOUBLE_EQ(c.RHc(1), 65.55);   // humidity and sunshine pass unchanged
    EXPECT_DOUBLE_EQ(c.HRS(1), 7.25);
    EXPECT_EQ(c.Tc(21), Untouched);
    // 212 degrees Fahrenheit is 100 Celsius, which shows that the third period's own value was
    // used.
    EXPECT_DOUBLE_EQ(c.Tc(26), 100);
    EXPECT_EQ(c.CurrentDate, rt::DateSerial(2026, 4, 1));

    // Metric period values pass unchanged; a period outside the caller's arrays fails the call.
    EnvCall m(march1, 2, 1);
    m.pTc(1) = 12.34;
    m.Run(*q);
    EXPECT_EQ(m.Tc(2), 12.34);
    // The period arrays end at 3, so period 4 raises error 9, subscript out of range.
    m.Period(2) = 4;
    EXPECT_EQ(ErrorOf([&] { m.Run(*q); }), 9);
}

// English values that do not stay finite numbers when they are converted fail the call with an overflow,
// and leave the day as the caller passed it: from the period values and from the weather file.
TEST_F(WeatherFile, EnglishValuesThatOverflowOnConversion)
{
    const double start = rt::DateSerial(2026, 3, 1);
    // A case sets either a function that changes the period values or a line for the weather file;
    // the other pointer stays null.
    struct Case { const char *name; short source; const char *record; void (*period)(EnvCall &); };
    // A double ends near 1.8e308, so mud of 1e308 times 2.55 no longer fits.
    const Case cases[] = {
        {"period temperature", 1, nullptr, [](EnvCall &c) { c.pTc(1) = 1e308; }},
        {"period mud", 1, nullptr, [](EnvCall &c) { c.pMud(1) = 1e308; }},
        {"file temperature", 2, "3/1/2026,41,1E+308,70,10,6,2\r\n", nullptr},
        {"file mud", 2, "3/1/2026,41,50,70,10,6,1E+308\r\n", nullptr},
    };
    for (const Case &k : cases) {
        EnvCall c(start, 2, k.source);
        // Both flags are switched off so that one loop serves both sources.
        c.Metric = c.EnvMetric = false;
        if (k.period)
            k.period(c);
        if (k.record) {
            const fs::path path = dir_ / "overflow.txt";
            std::ofstream(path, std::ios::binary) << k.record;
            c.pEnvFile = path.string();
        }
        EXPECT_EQ(ErrorOf([&] { c.Run(*q_); }), rt::ErrOverflow) << k.name;
        EXPECT_EQ(c.MSG, "") << k.name;
        // Looks at all six arrays, including those whose input was fine: a day must be converted
        // completely before any part of it is stored.
        for (const rt::DoubleArray *day : {&c.Tc, &c.Tp, &c.RHc, &c.Wind, &c.HRS, &c.Mud})
            EXPECT_EQ((*day)(1), Untouched) << k.name;
        EXPECT_EQ(c.CurrentDate, start) << k.name;
    }
}
