// Conversion between English and metric units by the factors of the model settings.

#include "ScenarioWindow.h"

#include <gtest/gtest.h>

namespace {

using tarv::ModelSettingsArray;
using tarv::test::UnitFactorSettings;

// Codes go in pairs, the odd one undoing the even one before it. Code 6 takes Fahrenheit to
// Celsius, (212 - 32) / 1.8 = 100. Blanks around a number are ignored, and a code outside 0 to 7
// gives 0.
TEST(UnitConv, ConvertsByCodeAndFactor)
{
    const ModelSettingsArray s = UnitFactorSettings();
    const struct {
        const char *value;
        int code;
        double expected;
    } cases[] = {
        {"100", 0, 45.36},          {"45.36", 1, 100},           {"10", 2, 3.937007874},
        {"10", 3, 25.4},            {"10", 4, 6.213711922},      {"10", 5, 16.09344},
        {"212", 6, 100},            {"-40", 6, -40},             {"100", 7, 212},
        {" 2.5 ", 0, 1.134},        {"100", 8, 0},               {"100", -1, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(tarv::UnitConv(s, QString::fromLatin1(c.value), c.code), c.expected, 1e-6)
            << c.value << " code " << c.code;
}

// It is the result that must be zero, not the number put into the formula: a 0 fed to code 7 would
// come out as 32. "12kg" shows that leading digits are not enough.
TEST(UnitConv, TextThatIsNoNumberGivesZeroForEveryCode)
{
    const ModelSettingsArray s = UnitFactorSettings();
    for (const char *text : {"", "  ", "abc", "12kg"})
        for (int code = 0; code <= 8; ++code)
            EXPECT_EQ(tarv::UnitConv(s, QString::fromLatin1(text), code), 0.0) << '"' << text << "\" code " << code;
}

TEST(UnitConv, AFactorOfZeroNeverDivides)
{
    // Value-initialised, so every factor is zero; a division by one would give infinity and fail
    // the comparison.
    const ModelSettingsArray none{};
    for (int code = 0; code <= 5; ++code)
        EXPECT_EQ(tarv::UnitConv(none, 100.0, code), 0.0) << "code " << code;
    // Temperatures need no factor.
    EXPECT_DOUBLE_EQ(tarv::UnitConv(none, 212.0, 6), 100.0);
}

TEST(UnitConv, ThereAndBackGivesTheValue)
{
    const ModelSettingsArray s = UnitFactorSettings();
    // The numeric form does not round, which is what lets the tolerance be as small as 1e-9.
    for (const auto &pair : {std::pair{0, 1}, std::pair{2, 3}, std::pair{4, 5}, std::pair{6, 7}})
        EXPECT_NEAR(tarv::UnitConv(s, tarv::UnitConv(s, 123.456, pair.first), pair.second), 123.456, 1e-9);
}

} // namespace
