#include "Oltjen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

struct PeriodRow {
    double days, intake, me, nem, neg, i7Switch;
};

rt::DoubleArray Periods(const std::vector<PeriodRow> &rows)
{
    rt::DoubleArray matrix(0, static_cast<long>(rows.size()), 0, 6);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const long p = static_cast<long>(i) + 1;
        matrix(p, 1) = rows[i].days;
        matrix(p, 2) = rows[i].intake;
        matrix(p, 3) = rows[i].me;
        matrix(p, 4) = rows[i].nem;
        matrix(p, 5) = rows[i].neg;
        matrix(p, 6) = rows[i].i7Switch;
    }
    return matrix;
}

// One call of the model with a steer of frame score 5 and condition 5 unless the test says otherwise.
struct OltjenRun {
    double bw = 250;
    float cond = 5;
    float fs = 5;
    short sex = 1;
    double i7 = 0;
    bool emptyFat = false;
    double iebf = 0;
    rt::DoubleArray output;
    std::string text;

    void operator()(rt::DoubleArray growth, long outputDays)
    {
        output.Dim(0, outputDays, 0, 7);
        growth::Oltjen model;
        model.OltjenModel(bw, cond, fs, sex, i7, growth, output, text, emptyFat, iebf);
    }
};

// A field in a "###.00"-style picture: digits only where the number has them, then exactly `places`
// decimals.
bool InPicture(const std::string &field, int places)
{
    const auto point = field.find('.');
    const std::string whole = places == 0 ? field : field.substr(0, point);
    if (places > 0 && (point == std::string::npos || field.size() - point - 1 != static_cast<std::size_t>(places)))
        return false;
    if (places == 0 && whole.empty())
        return false;
    if (!whole.empty() && whole[0] == '0')
        return false;
    for (char ch : field)
        if (ch != '.' && (ch < '0' || ch > '9'))
            return false;
    return true;
}

std::vector<std::string> Fields(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find("  ", start)) != std::string::npos; start = end + 2)
        fields.push_back(line.substr(start, end - start));
    fields.push_back(line.substr(start));
    return fields;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

const double FinishingMe = 2.9;

TEST(USDAGrade, ThresholdsAndScoreFromFat)
{
    struct Case {
        float qg, cfat;
        const char *text;
        float qgAfter;
    } cases[] = {
        {0.0f, 20.0f, "Good", 7.64f},        // score from fat, written back
        {0.0f, 0.0f, "Standard or Less", 2.66f},
        {6.49f, 0, "Standard or Less", 6.49f},
        {6.5f, 0, "Good -", 6.5f},
        {7.49f, 0, "Good -", 7.49f},
        {7.5f, 0, "Good", 7.5f},
        {9.5f, 0, "Choice -", 9.5f},
        {10.5f, 0, "Choice", 10.5f},
        {12.49f, 0, "Choice +", 12.49f},
        {13.0f, 0, "Prime -", 13.0f},
        {14.5f, 0, "Prime +", 14.5f},
        {15.49f, 0, "Prime +", 15.49f},
        {15.5f, 0, "#QG Error#", 15.5f},
        {40.0f, 0, "#QG Error#", 40.0f},
        {-3.0f, 0, "Standard or Less", -3.0f},
        {9.0f, 30.0f, "Good +", 9.0f},       // a score given keeps its value whatever the fat
    };
    growth::Oltjen model;
    for (const auto &c : cases) {
        float qg = c.qg, cfat = c.cfat;
        EXPECT_EQ(model.USDAGrade(qg, cfat), c.text) << "QG " << c.qg << " CFat " << c.cfat;
        EXPECT_FLOAT_EQ(qg, c.qgAfter);
    }
}

TEST(OltjenModel, SteerFrom250KgFor200Days)
{
    OltjenRun run;
    run(Periods({{200, 8.0, FinishingMe, 0, 0, 0}}), 200);

    // Mature weight of frame score 5: 150 x (5/4 + 0.75) + 450.
    EXPECT_DOUBLE_EQ(run.output(1, 4), 750.0);
    const double finalBw = run.output(200, 2);
    EXPECT_DOUBLE_EQ(run.bw, finalBw);
    const double adg = (finalBw - 250.0) / 200.0;
    EXPECT_GT(adg, 0.8);
    EXPECT_LT(adg, 2.0);

    double previousBw = 250;
    for (long m = 1; m <= 200; ++m) {
        EXPECT_EQ(run.output(m, 1), m);
        EXPECT_GT(run.output(m, 2), previousBw) << "day " << m;
        previousBw = run.output(m, 2);
        EXPECT_LT(run.output(m, 3), run.output(m, 2));  // empty body below live weight
        EXPECT_GT(run.output(m, 3), 0.8 * run.output(m, 2));
        EXPECT_NEAR(run.output(m, 7), 0.249 * run.output(m, 6) + 2.66, 1e-9);
    }
    // A finished steer: fatter than at the start, fat and grade in the ranges seen in feedlot cattle.
    EXPECT_GT(run.output(200, 6), run.output(1, 6));
    EXPECT_GT(run.output(200, 6), 20.0);
    EXPECT_LT(run.output(200, 6), 40.0);
    float qg = static_cast<float>(run.output(200, 7)), cfat = 0;
    const std::string grade = growth::Oltjen().USDAGrade(qg, cfat);
    EXPECT_TRUE(grade.rfind("Good", 0) == 0 || grade.rfind("Choice", 0) == 0) << grade;

    // One line a day in the report pictures, each showing that day's matrix row.
    const auto lines = Lines(run.text);
    ASSERT_EQ(lines.size(), 200u);
    const int places[] = {0, 0, 1, 1, 1, 1, 2, 1};
    for (long m = 1; m <= 200; ++m) {
        const std::string &line = lines[static_cast<std::size_t>(m - 1)];
        const auto fields = Fields(line);
        ASSERT_EQ(fields.size(), 7u) << line;
        for (int column = 1; column <= 7; ++column) {
            const std::string &field = fields[static_cast<std::size_t>(column - 1)];
            EXPECT_TRUE(InPicture(field, places[column])) << line;
            EXPECT_NEAR(std::stod(field), run.output(m, column), 0.5 * std::pow(10.0, -places[column]) + 1e-9)
                << "day " << m << " column " << column;
        }
    }
    EXPECT_EQ(lines[0].substr(0, 3), "1  ");   // "###" sets no width
}

TEST(OltjenModel, ZeroDayPeriodTakesNoDay)
{
    // A 0-day period between two halves of a run changes nothing, even with a diet that would.
    OltjenRun whole, split;
    whole(Periods({{20, 8.0, FinishingMe, 0, 0, 0}}), 20);
    split(Periods({{10, 8.0, FinishingMe, 0, 0, 0}, {0, 1.0, 1.8, 0, 0, 0}, {10, 8.0, FinishingMe, 0, 0, 0}}), 20);
    EXPECT_DOUBLE_EQ(split.bw, whole.bw);
    EXPECT_EQ(split.text, whole.text);

    // A first period of 0 days is skipped as well.
    OltjenRun leading;
    leading(Periods({{0, 1.0, 1.8, 0, 0, 0}, {20, 8.0, FinishingMe, 0, 0, 0}}), 20);
    EXPECT_DOUBLE_EQ(leading.bw, whole.bw);
}

TEST(OltjenModel, AllPeriodsOfZeroDaysWriteNothing)
{
    OltjenRun run;
    run.text = "kept";
    run(Periods({{0, 8.0, FinishingMe, 0, 0, 0}, {0.4, 8.0, FinishingMe, 0, 0, 0}}), 3);
    EXPECT_EQ(run.bw, 250.0);
    EXPECT_EQ(run.text, "kept");
    EXPECT_EQ(run.output(1, 2), 0.0);
}

TEST(OltjenModel, ErrorTextFollowsTheLinesAlreadyWritten)
{
    // An output matrix for 5 days of a 10-day run: five lines, then the error.
    OltjenRun run;
    run.text = "Steer 12\r\n";
    run(Periods({{10, 8.0, FinishingMe, 0, 0, 0}}), 5);
    const auto lines = Lines(run.text);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Steer 12");
    EXPECT_EQ(lines[6], " 9Subscript out of range");
    // BW is rewritten before the day's row: it holds day 6, whose row did not fit.
    EXPECT_GT(run.bw, run.output(5, 2));

    // Set-up faults: no field 6 (period 1 is always read), and a protein mass the model cannot start from.
    rt::DoubleArray fiveFields(1, 1, 1, 5);
    fiveFields(1, 1) = 10;
    OltjenRun shortRow;
    shortRow(fiveFields, 10);
    EXPECT_EQ(shortRow.text, " 9Subscript out of range");
    EXPECT_EQ(shortRow.bw, 250.0);

    OltjenRun huge;
    huge.bw = 5000;
    huge.text = "x";
    huge(Periods({{10, 8.0, FinishingMe, 0, 0, 0}}), 10);
    EXPECT_EQ(huge.text, "x 5Invalid procedure call or argument");
}

TEST(OltjenModel, DietEnergyFromMeOrNetEnergies)
{
    const double me = FinishingMe;
    const double nem = 1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12;
    const double neg = 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65;
    OltjenRun byMe, byNe, meWithJunk;
    byMe(Periods({{30, 8.0, me, 0, 0, 0}}), 30);
    byNe(Periods({{30, 8.0, 0, nem, neg, 0}}), 30);
    meWithJunk(Periods({{30, 8.0, me, 5.0, 5.0, 0}}), 30);
    EXPECT_NEAR(byNe.bw, byMe.bw, 1e-9);
    EXPECT_DOUBLE_EQ(meWithJunk.bw, byMe.bw);
}

TEST(OltjenModel, I7OnlyInPeriodsWithTheSwitch)
{
    OltjenRun off0, off5, on0, on5;
    off5.i7 = on5.i7 = 5;
    off0(Periods({{30, 8.0, FinishingMe, 0, 0, 0}}), 30);
    off5(Periods({{30, 8.0, FinishingMe, 0, 0, 0}}), 30);
    on0(Periods({{30, 8.0, FinishingMe, 0, 0, 1}}), 30);
    on5(Periods({{30, 8.0, FinishingMe, 0, 0, 1}}), 30);
    EXPECT_DOUBLE_EQ(off5.bw, off0.bw);
    // I7 = 0 with the switch still scales synthesis by 0.995: less protein, so less empty body.
    EXPECT_LT(on0.output(30, 3), off0.output(30, 3));
    EXPECT_GT(on5.output(30, 3), on0.output(30, 3));
}

TEST(OltjenModel, InitialEmptyFatAndFatColumn)
{
    OltjenRun emptyFat, modelFat;
    emptyFat.iebf = modelFat.iebf = 20;
    emptyFat.emptyFat = true;
    emptyFat(Periods({{5, 0.0, FinishingMe, 0, 0, 0}}), 5);
    modelFat(Periods({{5, 0.0, FinishingMe, 0, 0, 0}}), 5);
    for (long m = 1; m <= 5; ++m) {
        const double f = (modelFat.output(m, 7) - 2.66) / 0.249;
        EXPECT_NEAR(modelFat.output(m, 6), f, 1e-9);
        EXPECT_NEAR(emptyFat.output(m, 6), 0.9246 * f - 0.647, 1e-9);
    }
    // The run starts from an F of 20.647 / 0.9246; one day without intake moves it little.
    EXPECT_NEAR(modelFat.output(1, 6), 20.647 / 0.9246, 0.5);
}

TEST(OltjenModel, SexScalesMatureWeight)
{
    for (auto [sex, mature] : {std::pair<short, double>{1, 750}, {2, 600}, {3, 900}, {0, 750}}) {
        OltjenRun run;
        run.sex = sex;
        run(Periods({{1, 8.0, FinishingMe, 0, 0, 0}}), 1);
        EXPECT_DOUBLE_EQ(run.output(1, 4), mature) << "sex " << sex;
    }
}

} // namespace
