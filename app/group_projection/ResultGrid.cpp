/*
 * Turns a projection run into the text cells of the daily grid. One table of columns ties a pair
 * of headings to a function that reads the day's value and to the conversion used under English
 * display, so headings, values and units stay in step. SetResultGridLabels comes first, then the
 * caller sizes the grid to the days, then SetResults writes the rows, measures the columns and
 * returns the text that DTFText builds from the end-point days. SetResults also stores the first
 * simulation date in the run, and the dates in the grid and in that text are counted from it.
 */
#include "ResultGrid.h"

#include "common/TARVModule.h"
#include "feeding/UnitConversion.h"
#include "WaitCursor.h"

#include "VbDate.h"
#include "VbText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tarv {

namespace {

// How a data column shows its day under English display.
enum class English {
    AsHeld,          // the metric value in both unit systems
    Convert,         // converted by its code
};

// The reader is a plain function pointer, so the lambdas in the table below must not capture
// anything.
struct ResultColumn {
    const char *metric;
    const char *english;
    // The day's value, metric.
    double (*value)(const ProjectionRunState &run, int day);
    English display;
    int code;        // UnitCode when converted
};

// Both macros build a captureless lambda that calls the named daily accessor for day d, INPUT on
// the run's inputs and RESULT on its results. They are undefined again right after the table.
#define INPUT(name) [](const ProjectionRunState &r, int d) { return r.DailyInputs.name(d); }
#define RESULT(name) [](const ProjectionRunState &r, int d) { return r.DailyResults.name(d); }

// Columns 2 to 46; column 0 is the day and column 1 its date.
const ResultColumn DataColumns[] = {
    {"ME, Mcal/kg", "ME, Mcal/lb", INPUT(DailyME), English::Convert, UnitCode::PoundsToKilograms},
    {"NEm, Mcal/kg", "NEm, Mcal/lb", INPUT(DailyNEm), English::Convert, UnitCode::PoundsToKilograms},
    {"NEg, Mcal/kg", "NEg, Mcal/lb", INPUT(DailyNEg), English::Convert, UnitCode::PoundsToKilograms},
    {"SBW, kg", "SBW, lb", RESULT(DailySBW), English::Convert, UnitCode::KilogramsToPounds},
    {"DMI, kg/d", "DMI, lb/d", RESULT(DailyDMI), English::Convert, UnitCode::KilogramsToPounds},
    {"FFM, kg/d", "FFM, lb/d", RESULT(DailyFFM), English::Convert, UnitCode::KilogramsToPounds},
    {"EFG, Mcal", "EFG, Mcal", RESULT(DailyEFG), English::AsHeld, 0},
    {"SWG, kg/d", "SWG, lb/d", RESULT(DailySWG), English::Convert, UnitCode::KilogramsToPounds},
    {"CWP, %", "CWP, %", RESULT(DailyCWP), English::AsHeld, 0},
    {"CW, kg", "CW, lb", RESULT(DailyCW), English::Convert, UnitCode::KilogramsToPounds},
    {"EqSBW, kg", "EqSBW, lb", RESULT(DailyEqSBW), English::Convert, UnitCode::KilogramsToPounds},
    {"EqCW, kg", "EqCW, lb", RESULT(DailyEqCW), English::Convert, UnitCode::KilogramsToPounds},
    {"Tc, oC", "Tc, oF", INPUT(DailyTc), English::Convert, UnitCode::CelsiusToFahrenheit},
    {"Tp, oC", "Tp, oF", INPUT(DailyTp), English::Convert, UnitCode::CelsiusToFahrenheit},
    {"RHC, %", "RHC, %", INPUT(DailyRHC), English::AsHeld, 0},
    {"Wind, kph ", "Wind, mph ", INPUT(DailyWind), English::Convert, UnitCode::KilometresToMiles},
    {"HRS, h", "HRS, h", INPUT(DailyHRS), English::AsHeld, 0},
    {"Mud, cm", "Mud, in", INPUT(DailyMud), English::Convert, UnitCode::CentimetresToInches},
    {"Hair, cm", "Hair, in", INPUT(DailyHairDepth), English::Convert, UnitCode::CentimetresToInches},
    {"Mud 1 Adj.", "Mud 1 Adj.", RESULT(DailyMud1Adj), English::AsHeld, 0},
    {"Mud 2 Adj.", "Mud 2 Adj.", RESULT(DailyMud2Adj), English::AsHeld, 0},
    {"Hair Adj.", "Hair Adj.", INPUT(DailyHairCoat), English::AsHeld, 0},   // the day's hair-coat code
    {"Hide Adj.", "Hide Adj.", RESULT(DailyHideAdj), English::AsHeld, 0},
    {"BFAF", "BFAF", RESULT(DailyBFAF), English::AsHeld, 0},
    {"DMIAFN", "DMIAFN", RESULT(DailyDMIAFN), English::AsHeld, 0},
    {"DMIAF", "DMIAF", RESULT(DailyDMIAF), English::AsHeld, 0},
    {"WS, m/s", "WS, m/s", [](const ProjectionRunState &r, int d) { return r.DailyInputs.DailyWind(d) * 1000 / 3600; },
     English::AsHeld, 0},
    {"CETI, oC", "CETI, oF", RESULT(DailyCETI), English::Convert, UnitCode::CelsiusToFahrenheit},
    {"EI, oC/Mcal/m2/d", "EI, oC/Mcal/m2/d", RESULT(DailyEI), English::AsHeld, 0},
    {"TI, oC/Mcal/m2/d", "TI, oC/Mcal/m2/d", RESULT(DailyTI), English::AsHeld, 0},
    {"Comp", "Comp", RESULT(DailyComp), English::AsHeld, 0},
    {"Activity", "Activity", INPUT(DailyActivity), English::AsHeld, 0},
    {"RE, Mcal/d", "RE, Mcal/d", RESULT(DailyRE), English::AsHeld, 0},
    {"HE, Mcal/m2/d", "HE, Mcal/m2/d", RESULT(DailyHE), English::AsHeld, 0},
    {"IN, oC/Mcal/m2/d", "IN, oC/Mcal/m2/d", RESULT(DailyIN), English::AsHeld, 0},
    {"LCT, oC", "LCT, oF", RESULT(DailyLCT), English::Convert, UnitCode::CelsiusToFahrenheit},
    {"MEcs, Mcal/d", "MEcs, Mcal/d", RESULT(DailyMEcs), English::AsHeld, 0},
    {"NEmcs, Mcal/d", "NEmcs, Mcal/d", RESULT(DailyNEmcs), English::AsHeld, 0},
    {"NEm Adj.", "NEm Adj.", RESULT(DailyNEmAdj), English::AsHeld, 0},
    // The diet's price per unit of dry matter (not a cost per day).
    {"Cost, $/kg DM", "Cost, $/lb DM", INPUT(DailyDietCost), English::Convert, UnitCode::PoundsToKilograms},
    {"EWG, kg/d", "EWG, lb/d", RESULT(DailyEWG), English::Convert, UnitCode::KilogramsToPounds},
    {"FIG, %", "FIG, %", RESULT(DailyFIG), English::AsHeld, 0},
    {"FAT, kg", "FAT, lb", RESULT(DailyFAT), English::Convert, UnitCode::KilogramsToPounds},
    {"EBF, %", "EBF, %", RESULT(DailyEBF), English::AsHeld, 0},
    {"YG", "YG", RESULT(DailyYG), English::AsHeld, 0},
};

#undef INPUT
#undef RESULT

constexpr int DateColumn = 1;
constexpr int FirstDataColumn = 2;
// The table has to hold 45 entries to fill the 47 columns after the day and the date. Adding or
// dropping an entry without changing ResultGridColumns stops the build here.
static_assert(FirstDataColumn + int(std::size(DataColumns)) == ResultGridColumns);

// ResultGridView::FillCells reads this number: 1 is centred, 2 is right-aligned and other values
// are left-aligned.
constexpr int CentredAlignment = 1;

// End-point lines of the text under the grid, in order.
constexpr struct {
    int endPoint;
    const char *label;   // 11 characters
} EndPointLines[] = {
    {EndPoint::Select, "Select    :"},
    {EndPoint::Choice, "Choice    :"},
    {EndPoint::YieldGrade, "YG        :"},
    {EndPoint::BackgroundLot, "Bkgnd lot :"},
    {EndPoint::SaleWeight, "Sale SBW  :"},
};

QString Text(const std::string &s) { return QString::fromStdString(s); }

// Whole numbers up to this size keep their two decimals in an unsigned 64-bit number.
constexpr double FastFormatLimit = 1e15;

QString DateText(double date) { return Text(rt::FormatDate(date, "mmm/dd/yy")); }

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A text's shape: the text with "0" for each of its digits. Texts of one shape are as wide as each
// other but for the widths of their digits, so a column is measured once a shape rather than once a day.
bool HasShape(const QString &text, const QString &shape)
{
    if (text.size() != shape.size())
        return false;
    // A digit of the text must meet a "0" in the shape and any other character must meet itself.
    // "12.50" has the shape "00.00", while "-2.50" is as long but fails on its sign.
    const QChar *t = text.constData();
    const QChar *s = shape.constData();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsDigit(t[i]) ? s[i] != QLatin1Char('0') : s[i] != t[i])
            return false;
    return true;
}

// Adds the text's shape unless the list holds it already. "Jun/29/24" and "Jun/30/24" both give
// "Jun/00/00", so the second adds nothing.
void AddShape(std::vector<QString> &shapes, const QString &text)
{
    for (const QString &shape : shapes)
        if (HasShape(text, shape))
            return;
    QString shape = text;
    for (QChar &c : shape)
        if (IsDigit(c))
            c = QLatin1Char('0');
    shapes.push_back(std::move(shape));
}

// The digit that the font draws widest: a shape written with it is as wide as any text of that shape.
QChar WidestDigit(const TextWidthTwips &textWidth)
{
    QChar widest = QLatin1Char('0');
    int width = textWidth(QString(widest));
    for (char d = '1'; d <= '9'; ++d)
        if (const int w = textWidth(QString(QLatin1Char(d))); w > width) {
            width = w;
            widest = QLatin1Char(d);
        }
    return widest;
}

} // namespace

// Builds the text from the value's decimal digits instead of its binary form, so a half at the
// third decimal rounds up as a reader expects. For 12.345 the exponent is 1 and keep is 4: the
// digits 1234 are taken, the following 5 raises them to 1235, and the text is "12.35". In the same
// way 1.005, held in binary slightly below that, gives "1.01". Values that are not finite or reach
// 1e15 go to rt::Format.
QString FormatTwoDecimals(double value)
{
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude >= FastFormatLimit)
        return Text(rt::Format(value, "0.00"));
    if (magnitude == 0.0)
        return QStringLiteral("0.00");
    // The 15 significant digits of the value, rounded half away from zero at the second decimal.
    char buffer[48];
    // Fourteen decimals make 15 digits and at most 21 characters with the exponent, so the result
    // fits both the buffer and digits.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14).ptr;
    char digits[16];
    int count = 0;
    const char *p = buffer;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    // The exponent ends where to_chars ended: the buffer holds no terminating zero.
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so the "+" of "e+01" has to be stepped
    // over.
    std::from_chars(p < end && *p == 'e' && p + 1 < end && p[1] == '+' ? p + 2 : p + 1, end, exponent);
    // An exponent of -1 gives 2, so 0.25 keeps the digits 25. An exponent of -3 gives 0, and a
    // smaller one gives a negative count, for which the loop below does not run.
    const int keep = exponent + 1 + 2;   // digits before the point of value x 100
    unsigned long long scaled = 0;
    // Places beyond the 15 digits held are filled with zeros. Below the limit of 1e15 keep is at
    // most 18, which an unsigned 64-bit number can hold.
    for (int i = 0; i < keep; ++i)
        scaled = scaled * 10 + unsigned(i < count ? digits[i] - '0' : 0);
    // With keep at 0 the first digit alone decides: 0.006 keeps nothing, its 6 rounds up to 1 and
    // the text is "0.01". With keep negative the value is below 0.001 and stays zero.
    if (keep >= 0 && keep < count && digits[keep] >= '5')
        ++scaled;
    char text[48];
    char *out = text;
    // A negative value that rounds to zero gets no sign: -0.004 is shown as "0.00".
    if (value < 0 && scaled != 0)
        *out++ = '-';
    // Three characters are held back at the end of the buffer for the point and the two decimals.
    const auto whole = std::to_chars(out, text + sizeof text - 3, scaled / 100);
    if (whole.ec != std::errc())
        return Text(rt::Format(value, "0.00"));
    out = whole.ptr;
    *out++ = '.';
    *out++ = char('0' + scaled % 100 / 10);
    *out++ = char('0' + scaled % 10);
    return QString::fromLatin1(text, int(out - text));
}

void SetResultGridLabels(GridState &grid, bool metric)
{
    WaitCursor wait;
    // Clearing before Resize removes the text of an earlier run from all rows, whatever becomes of
    // the rows that are dropped.
    for (auto &row : grid.cells)
        for (QString &cell : row)
            cell.clear();
    grid.Resize(1, ResultGridColumns);
    grid.Cell(0, 0) = QStringLiteral("DOF");
    grid.Cell(0, 1) = QStringLiteral("Date");
    for (int c = 0; c < int(std::size(DataColumns)); ++c)
        grid.Cell(0, FirstDataColumn + c) =
            QString::fromLatin1(metric ? DataColumns[c].metric : DataColumns[c].english);
    for (int &align : grid.colAlign)
        align = CentredAlignment;
    grid.Touch();
}

// Day d goes to grid row d + 1, below the headings, and both day 0 and the last day are written.
// The rows are reached with at(), so a grid that was not sized beforehand throws instead of being
// written out of bounds.
QString SetResults(const ScenarioSheet &scenario, ProjectionRunState &run, GridState &grid, const TextWidthTwips &textWidth)
{
    WaitCursor wait;
    const std::string dateText = scenario.firstDate.toStdString();
    const std::optional<double> date = rt::ParseDate(dateText);
    // Has to be set before the loop and before DTFText, since both count their dates from it.
    run.FirstSimulationDate = date ? *date : rt::Now();

    const bool metric = scenario.metric;
    const int days = run.SimulationDays;
    for (int d = 0; d <= days; ++d) {
        std::vector<QString> &row = grid.cells.at(size_t(d) + 1);
        row.at(0) = QString::number(d);
        row.at(1) = DateText(run.FirstSimulationDate + d);
        for (int c = 0; c < int(std::size(DataColumns)); ++c) {
            const ResultColumn &column = DataColumns[c];
            double value = column.value(run, d);
            // A value per kilogram uses the code that looks reversed: a pound is about 0.4536 kg,
            // so 2.80 Mcal/kg becomes about 1.27 Mcal/lb through PoundsToKilograms.
            if (!metric && column.display == English::Convert)
                value = UnitConv(scenario.modelSettings, value, column.code);
            row.at(size_t(FirstDataColumn + c)) = FormatTwoDecimals(value);
        }
    }

    // Each column, the day's too, fits its heading and its widest text over all days.
    if (grid.rows > 1) {
        const QChar digit = WidestDigit(textWidth);
        for (int c = 0; c < ResultGridColumns; ++c) {
            std::vector<QString> shapes;
            for (int r = 1; r < grid.rows; ++r)
                AddShape(shapes, grid.Cell(r, c));
            // The added "A" leaves a margin of one letter beside the text, for the heading here
            // and for the shapes below.
            double width = textWidth(grid.Cell(0, c) + QLatin1Char('A'));
            for (QString &shape : shapes) {
                // A "0" in a shape stands for a digit of the original text, so the replacement
                // changes digit positions alone. If 8 is the widest digit, "-00.00" is measured as
                // "-88.88".
                shape.replace(QLatin1Char('0'), digit);
                width = MaxValue(width, textWidth(shape + QLatin1Char('A')));
            }
            grid.colWidth.at(size_t(c)) = int(std::lround(width));
        }
    }
    grid.Touch();
    return DTFText(run);
}

// An end-point day is added to the first simulation date: with Mar/01/24 as the first date, day
// 120 is Jun/29/24. The newline goes in front of a line, so the text does not end with one.
QString DTFText(const ProjectionRunState &run)
{
    QString text;
    for (const auto &line : EndPointLines) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        const int day = run.EndPointDays.at(size_t(line.endPoint));
        text += QString::fromLatin1(line.label) + QString::number(day) + QStringLiteral(" (") +
                DateText(run.FirstSimulationDate + day) + QLatin1Char(')');
    }
    return text;
}

} // namespace tarv
