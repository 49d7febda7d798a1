/*
 * Checks dates held as a double, where the whole part counts days from 30 December 1899 and the
 * fraction is the time of day. The first tests fix the serial numbers and the split into parts,
 * and the later ones build on them, using DateSerial and TimeSerial to make the inputs for
 * formatting and parsing. Most parsed results are compared as text through Iso(), so they also
 * depend on FormatDate. Calls expected to fail run inside ErrorOf, whose result is compared with a
 * run-time error code.
 */
#include "RuntimeError.h"
#include "VbDate.h"

#include <gtest/gtest.h>
#include "support/ErrorOf.h"

using rt::test::ErrorOf;

namespace {


std::string Iso(double date) { return rt::FormatDate(date, "yyyy-mm-dd hh:nn:ss"); }

// Each serial is checked in both directions, from date to number and back. 1 March 1900 is 61
// because January has 31 days and February 28: 1 January is 2, and 2 + 31 + 28 = 61.
TEST(VbDate, SerialNumbersCountFrom30December1899)
{
    struct Case {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},     {1899, 12, 31, 1},     {1900, 1, 1, 2},     {1899, 12, 29, -1},
        {1900, 3, 1, 61},      {2000, 1, 1, 36526},   {2024, 3, 1, 45352}, {2026, 3, 15, 46096},
        {100, 1, 1, -657434},  {9999, 12, 31, 2958465},
    };
    for (const Case &c : cases) {
        // Exact comparison is sound here, since whole numbers of this size have an exact double.
        EXPECT_EQ(rt::DateSerial(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        rt::DateParts p = rt::SplitDate(c.serial);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
    }
    // Months and days outside their ranges roll over; two-digit years.
    EXPECT_EQ(rt::DateSerial(2026, 13, 1), rt::DateSerial(2027, 1, 1));
    // Day 0 is the day before the first of the month, which is 28 February as 2026 is no leap
    // year.
    EXPECT_EQ(rt::DateSerial(2026, 3, 0), rt::DateSerial(2026, 2, 28));
    EXPECT_EQ(rt::DateSerial(2026, 0, 1), rt::DateSerial(2025, 12, 1));
    // 2024 has a 29 February, so day 30 runs over by one into 1 March.
    EXPECT_EQ(rt::DateSerial(2024, 2, 30), rt::DateSerial(2024, 3, 1));
    // Year 24 falls in the 2000s and year 30 in the 1900s, while the table above keeps year 100 as
    // it stands.
    EXPECT_EQ(rt::DateSerial(24, 6, 29), rt::DateSerial(2024, 6, 29));
    EXPECT_EQ(rt::DateSerial(30, 1, 1), rt::DateSerial(1930, 1, 1));
    EXPECT_EQ(ErrorOf([] { rt::DateSerial(10000, 1, 1); }), rt::ErrInvalidCall);
    // 3,000,000 lies past 2958465, the serial of 31 December 9999.
    EXPECT_EQ(ErrorOf([] { rt::SplitDate(3e6); }), rt::ErrInvalidCall);
}

TEST(VbDate, TimeIsTheFractionAlsoBeforeTheEpoch)
{
    double d = rt::DateSerial(2026, 3, 15) + rt::TimeSerial(14, 5, 30);
    EXPECT_EQ(Iso(d), "2026-03-15 14:05:30");
    EXPECT_EQ(rt::Hour(d), 14);
    EXPECT_EQ(rt::Minute(d), 5);
    EXPECT_EQ(rt::Second(d), 30);
    EXPECT_EQ(rt::DatePart(d), 46096.0);
    // The fraction counts forward from midnight even when the serial is negative: -1.25 is day -1,
    // 29 December, plus a quarter of a day, 06:00. Plain addition would put it at 18:00 on the
    // 28th.
    EXPECT_EQ(Iso(-1.25), "1899-12-29 06:00:00");
    EXPECT_EQ(rt::MakeDate({1899, 12, 29, 6, 0, 0}), -1.25);
    EXPECT_EQ(Iso(0.5), "1899-12-30 12:00:00");
    // Rounded to the second, across midnight.
    EXPECT_EQ(Iso(46096.9999999), "2026-03-16 00:00:00");
    EXPECT_EQ(rt::Weekday(rt::DateSerial(2026, 3, 15)), 1);   // a Sunday
    EXPECT_EQ(rt::Weekday(0), 7);                              // a Saturday
}

TEST(VbDate, MonthNames)
{
    EXPECT_EQ(rt::MonthName(1), "January");
    EXPECT_EQ(rt::MonthName(9, true), "Sep");
    EXPECT_EQ(rt::MonthName(12, true), "Dec");
    EXPECT_EQ(ErrorOf([] { rt::MonthName(13); }), rt::ErrInvalidCall);
}

// "mm" means minutes after an hour and the month elsewhere, while "nn" is minutes in either place.
// "y" is the day of the year: 31 + 28 + 5 = 64 for 5 March 2026.
TEST(VbDate, FormatPictures)
{
    const double d = rt::DateSerial(2026, 3, 5) + rt::TimeSerial(14, 7, 9);
    const double early = rt::DateSerial(2026, 12, 15) + rt::TimeSerial(6, 27, 0);
    struct Case {
        double date;
        const char *picture;
        const char *expected;
    } cases[] = {
        {d, "dd/mmm/yyyy hh:mm", "05/Mar/2026 14:07"},
        {d, "mmm/dd/yyyy hh:mm", "Mar/05/2026 14:07"},
        {early, "mmm/dd/yyyy hh:mm", "Dec/15/2026 06:27"},
        {d, "mmm/dd/yyyy", "Mar/05/2026"},
        {d, "mmm/dd/yy", "Mar/05/26"},
        {rt::DateSerial(2024, 3, 1) + 120, "mmm/dd/yy", "Jun/29/24"},
        {rt::DateSerial(2024, 3, 5), "DD/MMM/YYYY", "05/Mar/2024"},
        {d, "yyyy-mm-dd", "2026-03-05"},
        {d, "d/m/yy", "5/3/26"},
        {d, "mmmm d, yyyy", "March 5, 2026"},
        {d, "dddd ddd", "Thursday Thu"},
        {d, "hh:mm:ss", "14:07:09"},
        {d, "h:nn AM/PM", "2:07 PM"},
        {early, "h:mm am/pm", "6:27 am"},
        {d, "ss", "09"},
        {d, "q", "1"},
        {d, "y", "64"},
        {d, "\"Date: \"dd\\d", "Date: 05d"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rt::FormatDate(c.date, c.picture), c.expected) << c.picture;
    EXPECT_TRUE(rt::IsDatePicture("mmm/dd/yy"));
    EXPECT_TRUE(rt::IsDatePicture("DD/MMM/YYYY"));
    EXPECT_FALSE(rt::IsDatePicture("0.00"));
    EXPECT_FALSE(rt::IsDatePicture("###.0%"));
}

// A time of midnight is left out of the text, and so is the date when the whole part is 0.
TEST(VbDate, DateText)
{
    EXPECT_EQ(rt::DateText(rt::DateSerial(2026, 3, 15)), "3/15/2026");
    EXPECT_EQ(rt::DateText(rt::DateSerial(2026, 3, 15) + rt::TimeSerial(14, 5, 0)), "3/15/2026 2:05:00 PM");
    EXPECT_EQ(rt::DateText(rt::TimeSerial(0, 30, 0)), "12:30:00 AM");
}

// Unlike DateSerial, parsing does not roll over: 2/30/2026 is refused. A lone number such as 45000
// is no date either, though "2 PM" is a time on day 0 and "3/2026" the first of its month.
TEST(VbDate, TypedDatesAreReadLeniently)
{
    const int thisYear = rt::Year(rt::Today());
    struct Case {
        const char *text;
        const char *expected;   // nullptr: not a date
    } cases[] = {
        {"3/15/2026", "2026-03-15 00:00:00"},
        {"03-15-2026", "2026-03-15 00:00:00"},
        {"3.15.26", "2026-03-15 00:00:00"},
        {"15/3/2026", "2026-03-15 00:00:00"},        // a first number above 12 is the day
        {"2026-03-15", "2026-03-15 00:00:00"},
        {"2026/3/5", "2026-03-05 00:00:00"},
        {"15-Mar-2026", "2026-03-15 00:00:00"},
        {"15/Mar/2026", "2026-03-15 00:00:00"},
        {"Mar/15/2026", "2026-03-15 00:00:00"},
        {"Mar 15, 2026", "2026-03-15 00:00:00"},
        {"march 15 2026", "2026-03-15 00:00:00"},
        {"Sunday, March 15, 2026", "2026-03-15 00:00:00"},
        {"Jun/29/24", "2024-06-29 00:00:00"},
        {"1/1/45", "1945-01-01 00:00:00"},
        {"Dec/15/2026 06:27", "2026-12-15 06:27:00"},
        {"3/15/2026 2:30 PM", "2026-03-15 14:30:00"},
        {"3/15/2026 12:00:05 am", "2026-03-15 00:00:05"},
        {"2026-03-15 14:30:00", "2026-03-15 14:30:00"},
        {"14:30", "1899-12-30 14:30:00"},
        {"2 PM", "1899-12-30 14:00:00"},
        {"3/2026", "2026-03-01 00:00:00"},
        {"", nullptr},
        {"abc", nullptr},
        {"5", nullptr},
        {"45000", nullptr},
        {"2/30/2026", nullptr},
        {"13/13/2026", nullptr},
        {"25:00", nullptr},
        {"3/15/2026 13:00 PM", nullptr},
        {"Foo 15, 2026", nullptr},
        {"1/2/3/4", nullptr},
    };
    for (const Case &c : cases) {
        auto d = rt::ParseDate(c.text);
        if (c.expected) {
            // Must be an ASSERT, since the next check dereferences the optional.
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(Iso(*d), c.expected) << c.text;
        } else {
            EXPECT_FALSE(d.has_value()) << c.text;
        }
    }
    auto noYear = rt::ParseDate("Mar 15");
    ASSERT_TRUE(noYear);
    EXPECT_EQ(rt::Year(*noYear), thisYear);
    EXPECT_EQ(rt::DatePart(*rt::ParseDate("3/15")), rt::DateSerial(thisYear, 3, 15));
    // ParseDate answers bad text with an empty optional, CDate with a type mismatch error.
    EXPECT_EQ(ErrorOf([] { rt::CDate("nonsense"); }), rt::ErrTypeMismatch);
    // What the program writes, it reads back.
    const double stamp = rt::DateSerial(2026, 12, 15) + rt::TimeSerial(6, 27, 0);
    // Just the day is compared afterwards, because three of these pictures write no time and it
    // cannot come back.
    for (const char *picture : {"mmm/dd/yyyy hh:mm", "dd/mmm/yyyy hh:mm", "DD/MMM/YYYY", "mmm/dd/yy", "yyyy-mm-dd"}) {
        auto back = rt::ParseDate(rt::FormatDate(stamp, picture));
        ASSERT_TRUE(back) << picture;
        EXPECT_EQ(rt::DatePart(*back), rt::DatePart(stamp)) << picture;
    }
}

TEST(VbDate, NowAndToday)
{
    // Today is read before Now, so that now is not below today even if midnight passes between the
    // calls.
    const double today = rt::Today();
    const double now = rt::Now();
    EXPECT_EQ(today, rt::DatePart(today));
    EXPECT_GE(now, today);
    // The extra 0.0001 day, about 8.6 seconds, allows for midnight passing between the two calls.
    EXPECT_LT(now, today + 1.0001);
}

} // namespace
