#pragma once
// Automation dates: a Double whose whole part counts days from 1899-12-30 and whose fraction is the
// time of day (for dates before 1899-12-30 the fraction still counts forward from midnight:
// -1.25 is 1899-12-29 06:00). English month names; the date pictures of Format; the lenient reading of
// typed dates with month/day order as in the United States.

#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// DateSerial(year, month, day): month and day outside their ranges roll over (month 13 is January of
// the next year, day 0 the last day of the month before); years 0-29 are 2000-2029 and 30-99 are
// 1930-1999. Error 5 when the year ends up outside 100 .. 9999.
double DateSerial(int year, int month, int day);
// TimeSerial(hour, minute, second): the fraction of a day (values outside their ranges roll over).
double TimeSerial(int hour, int minute, int second);
// A date from its parts (the time added on the date's own day, also before 1899-12-30).
double MakeDate(const DateParts &parts);
// The parts of a date, the time rounded to the nearest second. Error 5 outside 100-01-01 .. 9999-12-31,
// also for a time that rounds past 9999-12-31 23:59:59.
DateParts SplitDate(double date);

int Year(double date);
int Month(double date);
int Day(double date);
int Hour(double date);
int Minute(double date);
int Second(double date);
int Weekday(double date);   // 1 Sunday .. 7 Saturday
double DatePart(double date);   // the day alone (time dropped)
double TimePart(double date);   // the time of day alone (0 <= t < 1)

// "January" .. "December", or "Jan" .. "Dec" abbreviated; error 5 for a month outside 1 .. 12.
std::string MonthName(int month, bool abbreviate = false);
std::string WeekdayName(int weekday, bool abbreviate = false);   // 1 Sunday .. 7 Saturday

// Format of a date with a date picture (case does not matter): d dd ddd dddd, m mm mmm mmmm, yy yyyy,
// y (day of the year), q, w, h hh, n nn (minutes; m and mm right after an hour or right before a second
// are minutes too), s ss, AM/PM am/pm A/P a/p (12-hour clock), "/" and ":" as themselves, "\c" and
// "..." literals, any other character as itself. Examples: "dd/mmm/yyyy hh:mm" -> "15/Mar/2026 14:05",
// "mmm/dd/yy" -> "Jun/29/24", "DD/MMM/YYYY" -> "05/Mar/2024", "yyyy-mm-dd" -> "2026-03-15".
std::string FormatDate(double date, std::string_view picture);
// A picture that holds date or time placeholders (d, m, y, h, n, s, q, w, AM/PM) outside literals.
bool IsDatePicture(std::string_view picture);

// The text of a date joined to a string (CStr): "3/15/2026", "3/15/2026 2:05:00 PM", or "2:05:00 PM"
// for a time alone (day 0).
std::string DateText(double date);

// Lenient reading of a typed date and/or time: "3/15/2026", "3-15-26", "15/3/2026" (a first number above
// 12 is the day), "2026-03-15", "15-Mar-2026", "Mar/15/2026", "March 15, 2026", "Mar 15" (this year),
// "3/15" (this year), with an optional time "14:30", "2:30 PM", "14:30:15". Nothing when the text is
// not a valid date or time.
std::optional<double> ParseDate(std::string_view text);
bool IsDate(std::string_view text);
// CDate(text): error 13 "Type mismatch" when the text is not a date.
double CDate(std::string_view text);

// The current local date and time, and today's date (no time).
double Now();
double Today();

} // namespace rt
