/*
 * Converts between Double dates, calendar fields and text. Calendar arithmetic uses a day count
 * from 1970-01-01, and kEpoch moves it to and from day 0. Functions that read a date pass it
 * through DaySeconds, which rounds to the second and checks the range, so the fields, weekday and
 * text of one value agree. FormatDate and IsDatePicture share one picture parser. ParseDate cuts
 * typed text into tokens, takes the time out first and reads the date from what is left. No state
 * is kept between calls, but ParseDate depends on the system clock for a missing year.
 */
#include "VbDate.h"

#include "RuntimeError.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

namespace rt {

namespace {

const char *const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char *const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Both limits count from 1899-12-30, while DaysFromCivil counts from 1970-01-01, so kEpoch has to
// be subtracted from its result before comparing.
constexpr long kMinDay = -657434;    // 0100-01-01
constexpr long kMaxDay = 2958465;    // 9999-12-31

// Days from 1970-01-01 of a proleptic Gregorian date.
constexpr long DaysFromCivil(long y, long m, long d)
{
    // The year is taken to start in March: January and February belong to the year before, and a
    // leap day falls at the very end, where it shifts no other month.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is lowered by 399 first to land in the
    // right 400-year block: -1 gives -400 / 400 = -1 instead of 0.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of the March-based year, from 0. For May 1 the month term is 2 and (153 * 2 + 2) / 5 =
    // 61, the 31 days of March plus the 30 of April.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, on the same March-based year. Day 0 becomes 719468, which is block
// 4, year 369 of the block and day 306 of that year; that gives month index 10, so January 1, and
// the year 1969 moves up to 1970.
void CivilFromDays(long z, int &year, int &month, int &day)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. On the last day of a block (146096 - 100 + 4
    // - 1) / 365 is 399; without the last term it would reach 400, a year the block does not have.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so they get their calendar year back
    // here.
    year = static_cast<int>(y + (month <= 2));
}

// Works out to -25569. Adding it to a date's whole day gives days from 1970-01-01; subtracting it
// goes the other way.
constexpr long kEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1 to 12, because it indexes the table directly; ValidDay tests that
// first.
int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Expects 0 to 99. The pivot lies between 29, read as 2029, and 30, read as 1930.
int TwoDigitYear(int y) { return y < 30 ? 2000 + y : 1900 + y; }

// Whole day and seconds of the day of a date, the time rounded to the second.
void DaySeconds(double date, long &day, long &seconds)
{
    // NaN would pass both range comparisons below, and converting it to long is undefined, so it
    // has to be stopped here.
    if (!std::isfinite(date))
        Raise(ErrOverflow);
    // Truncating toward zero keeps the day of a negative date: -1.25 gives day -1, and the
    // distance 0.25 gives 21600 seconds, 06:00. A value between -1 and 0 lands on day 0, as its
    // positive counterpart does.
    double whole = std::trunc(date);
    if (whole < kMinDay || whole > kMaxDay)
        Raise(ErrInvalidCall);
    day = static_cast<long>(whole);
    seconds = std::lround(std::fabs(date - whole) * 86400.0);
    // Rounding can reach a full day, as with 23:59:59.6. Moving to the next midnight keeps seconds
    // below 86400, which SplitDate and TimePart rely on; it is also right before day 0, where -1
    // is followed by 0.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
        // 9999-12-31 23:59:59.6 rounds into the year 10000.
        if (day > kMaxDay)
            Raise(ErrInvalidCall);
    }
}

std::string Two(int v)
{
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The start position must not lie past the end of the text, since the unsigned subtraction would
// wrap around to a huge length.
bool StartsWithNoCase(std::string_view s, std::size_t at, std::string_view what)
{
    if (s.size() - at < what.size())
        return false;
    for (std::size_t i = 0; i < what.size(); ++i)
        if (Lower(s[at + i]) != Lower(what[i]))
            return false;
    return true;
}

// One piece of a date picture. Kind and width together choose the output: a Day of width 1 or 2 is
// a number, 3 or 4 a weekday name, 5 a short date and 6 a long one.
struct PicToken {
    enum Kind { Literal, Day, Month, Year, Hour, Minute, Second, AmPm, Quarter, WeekdayNum, Week, DayOfYear, General } kind;
    int width = 0;         // number of letters
    std::string text;      // literal text, or the AM/PM form
};

// Cuts the picture into tokens from left to right, then decides in a second pass which "m" tokens
// mean minutes. Characters without a meaning become one-character literals, so parsing never
// fails.
std::vector<PicToken> ParseDatePicture(std::string_view pic)
{
    std::vector<PicToken> out;
    for (std::size_t i = 0; i < pic.size();) {
        char c = pic[i];
        char l = Lower(c);
        if (c == '"') {
            // An unclosed quote takes the rest of the picture as literal text; the position then
            // moves past the end, which finishes the loop.
            std::size_t end = pic.find('"', i + 1);
            if (end == std::string_view::npos)
                end = pic.size();
            out.push_back({PicToken::Literal, 0, std::string(pic.substr(i + 1, end - i - 1))});
            i = end + 1;
            continue;
        }
        // A backslash at the very end has nothing to escape and falls through to become a literal
        // itself.
        if (c == '\\' && i + 1 < pic.size()) {
            out.push_back({PicToken::Literal, 0, std::string(1, pic[i + 1])});
            i += 2;
            continue;
        }
        // The AM/PM forms are tried before single letters; otherwise the "m" in "am/pm" would be
        // taken for a month. The text is kept as typed because its case decides the case of the
        // output.
        if (StartsWithNoCase(pic, i, "am/pm")) {
            out.push_back({PicToken::AmPm, 5, std::string(pic.substr(i, 5))});
            i += 5;
            continue;
        }
        if (StartsWithNoCase(pic, i, "a/p")) {
            out.push_back({PicToken::AmPm, 3, std::string(pic.substr(i, 3))});
            i += 3;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pic.size() && Lower(pic[i + run]) == l)
            ++run;
        // Consumes only the letters it uses, so the rest of a long run starts a new token: "mmmmm"
        // is a month name followed by a month number, and "yyy" a two-digit year followed by the
        // day of the year.
        auto take = [&](PicToken::Kind kind, int width) {
            out.push_back({kind, width, {}});
            i += static_cast<std::size_t>(width);
        };
        switch (l) {
        case 'd': take(PicToken::Day, static_cast<int>(std::min<std::size_t>(run, 6))); break;
        case 'm': take(PicToken::Month, static_cast<int>(std::min<std::size_t>(run, 4))); break;
        case 'y':
            if (run >= 4) take(PicToken::Year, 4);
            else if (run >= 2) take(PicToken::Year, 2);
            else take(PicToken::DayOfYear, 1);
            break;
        case 'h': take(PicToken::Hour, static_cast<int>(std::min<std::size_t>(run, 2))); break;
        case 'n': take(PicToken::Minute, static_cast<int>(std::min<std::size_t>(run, 2))); break;
        case 's': take(PicToken::Second, static_cast<int>(std::min<std::size_t>(run, 2))); break;
        case 'q': take(PicToken::Quarter, 1); break;
        case 'w':
            if (run >= 2) take(PicToken::Week, 2);
            else take(PicToken::WeekdayNum, 1);
            break;
        case 'c': take(PicToken::General, 1); break;
        default:
            out.push_back({PicToken::Literal, 0, std::string(1, c)});
            ++i;
            break;
        }
    }
    // "m"/"mm" right after an hour or right before a second are minutes.
    for (std::size_t k = 0; k < out.size(); ++k) {
        // Three or more letters ask for a month name and are never minutes.
        if (out[k].kind != PicToken::Month || out[k].width > 2)
            continue;
        bool minute = false;
        // Literals are skipped, so the nearest real token decides: in "hh:mm" it is the hour. The
        // tokens after it are looked at only if this fails, as for "mm:ss".
        for (std::size_t j = k; j-- > 0;) {
            if (out[j].kind == PicToken::Literal)
                continue;
            minute = out[j].kind == PicToken::Hour;
            break;
        }
        if (!minute) {
            for (std::size_t j = k + 1; j < out.size(); ++j) {
                if (out[j].kind == PicToken::Literal)
                    continue;
                minute = out[j].kind == PicToken::Second;
                break;
            }
        }
        if (minute)
            out[k].kind = PicToken::Minute;
    }
    return out;
}

} // namespace

// Moves the month into range first, then adds the day as a plain offset from the first of that
// month, which is what makes days outside the month roll over.
double DateSerial(int year, int month, int day)
{
    long y = year;
    // The century is added before the month shift, so year 99 with month 13 becomes January 2000.
    if (y >= 0 && y <= 99)
        y = TwoDigitYear(static_cast<int>(y));
    long m0 = static_cast<long>(month) - 1;
    // Floor division by 12 for negative months. Month 0 gives m0 = -1 and a shift of -(12 / 12) =
    // -1, leaving m0 = 11, December of the year before.
    long yearShift = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    y += yearShift;
    m0 -= yearShift * 12;
    if (y < 100 || y > 9999)
        Raise(ErrInvalidCall);
    // The year check above covers only the month shift; a large day offset can still leave the
    // range, so the day count is checked again.
    long days = DaysFromCivil(y, m0 + 1, 1) + (static_cast<long>(day) - 1) - kEpoch;
    if (days < kMinDay || days > kMaxDay)
        Raise(ErrInvalidCall);
    return static_cast<double>(days);
}

double TimeSerial(int hour, int minute, int second)
{
    long total = static_cast<long>(hour) * 3600 + static_cast<long>(minute) * 60 + second;
    return static_cast<double>(total) / 86400.0;
}

// Before day 0 the time is subtracted, because the fraction there is a distance from the whole
// day: day -1 at 06:00 is -1.25, whereas adding would give -0.75, which reads as day 0 at 18:00.
double MakeDate(const DateParts &p)
{
    double day = DateSerial(p.year, p.month, p.day);
    double time = TimeSerial(p.hour, p.minute, p.second);
    return day >= 0.0 ? day + time : day - time;
}

DateParts SplitDate(double date)
{
    long day = 0;
    long seconds = 0;
    DaySeconds(date, day, seconds);
    DateParts p;
    CivilFromDays(day + kEpoch, p.year, p.month, p.day);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

// These six all go through SplitDate, so they raise its errors and see the rounded time: half a
// second before midnight on December 31 already gives the next year.
int Year(double date) { return SplitDate(date).year; }
int Month(double date) { return SplitDate(date).month; }
int Day(double date) { return SplitDate(date).day; }
int Hour(double date) { return SplitDate(date).hour; }
int Minute(double date) { return SplitDate(date).minute; }
int Second(double date) { return SplitDate(date).second; }

int Weekday(double date)
{
    long day = 0;
    long seconds = 0;
    // The whole day 0 gives remainder 6 and so 7, Saturday. Before that the remainder can be
    // negative: day -7 gives -1, is lifted to 6 and again returns 7.
    DaySeconds(date, day, seconds);
    // Day 0 (1899-12-30) was a Saturday.
    long w = (day + 6) % 7;
    if (w < 0)
        w += 7;
    return static_cast<int>(w) + 1;
}

// The day is taken after rounding to the second, so a time within half a second of midnight counts
// as the next day.
double DatePart(double date)
{
    long day = 0;
    long seconds = 0;
    DaySeconds(date, day, seconds);
    return static_cast<double>(day);
}

// The result is never negative, since DaySeconds measures the time forward from midnight before
// day 0 as well.
double TimePart(double date)
{
    long day = 0;
    long seconds = 0;
    DaySeconds(date, day, seconds);
    return static_cast<double>(seconds) / 86400.0;
}

std::string MonthName(int month, bool abbreviate)
{
    if (month < 1 || month > 12)
        Raise(ErrInvalidCall);
    std::string name = kMonths[month - 1];
    return abbreviate ? name.substr(0, 3) : name;
}

std::string WeekdayName(int weekday, bool abbreviate)
{
    if (weekday < 1 || weekday > 7)
        Raise(ErrInvalidCall);
    std::string name = kWeekdays[weekday - 1];
    return abbreviate ? name.substr(0, 3) : name;
}

// Digit placeholders have no token kind of their own and arrive as the literals "0" and "#". One
// of them is enough to make this a number picture, whatever letters stand beside it; an empty
// picture or one of literals alone is no date picture either.
bool IsDatePicture(std::string_view picture)
{
    bool date = false;
    for (const PicToken &t : ParseDatePicture(picture)) {
        if (t.kind == PicToken::Literal) {
            if (t.text == "0" || t.text == "#")
                return false;
        } else {
            date = true;
        }
    }
    return date;
}

std::string DateText(double date)
{
    DateParts p = SplitDate(date);
    long day = 0;
    long seconds = 0;
    DaySeconds(date, day, seconds);
    std::string dateText = std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    std::string timeText = std::to_string(h12) + ":" + Two(p.minute) + ":" + Two(p.second) + (p.hour < 12 ? " AM" : " PM");
    // Tested before the seconds, so the value 0 prints as "12:00:00 AM" and not as a bare date.
    if (day == 0)
        return timeText;
    if (seconds == 0)
        return dateText;
    return dateText + " " + timeText;
}

std::string FormatDate(double date, std::string_view picture)
{
    DateParts p = SplitDate(date);
    std::vector<PicToken> tokens = ParseDatePicture(picture);
    // The whole picture is searched first, because an AM/PM token usually follows the hour it
    // changes to the 12-hour clock.
    bool twelveHour = false;
    for (const PicToken &t : tokens)
        if (t.kind == PicToken::AmPm)
            twelveHour = true;
    std::string out;
    for (const PicToken &t : tokens) {
        switch (t.kind) {
        case PicToken::Literal: out += t.text; break;
        case PicToken::Day:
            switch (t.width) {
            case 1: out += std::to_string(p.day); break;
            case 2: out += Two(p.day); break;
            case 3: out += WeekdayName(Weekday(date), true); break;
            case 4: out += WeekdayName(Weekday(date)); break;
            case 5:
                out += std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
                break;
            // Width 6, the long date, such as "Sunday, March 15, 2026".
            default:
                out += WeekdayName(Weekday(date)) + ", " + MonthName(p.month) + " " + Two(p.day) + ", " +
                       std::to_string(p.year);
                break;
            }
            break;
        case PicToken::Month:
            switch (t.width) {
            case 1: out += std::to_string(p.month); break;
            case 2: out += Two(p.month); break;
            case 3: out += MonthName(p.month, true); break;
            default: out += MonthName(p.month); break;
            }
            break;
        case PicToken::Year:
            out += t.width == 4 ? std::to_string(p.year) : Two(p.year % 100);
            break;
        case PicToken::DayOfYear:
            out += std::to_string(DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(p.year, 1, 1) + 1);
            break;
        case PicToken::Hour: {
            int h = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
            out += t.width == 1 ? std::to_string(h) : Two(h);
            break;
        }
        case PicToken::Minute: out += t.width == 1 ? std::to_string(p.minute) : Two(p.minute); break;
        case PicToken::Second: out += t.width == 1 ? std::to_string(p.second) : Two(p.second); break;
        case PicToken::AmPm: {
            bool pm = p.hour >= 12;
            if (t.width == 5) {
                bool lower = t.text[0] == 'a' || t.text[0] == 'p';
                out += pm ? (lower ? "pm" : "PM") : (lower ? "am" : "AM");
            } else {
                bool lower = t.text[0] == 'a';
                out += pm ? (lower ? "p" : "P") : (lower ? "a" : "A");
            }
            break;
        }
        case PicToken::Quarter: out += std::to_string((p.month - 1) / 3 + 1); break;
        case PicToken::WeekdayNum: out += std::to_string(Weekday(date)); break;
        // Weeks start on Sunday and week 1 is the one holding January 1. In 2026 January 1 is a
        // Thursday, 5: January 3 gives (2 + 5 - 1) / 7 + 1 = 1, and Sunday January 4 gives 7 / 7 +
        // 1 = 2.
        case PicToken::Week: {
            long jan1 = DaysFromCivil(p.year, 1, 1) - kEpoch;
            int jan1Weekday = Weekday(static_cast<double>(jan1));
            long doy = DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(p.year, 1, 1);
            out += std::to_string((doy + jan1Weekday - 1) / 7 + 1);
            break;
        }
        case PicToken::General: out += DateText(date); break;
        }
    }
    return out;
}

namespace {

// One piece of typed date text. The digit count is kept beside the value because "26" and "0026"
// are read differently as years; used marks what the time has claimed, so the date pass leaves it
// alone.
struct DToken {
    enum Kind { Num, Word, Colon, Sep } kind;
    int value = 0;
    int digits = 0;
    std::string word;   // lower case
    bool used = false;
    explicit DToken(Kind k) : kind(k) {}
};

int MonthOfWord(const std::string &w)
{
    if (w.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        std::string full = kMonths[m];
        for (char &c : full)
            c = Lower(c);
        if (w == full || w == full.substr(0, 3) || (m == 8 && w == "sept"))
            return m + 1;
    }
    return 0;
}

bool IsWeekdayWord(const std::string &w)
{
    if (w.size() < 3)
        return false;
    for (const char *name : kWeekdays) {
        std::string full = name;
        for (char &c : full)
            c = Lower(c);
        if (w == full || w == full.substr(0, 3))
            return true;
    }
    return false;
}

int AmPmOfWord(const std::string &w)
{
    if (w == "am" || w == "a")
        return 1;
    if (w == "pm" || w == "p")
        return 2;
    return 0;
}

// The month test comes first and guards the table lookup in DaysInMonth.
bool ValidDay(int y, int m, int d) { return m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

// The number of digits typed decides, not the value: "26" becomes 2026, while "0026" stays 26 and
// is refused later by ParseDate.
int FullYear(int value, int digits)
{
    if (digits <= 2)
        return TwoDigitYear(value);
    return value;
}

} // namespace

// Works in three steps: tokens, then the time, then the date from unclaimed tokens. Text that does
// not fit gives an empty result instead of an error.
std::optional<double> ParseDate(std::string_view text)
{
    std::vector<DToken> t;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            DToken k{DToken::Num};
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // Only the first nine digits enter the value, so it cannot overflow an int, while
                // the count goes on and lets the date pass refuse long numbers.
                if (k.digits < 9)
                    k.value = k.value * 10 + (text[i] - '0');
                ++k.digits;
                ++i;
            }
            t.push_back(k);
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            DToken k{DToken::Word};
            while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')))
                k.word.push_back(Lower(text[i++]));
            t.push_back(k);
        } else if (c == ':') {
            t.push_back(DToken{DToken::Colon});
            ++i;
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || c == ' ' || c == '\t') {
            t.push_back(DToken{DToken::Sep});
            ++i;
        } else {
            return std::nullopt;
        }
    }

    // The time: h:mm[:ss] [am|pm], or h am|pm.
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0, ampm = 0;
    auto nextNonSep = [&](std::size_t from) {
        while (from < t.size() && t[from].kind == DToken::Sep)
            ++from;
        return from;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != DToken::Colon || t[i].used)
            continue;
        // A second time, or a colon without a number directly on both sides, spoils the whole
        // text; "14 : 30" is therefore refused.
        if (hasTime || i == 0 || t[i - 1].kind != DToken::Num || i + 1 >= t.size() || t[i + 1].kind != DToken::Num)
            return std::nullopt;
        hasTime = true;
        hour = t[i - 1].value;
        minute = t[i + 1].value;
        t[i - 1].used = t[i].used = t[i + 1].used = true;
        std::size_t after = i + 2;
        if (after + 1 < t.size() && t[after].kind == DToken::Colon && t[after + 1].kind == DToken::Num) {
            second = t[after + 1].value;
            t[after].used = t[after + 1].used = true;
            after += 2;
        }
        std::size_t w = nextNonSep(after);
        if (w < t.size() && t[w].kind == DToken::Word && AmPmOfWord(t[w].word)) {
            ampm = AmPmOfWord(t[w].word);
            t[w].used = true;
        }
    }
    // Without a colon, an AM/PM word turns the number before it into the hour, as in "2 PM". A
    // second such word stays unclaimed and is refused in the date pass.
    if (!hasTime) {
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind == DToken::Word && AmPmOfWord(t[i].word)) {
                std::size_t j = i;
                while (j > 0 && t[j - 1].kind == DToken::Sep)
                    --j;
                if (j == 0 || t[j - 1].kind != DToken::Num)
                    return std::nullopt;
                hasTime = true;
                hour = t[j - 1].value;
                ampm = AmPmOfWord(t[i].word);
                t[j - 1].used = t[i].used = true;
                break;
            }
        }
    }
    if (hasTime) {
        if (ampm) {
            if (hour > 12)
                return std::nullopt;
            // 12 AM is hour 0 and 12 PM hour 12, so 12 is set to 0 before the afternoon adds its
            // 12 hours.
            if (hour == 12)
                hour = 0;
            if (ampm == 2)
                hour += 12;
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    // The date: numbers and at most one month name; weekday names are ignored.
    std::vector<DToken> nums;
    int month = 0;
    for (DToken &k : t) {
        if (k.used || k.kind == DToken::Sep)
            continue;
        if (k.kind == DToken::Num) {
            nums.push_back(k);
        } else if (k.kind == DToken::Word) {
            if (int m = MonthOfWord(k.word)) {
                if (month)
                    return std::nullopt;
                month = m;
            } else if (!IsWeekdayWord(k.word)) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    for (const DToken &n : nums)
        if (n.digits > 4)
            return std::nullopt;

    const int thisYear = Year(Today());
    int year = 0, day = 0;
    bool hasDate = true;
    if (month) {
        if (nums.size() == 2) {
            const DToken &a = nums[0];
            const DToken &b = nums[1];
            // A first number of three digits or above 31 cannot be a day, so it is the year, as in
            // "2026 Mar 15". Otherwise the day comes first, wherever the month name stood.
            if (a.digits >= 3 || a.value > 31) {
                year = FullYear(a.value, a.digits);
                day = b.value;
            } else {
                day = a.value;
                year = FullYear(b.value, b.digits);
            }
        } else if (nums.size() == 1) {
            const DToken &a = nums[0];
            // "Mar 2026" means the first of that month, while "Mar 26" is a day of the current
            // year.
            if (a.digits >= 3 || a.value > 31) {
                year = FullYear(a.value, a.digits);
                day = 1;
            } else {
                day = a.value;
                year = thisYear;
            }
        } else {
            return std::nullopt;
        }
    } else if (nums.size() == 3) {
        const DToken &a = nums[0];
        const DToken &b = nums[1];
        const DToken &c = nums[2];
        if (a.digits >= 3 || a.value > 31) {
            year = FullYear(a.value, a.digits);
            month = b.value;
            day = c.value;
        } else {
            year = FullYear(c.value, c.digits);
            month = a.value;
            day = b.value;
            // Month/day order is given up only if it makes no real date and the swapped order
            // does: "15/3/2026" becomes March 15, while "2/30/2026" fits neither way and is
            // refused below.
            if (!ValidDay(year, month, day) && ValidDay(year, b.value, a.value)) {
                month = b.value;
                day = a.value;
            }
        }
    } else if (nums.size() == 2) {
        const DToken &a = nums[0];
        const DToken &b = nums[1];
        // The order of the tests matters: "3/15" is a day of this year, then "3/2026" the first of
        // a month, then "15/3" day before month. "2/29" is accepted only while the current year is
        // a leap year.
        if (ValidDay(thisYear, a.value, b.value)) {
            year = thisYear;
            month = a.value;
            day = b.value;
        } else if (a.value >= 1 && a.value <= 12 && (b.digits >= 3 || b.value > 31)) {
            year = FullYear(b.value, b.digits);
            month = a.value;
            day = 1;
        } else if (ValidDay(thisYear, b.value, a.value)) {
            year = thisYear;
            month = b.value;
            day = a.value;
        } else {
            return std::nullopt;
        }
    } else if (nums.empty()) {
        hasDate = false;
    } else {
        return std::nullopt;
    }

    // Empty text, separators alone or just a weekday name end here.
    if (!hasDate && !hasTime)
        return std::nullopt;
    double result = 0.0;
    if (hasDate) {
        // Must come before DateSerial, which would roll February 30 into March and read a year
        // below 100 as a two-digit one.
        if (year < 100 || year > 9999 || !ValidDay(year, month, day))
            return std::nullopt;
        result = DateSerial(year, month, day);
    }
    // Before day 0 the time is subtracted, the same rule as in MakeDate.
    if (hasTime)
        result += TimeSerial(hour, minute, second) * (result < 0.0 ? -1.0 : 1.0);
    return result;
}

bool IsDate(std::string_view text)
{
    return ParseDate(text).has_value();
}

double CDate(std::string_view text)
{
    auto d = ParseDate(text);
    if (!d)
        Raise(ErrTypeMismatch);
    return *d;
}

// The clock is read once, so day and time belong to the same moment even around midnight. The tm
// fields count years from 1900 and months from 0, hence the offsets.
double Now()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    return MakeDate(p);
}

double Today()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

} // namespace rt
