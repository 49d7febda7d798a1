/*
 * Checks the conversions between numbers and text: writing numbers with and without a picture,
 * reading them strictly or leniently, and rounding them to whole, decimal and single values. Two
 * rounding rules meet here: Format takes halves away from zero on the decimal form, while CLng,
 * CInt and Round take them to the even neighbour. Most tests run a table of inputs and print the
 * input with a failure. Calls that must fail are wrapped in ErrorOf and compared with an error
 * code.
 */
#include "RuntimeError.h"
#include "VbText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "support/ErrorOf.h"

using rt::test::ErrorOf;

namespace {


// Str puts a blank where a minus sign would stand and drops the zero before the point; CStr does
// neither. 0.1 + 0.2 is slightly above 0.3 in binary, but fifteen digits round that away.
// 999999999999999 still fits fifteen digits, while 1e15 needs sixteen and turns to an exponent.
TEST(VbText, StrHasLeadingBlankAndFifteenDigits)
{
    struct Case {
        double value;
        const char *str;
        const char *cstr;
    } cases[] = {
        {0.0, " 0", "0"},
        {-0.0, " 0", "0"},
        {3.0, " 3", "3"},
        {-3.0, "-3", "-3"},
        {0.5, " .5", "0.5"},
        {-0.5, "-.5", "-0.5"},
        {0.1 + 0.2, " .3", "0.3"},
        {1.0 / 3.0, " .333333333333333", "0.333333333333333"},
        {-2.0 / 3.0, "-.666666666666667", "-0.666666666666667"},
        {123.456, " 123.456", "123.456"},
        {999999999999999.0, " 999999999999999", "999999999999999"},
        {1e15, " 1E+15", "1E+15"},
        {1e16, " 1E+16", "1E+16"},
        {-1e16, "-1E+16", "-1E+16"},
        {1.5e300, " 1.5E+300", "1.5E+300"},
        {123456789012345678.0, " 1.23456789012346E+17", "1.23456789012346E+17"},
        {0.0001, " .0001", "0.0001"},
        {0.00001, " 1E-05", "1E-05"},
        {-2.5e-7, "-2.5E-07", "-2.5E-07"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rt::Str(c.value), c.str) << c.value;
        EXPECT_EQ(rt::CStr(c.value), c.cstr) << c.value;
    }
    // A single needs fewer digits than a double: 0.1f widened to double is 0.100000001490116 at
    // fifteen digits, not .1. For the same reason 1e8f already shows an exponent.
    EXPECT_EQ(rt::StrSingle(0.1f), " .1");
    EXPECT_EQ(rt::StrSingle(-1234.567f), "-1234.567");
    EXPECT_EQ(rt::StrSingle(1e8f), " 1E+08");
    // NumberText drops the leading zero like Str, but puts no blank before a positive number.
    EXPECT_EQ(rt::NumberText(0.5), ".5");
    EXPECT_EQ(rt::NumberText(-0.5), "-.5");
    EXPECT_EQ(rt::NumberText(1e16), "1E+16");
    EXPECT_EQ(rt::NumberText(33), "33");
}

// Scaling comes before rounding: the trailing comma in "#,##0," divides 1234567 by 1000, and
// 1234.567 shows as 1,235, while a percent sign multiplies 0.0512 to 5.12, shown as 5.1%. A value
// that rounds to zero loses its minus sign, as -0.004 does. A section for negative numbers
// replaces the sign by its own marks, so -5 gives (5).
TEST(VbText, FormatPictures)
{
    struct Case {
        double value;
        const char *picture;
        const char *expected;
    } cases[] = {
        // Halves away from zero, on the 15-digit decimal form (2.675 is 2.67499.. in binary).
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {0.0, "0.00", "0.00"},
        {12.3456, "0.0", "12.3"},
        {-12.3456, "0.000", "-12.346"},
        // "#" shows no leading zero, "0" always a digit; integer digits beyond the placeholders all show.
        {0.5, "###.0", ".5"},
        {0.04, "###.0", ".0"},
        {1234.56, "###.0", "1234.6"},
        {0.5, ".00", ".50"},
        {-0.57, ".00", "-.57"},
        {12.5, ".00", "12.50"},
        {-1234.5, ".0", "-1234.5"},
        {3.14, "#####0.0", "3.1"},
        {-12.3, "######", "-12"},
        {1234.0, "#", "1234"},
        {0.0, "#", ""},
        {0.4, "#", ""},
        {-0.4, "#", ""},
        {-0.004, "0.00", "0.00"},
        {5.0, "0#", "05"},
        {5.0, "#.##", "5."},
        {7.0, "####0", "7"},
        {42.0, "000", "042"},
        // Optional decimals.
        {1.2345, "0.0##", "1.235"},
        {1.5, "0.0##", "1.5"},
        {2.0, "0.0##", "2.0"},
        {2.25, "##0.0#", "2.25"},
        {2.0, "##0.0#", "2.0"},
        // Thousands separators and percent.
        {1234.5, "#,##0.00", "1,234.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.5, "#,##0.00", "0.50"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {1234567.0, "#,##0,", "1,235"},
        {0.0512, "###.0%", "5.1%"},
        {0.5, "###.0%", "50.0%"},
        {1.0, "###.0%", "100.0%"},
        {0.001, "###.0%", ".1%"},
        // Literals and sections.
        {5.0, "$0.00", "$5.00"},
        {-5.0, "$0.00", "-$5.00"},
        {5.0, "0\" kg\"", "5 kg"},
        {5.0, "0\\%", "5%"},
        {-5.0, "0;(0)", "(5)"},
        {5.0, "0;(0)", "5"},
        {0.0, "0;(0);\"zero\"", "zero"},
        {0.5, "", "0.5"},
        {1e16, "0", "10000000000000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rt::Format(c.value, c.picture), c.expected) << c.value << " with " << c.picture;
    // The percent sign multiplies by 100, and 1e309 is beyond the largest double, about 1.8e308.
    EXPECT_EQ(ErrorOf([] { rt::Format(1e307, "0%"); }), rt::ErrOverflow);
}

TEST(VbText, FormatOfText)
{
    // Text that reads as a number is formatted as that number; other text comes back unchanged.
    EXPECT_EQ(rt::Format(std::string_view("12.345"), "0.00"), "12.35");
    EXPECT_EQ(rt::Format(std::string_view("abc"), "0.00"), "abc");
    // A lone point is not a number. Read as zero, it would come out as empty text under "#".
    EXPECT_EQ(rt::Format(std::string_view("."), "#"), ".");
    EXPECT_EQ(rt::Format(std::string_view(""), "#"), "");
    EXPECT_EQ(rt::Format(std::string_view("3/15/2026"), "mmm/dd/yy"), "Mar/15/26");
    EXPECT_EQ(rt::Format(std::string_view("not a date"), "mmm/dd/yy"), "not a date");
    // Text pictures: "@" a character or a blank, "&" a character or nothing, filled from the right.
    EXPECT_EQ(rt::Format(std::string_view("80-90%"), "@@@@@@@"), " 80-90%");
    EXPECT_EQ(rt::Format(std::string_view("90-100%"), "@@@@@@@"), "90-100%");
    EXPECT_EQ(rt::Format(std::string_view("12"), "@@@@"), "  12");
    // Text longer than its placeholders is kept whole, not cut.
    EXPECT_EQ(rt::Format(std::string_view("abcdefgh"), "@@@"), "abcdefgh");
    EXPECT_EQ(rt::Format(std::string_view("ab"), "&&&&"), "ab");
    // Filling from the right gives 45 to the last two places and 123 to the first three.
    EXPECT_EQ(rt::Format(std::string_view("12345"), "@@@-@@"), "123-45");
    // Places count characters, not bytes: four characters in five places leave one blank, though
    // the last one takes two bytes in UTF-8.
    EXPECT_EQ(rt::Format(std::string_view("caf\u00e9"), "@@@@@"), " caf\u00e9");
    EXPECT_EQ(rt::Format(std::string_view(""), "@@@"), "   ");
    EXPECT_EQ(rt::Format(7.5, "@@@@@@"), "   7.5");
    // The month and year letters make this a date picture, so "&" is a literal here and no
    // placeholder.
    EXPECT_EQ(rt::Format(46096.0, "mmm & yyyy"), "Mar & 2026");
    // A number with a date picture is an automation date.
    EXPECT_EQ(rt::Format(46096.5, "mmm/dd/yyyy hh:mm"), "Mar/15/2026 12:00");
}

// The whole text must be a number, apart from blanks around it. "D" serves as an exponent mark
// like "E", and "&H" and "&o" start hexadecimal and octal digits: 1F is 31 and 17 is 15. 1e999 is
// refused because no double holds it.
TEST(VbText, ParseNumberIsStrict)
{
    struct Case {
        const char *text;
        bool numeric;
        double value;
    } cases[] = {
        {"0", true, 0},         {"  12.5  ", true, 12.5}, {"-3", true, -3},       {"+3", true, 3},
        {".5", true, 0.5},      {"5.", true, 5},          {"1e3", true, 1000},    {"1.5E-2", true, 0.015},
        {"2D2", true, 200},     {"1,234.5", true, 1234.5}, {"&H1F", true, 31},    {"&o17", true, 15},
        {"1E+16", true, 1e16},  {"-.5", true, -0.5},
        {"", false, 0},         {" ", false, 0},          {"-", false, 0},        {".", false, 0},
        {"abc", false, 0},      {"12abc", false, 0},      {"1e", false, 0},       {"1.2.3", false, 0},
        {",5", false, 0},       {"5,", false, 0},         {"1e999", false, 0},    {"1 2", false, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rt::IsNumeric(c.text), c.numeric) << c.text;
        EXPECT_DOUBLE_EQ(rt::ToNumberOrZero(c.text), c.value) << c.text;
    }
    // The decimal mark comes first, then the thousands separator.
    EXPECT_EQ(rt::ParseNumber("1,5", ',', '.'), 1.5);
    EXPECT_EQ(rt::ParseNumber("1.234,5", ',', '.'), 1234.5);
    EXPECT_EQ(ErrorOf([] { rt::CDbl("abc"); }), rt::ErrTypeMismatch);
    EXPECT_EQ(rt::CLng(std::string_view(" 2.5 ")), 2);
}

// Reading stops at the first character that cannot continue the number, so "1,000" gives 1. Blanks
// inside are skipped, which turns " 1 2 3" into 123, and an exponent without digits is dropped.
TEST(VbText, ValReadsTheLeadingNumber)
{
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},          {"abc", 0},         {"12abc", 12},      {" 1 2 3", 123},  {"-1.5e2x", -150},
        {"3.14.15", 3.14}, {"1e", 1},          {"&H10", 16},       {"&O10", 8},      {".5", 0.5},
        {"-", 0},          {"1,000", 1},       {"\t7\n", 7},       {"1D2", 100},     {"+4", 4},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(rt::Val(c.text), c.value) << c.text;
}

TEST(VbText, WholeNumberConversionsRoundHalvesToEven)
{
    struct Case {
        double value;
        int expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(rt::CLng(c.value), c.expected) << c.value;
        EXPECT_EQ(rt::CInt(c.value), c.expected) << c.value;
    }
    // The range is checked after rounding: 2147483647.4 rounds down to the largest Long, while
    // 2147483647.5 would round to the even 2147483648 and overflows.
    EXPECT_EQ(rt::CLng(2147483647.4), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(rt::CLng(-2147483648.4), -2147483647 - 1);
    EXPECT_EQ(ErrorOf([] { rt::CLng(2147483647.5); }), rt::ErrOverflow);
    EXPECT_EQ(ErrorOf([] { rt::CLng(std::nan("")); }), rt::ErrOverflow);
    EXPECT_EQ(rt::CInt(32767.4), 32767);
    EXPECT_EQ(ErrorOf([] { rt::CInt(32767.5); }), rt::ErrOverflow);
    EXPECT_EQ(ErrorOf([] { rt::CInt(-32768.6); }), rt::ErrOverflow);
}

TEST(VbText, RoundIntFixAndSingle)
{
    EXPECT_EQ(rt::Round(2.5), 2.0);
    EXPECT_EQ(rt::Round(3.5), 4.0);
    EXPECT_EQ(rt::Round(-2.5), -2.0);
    // 0.125 scales to 12.5 and goes to the even 12, while 0.135 scales to 13.5 and goes to 14.
    EXPECT_EQ(rt::Round(0.125, 2), 0.12);
    EXPECT_EQ(rt::Round(0.135, 2), 0.14);
    EXPECT_EQ(rt::Round(1.2345, 3), 1.234);   // 1234.5 scaled exactly: to even
    EXPECT_DOUBLE_EQ(rt::Round(123.456, 1), 123.5);
    // A double this large has no decimals left to round, so it must come back unchanged.
    EXPECT_EQ(rt::Round(1e20, 2), 1e20);
    EXPECT_EQ(ErrorOf([] { rt::Round(1.0, -1); }), rt::ErrInvalidCall);

    // Int goes down to the next whole number, Fix cuts towards zero; the two differ for negative
    // fractions.
    EXPECT_EQ(rt::Int(-2.5), -3.0);
    EXPECT_EQ(rt::Fix(-2.5), -2.0);
    EXPECT_EQ(rt::Sgn(-0.1), -1);

    EXPECT_EQ(rt::CSng(0.1), 0.1f);
    EXPECT_NE(static_cast<double>(rt::CSng(0.1)), 0.1);
    EXPECT_EQ(ErrorOf([] { rt::CSng(1e39); }), rt::ErrOverflow);
    // The largest single itself must pass, so the overflow limit includes it.
    EXPECT_EQ(rt::CSng(-std::numeric_limits<float>::max()), -std::numeric_limits<float>::max());
}

TEST(VbText, TrimAndCase)
{
    EXPECT_EQ(rt::Trim("  a b  "), "a b");
    EXPECT_EQ(rt::LTrim("  a "), "a ");
    EXPECT_EQ(rt::RTrim(" a  "), " a");
    // Blanks are trimmed, tabs are not.
    EXPECT_EQ(rt::Trim("\ta\t"), "\ta\t");
    // Letters outside ASCII keep their case.
    EXPECT_EQ(rt::UCase("Growing é"), "GROWING é");
    EXPECT_EQ(rt::LCase("GROWING"), "growing");
}

} // namespace
