// The summary report of a group run: the end-point columns through the economics of each day, the
// basic information and cost analysis rows, the profit table of the breakeven end point, the sensitivity
// page, and the quick-summary line.

#include "Report.h"

#include "ReportText.h"
#include "RunEconomics.h"


#include "VbText.h"


#include <array>
#include <cmath>

namespace tarv {

using namespace reporttext;

namespace {

// Columns 1 to 9, numbered like the end points; 1 to 5 make the end-point page, 6 to 9 the sensitivity
// page.
constexpr int LastEndPointColumn = EndPoint::SaleWeight;
constexpr int LastColumn = EndPoint::ChoicePlus30;

// What the report keeps of one column: the results on its day.
struct SummaryColumn {
    // Independent of computed: the breakeven column is computed even when it is not shown, and a
    // shown column may have a day outside the run.
    bool included = false;   // shown on its page
    bool computed = false;   // its day lies in the run (1 to the last day): else every figure is "n/a"
    int day = 0;
    double totalDmi = 0;     // kg per head
    double adg = 0, carcassAdg = 0, feedConversion = 0, carcassFeedConversion = 0;
    double dressing = 0;     // %
    double salePrice = 0;    // $/kg
    // $/hd
    double purchaseCost = 0, feedCost = 0, trucking = 0, processing = 0, yardage = 0, cattleInterest = 0,
           feedInterest = 0, saleCost = 0, deathLoss = 0, carcassDiscount = 0, yieldGradeDiscount = 0,
           totalCost = 0, grossSales = 0, netReturn = 0;
    // Affects the death loss row alone, which prints "n/a" when this is false.
    bool deathLossKnown = true;
};

// The switches read once at the start of the report.
struct Switches {
    bool carcassBasis = false;
    bool carcassDiscounts = false;
    bool yieldGradeDiscounts = false;
};

// Fills c with the results on the column's end-point day. The economics are run anew for each
// column, because both the last day and the sale price differ from one end point to the next.
void ComputeColumn(const ProjectionRunState &run, const Switches &switches, int column, SummaryColumn &c)
{
    c.day = run.EndPointDays[size_t(column)];
    // Day 0 is refused as well as days past the run. The figures then stay at their initial zeros,
    // so readers must test computed before they print or use them.
    c.computed = c.day >= 1 && c.day <= run.SimulationDays;
    if (!c.computed)
        return;
    EconomicInputs e =
        ScenarioEconomicInputs(run.ProjectionInputs, switches.carcassDiscounts, switches.yieldGradeDiscounts);
    // The sale price belongs to the end point and not to the scenario's inputs, so it has to be
    // set before the economics run.
    e.salePrice = run.SalePrices[size_t(column)];
    e.carcassBasis = switches.carcassBasis;

    CumulativeResults r;
    ComputeRunEconomics(run, c.day, e, r);
    const int d = c.day;
    c.totalDmi = r.cumulativeDmi(d);
    c.adg = r.adg(d);
    c.carcassAdg = r.carcassAdg(d);
    c.feedConversion = r.feedConversion(d);
    c.carcassFeedConversion = r.carcassFeedConversion(d);
    // A percentage, so uses of it divide by 100.
    c.dressing = run.DailyResults.DailyCWP(d);
    c.salePrice = e.salePrice;
    c.purchaseCost = r.purchaseCost;
    c.feedCost = r.cumulativeFeedCost(d);
    c.trucking = e.trucking;
    c.processing = e.processing;
    c.yardage = r.yardage(d);
    c.cattleInterest = r.cattleInterest(d);
    c.feedInterest = r.feedInterest(d);
    c.saleCost = e.saleCost;
    c.deathLoss = r.deathLoss(d);
    c.deathLossKnown = !r.deathLossNotAvailable(d);
    c.carcassDiscount = r.carcassWeightDiscount(d);
    c.yieldGradeDiscount = r.yieldGradeDiscount(d);
    c.totalCost = r.totalCost(d);
    c.grossSales = r.grossSales(d);
    c.netReturn = r.netReturn(d);
}

using Columns = std::array<SummaryColumn, LastColumn + 1>;

// Everything a page and the quick summary read.
struct SummaryInputs {
    // These are references to the report context and to a local of SummaryReportBeef, so the
    // struct must not outlive that call.
    const ScenarioSheet &scenario;
    const ProjectionRunState &run;
    const Columns &columns;
    Switches switches;
    bool metric = true;
    double now = 0;

    const ProjectionInputValues &inputs() const { return run.ProjectionInputs; }
    Figure Weight(Figure kg) const { return reporttext::Weight(kg, metric, scenario.modelSettings); }
    Figure PerWeight(Figure perKg) const { return reporttext::PerWeight(perKg, metric, scenario.modelSettings); }
    // Reads the daily array at the column's day, so it may be asked only for a computed column.
    double SaleWeight(const SummaryColumn &c) const { return run.DailyResults.DailySBW(c.day); }
};

// One row: its labels and its cell of a computed column (9 characters).
struct SummaryRow {
    const char *metricLabel;
    const char *englishLabel;   // nullptr: the metric label
    // Called for computed columns only, since WriteRows prints "n/a" for the others. The functions
    // can therefore use c.day without checking it, and they must return 9 characters to keep the
    // columns aligned.
    QString (*cell)(const SummaryInputs &, const SummaryColumn &);   // nullptr: a rule of 88 "-"
};

// Nine characters with two decimals hold figures up to 999999.99; a larger one is printed as
// "n/a".
QString Cell(Figure value) { return Fixed(value, 9, 2); }
// The pattern gives 9 characters, as in "Jun/29/24", which is the width of the number cells.
QString DateCell(double date) { return QString::fromStdString(rt::FormatDate(date, "mmm/dd/yy")); }

// The typed purchase date; a text that is not a date as it is, when it fits.
QString PurchaseDateCell(const QString &typed)
{
    const QString text = typed.trimmed();
    if (const auto date = rt::ParseDate(text.toStdString()))
        return DateCell(*date);
    // A longer text would push the following columns out of line, so "n/a" takes its place.
    return text.size() <= 9 ? text.rightJustified(9) : Cell(std::nullopt);
}

// The column's sale price per 100 kg (or lb) of shrunk weight and of carcass.
Figure SalePricePerShrunk(const SummaryInputs &in, const SummaryColumn &c)
{
    // Reading the Figure without a test is sound because PerWeight returns an empty one only for a
    // missing input, and the sale price is a plain number.
    const double price = *in.PerWeight(c.salePrice);
    // On the carcass basis the price is per weight of carcass and is scaled down by the dressing:
    // 5.00 $/kg at 62 % gives 310.00 per 100 kg of shrunk weight.
    return in.switches.carcassBasis ? c.dressing / 100 * price * 100 : price * 100;
}
Figure SalePricePerCarcass(const SummaryInputs &in, const SummaryColumn &c)
{
    const double price = *in.PerWeight(c.salePrice);
    if (in.switches.carcassBasis)
        return price * 100;
    // The reverse case: 3.10 $/kg of shrunk weight at 62 % gives 500.00 per 100 kg of carcass. A
    // dressing of 0 makes the ratio missing and the cell "n/a".
    const Figure perCarcass = Ratio(price, c.dressing / 100);
    return perCarcass ? Figure(*perCarcass * 100) : std::nullopt;
}

// The heads left after the death loss, halves to even.
double AnimalsSold(const SummaryInputs &in, const SummaryColumn &c)
{
    // In the default rounding mode nearbyint takes a half to the even neighbour: 97.5 becomes 98,
    // but 96.5 becomes 96.
    return std::nearbyint((100.0 - DecimalValue(in.inputs().DeathLossPercent)) *
                          in.run.DailyInputs.DailyAnimals(c.day) / 100.0);
}

using S = const SummaryInputs &;
using C = const SummaryColumn &;

// The rows print in this order. A row whose unit depends on the display needs two labels and a
// cell that converts, with Weight for amounts and PerWeight for prices. Feed conversion needs
// neither, because the weight units cancel out.
const SummaryRow BasicInformationRows[] = {
    {"Purchase date", nullptr, [](S in, C) { return PurchaseDateCell(in.scenario.firstDate); }},
    {"Expected sale date", nullptr, [](S in, C c) { return DateCell(in.run.FirstSimulationDate + c.day); }},
    {"Animals purchased", nullptr, [](S in, C c) { return Cell(double(in.run.DailyInputs.DailyAnimals(c.day))); }},
    {"Animals sold", nullptr, [](S in, C c) { return Cell(AnimalsSold(in, c)); }},
    {"Initial weight, kg", "Initial weight, lb", [](S in, C) { return Cell(in.Weight(in.inputs().InitialSBW)); }},
    {"Sale weight, kg", "Sale weight, lb", [](S in, C c) { return Cell(in.Weight(in.SaleWeight(c))); }},
    {"Purchase price, $/100 kg", "Purchase price, $/100 lb",
     [](S in, C) { return Cell(in.PerWeight(in.inputs().PurchasePrice * 100)); }},
    {"Sale price, $/100 kg SBW", "Sale price, $/100 lb SBW", [](S in, C c) { return Cell(SalePricePerShrunk(in, c)); }},
    {"Sale price, $/100 kg carcass", "Sale price, $/100 lb carcass",
     [](S in, C c) { return Cell(SalePricePerCarcass(in, c)); }},
    {"Adjusted carcass dressing, %", nullptr, [](S, C c) { return Cell(c.dressing); }},
    {"Days on feed", nullptr, [](S, C c) { return Cell(c.day); }},
    {"Average daily gain, kg/d", "Average daily gain, lb/d", [](S in, C c) { return Cell(in.Weight(c.adg)); }},
    {"Carcass ADG, kg/d", "Carcass ADG, lb/d", [](S in, C c) { return Cell(in.Weight(c.carcassAdg)); }},
    {"Total DMI, kg", "Total DMI, lb", [](S in, C c) { return Cell(in.Weight(c.totalDmi)); }},
    {"Daily DMI, kg/d", "Daily DMI, lb/d", [](S in, C c) { return Cell(Ratio(in.Weight(c.totalDmi), c.day)); }},
    {"Overall feed conversion", nullptr, [](S, C c) { return Cell(c.feedConversion); }},
    {"Carcass overall feed conversion", nullptr, [](S, C c) { return Cell(c.carcassFeedConversion); }},
};

// Shrunk weight gained by the column's day.
double Gain(S in, C c) { return in.SaleWeight(c) - in.inputs().InitialSBW; }

// An entry without a cell function draws a rule between groups. Quotients go through Ratio, so a
// column without gain prints "n/a" instead of dividing by zero. The annual margin scales the
// margin on total cost to 365 days: 100 $/hd earned on a cost of 1000 in 146 days is 10 %, and
// 25.00 % a year.
const SummaryRow CostAnalysisRows[] = {
    {"Animal purchase, $/hd", nullptr, [](S, C c) { return Cell(c.purchaseCost); }},
    {"Feed cost, $/hd", nullptr, [](S, C c) { return Cell(c.feedCost); }},
    {"In trucking cost, $/hd", nullptr, [](S, C c) { return Cell(c.trucking); }},
    {"In processing cost, $/hd", nullptr, [](S, C c) { return Cell(c.processing); }},
    {"Yardage cost, $/hd", nullptr, [](S, C c) { return Cell(c.yardage); }},
    {"Interest on animal, $/hd", nullptr, [](S, C c) { return Cell(c.cattleInterest); }},
    {"Interest on feed, $/hd", nullptr, [](S, C c) { return Cell(c.feedInterest); }},
    {"Sales cost, $/hd", nullptr, [](S, C c) { return Cell(c.saleCost); }},
    {"Days to estimate death loss", nullptr, [](S in, C) { return Cell(in.inputs().DeathLossDays); }},
    {"Death loss, $/hd", nullptr, [](S, C c) { return Cell(c.deathLossKnown ? Figure(c.deathLoss) : std::nullopt); }},
    {"", nullptr, nullptr},
    {"Total costs, $/hd", nullptr, [](S, C c) { return Cell(c.totalCost); }},
    {"", nullptr, nullptr},
    {"Carcass weight discount, $/hd", nullptr, [](S, C c) { return Cell(c.carcassDiscount); }},
    {"Yield grade discount, $/hd", nullptr, [](S, C c) { return Cell(c.yieldGradeDiscount); }},
    {"Gross sales, $/hd", nullptr, [](S, C c) { return Cell(c.grossSales); }},
    {"", nullptr, nullptr},
    {"Net return, $/hd", nullptr, [](S, C c) { return Cell(c.netReturn); }},
    {"", nullptr, nullptr},
    {"Feed cost/gain, $/kg", "Feed cost/gain, $/lb", [](S in, C c) { return Cell(in.PerWeight(Ratio(c.feedCost, Gain(in, c)))); }},
    {"Total cost/gain, $/kg", "Total cost/gain, $/lb",
     [](S in, C c) { return Cell(in.PerWeight(Ratio(c.totalCost - c.purchaseCost, Gain(in, c)))); }},
    {"Sale break even, $/100 kg", "Sale break even, $/100 lb",
     [](S in, C c) { return Cell(in.PerWeight(Ratio(c.totalCost * 100, in.SaleWeight(c)))); }},
    {"Purchase break even, $/100 kg", "Purchase break even, $/100 lb",
     [](S in, C c) {
         // The purchase price at which sales just cover the costs, with the other costs held as
         // they are. With gross sales of 1800, total costs of 1700 and a purchase of 900, the
         // other costs are 800 and 1000 is left for the animal; at 300 kg that is 333.33 per 100
         // kg.
         return Cell(in.PerWeight(Ratio((c.grossSales - (c.totalCost - c.purchaseCost)) * 100, in.inputs().InitialSBW)));
     }},
    {"Annual margin for all costs, %", nullptr,
     [](S, C c) { return Cell(Ratio((c.grossSales - c.totalCost) * 365 * 100, double(c.day) * c.totalCost)); }},
    {"Annual turnover", nullptr, [](S, C c) { return Cell(Ratio(365, c.day)); }},
};

// A column's header text, 11 characters like its values and their blanks.
QString ColumnHeader(const SummaryInputs &in, int column)
{
    const ProjectionInputValues &p = in.run.ProjectionInputs;
    QString text;
    switch (column) {
    case EndPoint::Select: text = QStringLiteral("Select"); break;
    case EndPoint::Choice: text = QStringLiteral("Choice-"); break;
    case EndPoint::YieldGrade: text = QStringLiteral("YG: ") + Fixed(p.DesiredYG, 3, 1); break;
    // Four characters hold up to 9999; a number that needs more shows as "n/a". The sale weight
    // below has the same limit.
    case EndPoint::BackgroundLot: text = QStringLiteral("Days:") + Fixed(in.run.EndPointDays[EndPoint::BackgroundLot], 4, 0); break;
    case EndPoint::SaleWeight: text = QStringLiteral("SBW:") + Fixed(in.Weight(p.DesiredSaleSBW), 4, 0); break;
    case EndPoint::SelectMinus30: text = QStringLiteral("Se  -30d"); break;
    case EndPoint::ChoiceMinus30: text = QStringLiteral("Ch- -30d"); break;
    case EndPoint::SelectPlus30: text = QStringLiteral("Se  +30d"); break;
    case EndPoint::ChoicePlus30: text = QStringLiteral("Ch- +30d"); break;
    default: break;
    }
    // The last argument cuts a longer text, so a heading cannot shift the ones after it.
    return text.leftJustified(11, QLatin1Char(' '), true);
}

// The row count N is deduced from the array, so a row added to either table is printed without a
// change here.
template <size_t N>
void WriteRows(ReportContext &r, const SummaryInputs &in, const std::vector<int> &page, const SummaryRow (&rows)[N])
{
    for (const SummaryRow &row : rows) {
        if (!row.cell) {
            // The width is that of a full end-point page: 33 characters of label and five columns
            // of 11.
            r.Report(Rule('-', 88));
            continue;
        }
        const char *label = in.metric || !row.englishLabel ? row.metricLabel : row.englishLabel;
        QString line = QString::fromLatin1(label).leftJustified(33, QLatin1Char(' '), true);
        for (int column : page) {
            const SummaryColumn &c = in.columns[size_t(column)];
            // The test comes before the call because a cell function may read the daily arrays at
            // a day that an uncomputed column does not have. The two blanks bring the 9 characters
            // to the 11 of a heading.
            line += (c.computed ? row.cell(in, c) : Cell(std::nullopt)) + Blanks(2);
        }
        r.Report(line);
    }
}

void WritePage(ReportContext &r, const SummaryInputs &in, bool sensitivity)
{
    const int first = sensitivity ? LastEndPointColumn + 1 : 1;
    const int last = sensitivity ? LastColumn : LastEndPointColumn;
    // Holds the numbers of the shown columns in ascending order. Headings and rows both follow
    // this list, so a hidden column leaves no gap in either.
    std::vector<int> page;
    for (int column = first; column <= last; ++column)
        if (in.columns[size_t(column)].included)
            page.push_back(column);

    // The form feed puts the sensitivity table on a new page. It is written before the title's
    // position is taken, so it stays outside the table's range.
    if (sensitivity)
        r.Report(QStringLiteral("\f"));
    // Two tables under one heading of the columns: the basic information with the page's title, and the
    // cost analysis.
    const qsizetype title = r.Here();
    r.Report(Blanks(31) + (sensitivity ? QStringLiteral("-*-*-   SENSITIVITY  -*-*-") : QStringLiteral("-*-*- SUMMARY REPORT -*-*-")) +
             Blanks(14) + TitleDate(in.now));
    r.Report(QString());
    // The positions are taken between the lines they separate. A line added to the headings must
    // stay between this point and headingsEnd, or it will not count as part of them.
    const qsizetype headings = r.Here();
    r.Report(Rule('=', 88));
    // One blank more than the 33 characters of a row label, so the left-aligned headings start one
    // character into the right-aligned figures.
    QString header = Blanks(34);
    for (int column : page)
        header += ColumnHeader(in, column);
    r.Report(header);
    r.Report(Rule('-', 88));
    const qsizetype headingsEnd = r.Here();
    r.Report(QStringLiteral("***** BASIC INFORMATION *****"));
    r.Report(QString());
    const qsizetype basicRows = r.Here();
    WriteRows(r, in, page, BasicInformationRows);
    r.Table({title, headings, headingsEnd, basicRows, r.Here()});
    r.Report(QString());
    const qsizetype costTitle = r.Here();
    r.Report(QStringLiteral("***** COST ANALYSIS *****"));
    r.Report(QString());
    const qsizetype costRows = r.Here();
    WriteRows(r, in, page, CostAnalysisRows);
    r.Report(Rule('=', 88));
    // The cost analysis prints no column headings of its own, so it passes the range of those
    // written above the basic information.
    r.Table({costTitle, headings, headingsEnd, costRows, r.Here()});
}

// The breakeven end point chosen (1 to 5), or 0 for "None".
int BreakevenColumn(const ScenarioSheet &scenario)
{
    // A number outside 1 to 5 counts as no choice. This keeps the result valid as an index into
    // the columns and as a test for whether a profit table is written.
    return scenario.breakevenEndPoint >= 1 && scenario.breakevenEndPoint <= LastEndPointColumn ? scenario.breakevenEndPoint : 0;
}

QString BreakevenLabel(const SummaryInputs &in, int column)
{
    switch (column) {
    case EndPoint::Select: return QStringLiteral("Select USDA");
    case EndPoint::Choice: return QStringLiteral("Choice USDA");
    case EndPoint::YieldGrade: return QStringLiteral("YG = ") + Fixed(in.run.ProjectionInputs.DesiredYG, 3, 1);
    case EndPoint::BackgroundLot: return QStringLiteral("BkGrd lot");
    // Stands for the sale weight, the one end point left, because BreakevenColumn returns nothing
    // above 5 and the table is not written for 0.
    default: return QStringLiteral("Sale SBW");
    }
}

// Net return per head of the breakeven column for 20 sale prices (rows, its own price on row 10) and
// 7 purchase prices (columns, the run's price in column 4), one price step apart.
void WriteProfitTable(ReportContext &r, const SummaryInputs &in, int breakeven)
{
    const ProjectionRunState &run = in.run;
    const ProjectionInputValues &p = run.ProjectionInputs;
    const SummaryColumn &c = in.columns[size_t(breakeven)];
    const ModelSettingsArray &settings = in.scenario.modelSettings;
    const double step = settings[SettingsItem::ProfitPriceInterval];
    // Rows count from 1, so starting 10 steps below puts the column's own price on row 10. With a
    // price of 3.00 and a step of 0.05 this is 2.50: row 1 shows 2.55, row 10 shows 3.00 and row
    // 20 shows 3.50.
    const double firstSale = run.SalePrices[size_t(breakeven)] - 10 * step;
    // Four steps below in the same way, so the seven columns run from three steps under the run's
    // purchase price to three steps over it.
    const double firstPurchase = p.PurchasePrice - 4 * step;
    auto salePrice = [&](int i) { return i * step + firstSale; };
    auto purchasePrice = [&](int j) { return j * step + firstPurchase; };
    auto perWeight = [&](double perKg) { return in.PerWeight(perKg); };

    // Every cost of the column but the purchase.
    const double otherCosts = c.feedCost + c.trucking + c.processing + c.yardage + c.cattleInterest + c.feedInterest +
                              c.saleCost + c.deathLoss + c.carcassDiscount + c.yieldGradeDiscount;
    // The day of an uncomputed column may lie outside the run, so the daily weights are not read
    // for it. The 0 does not reach the report, since the net figures below are then missing.
    const double saleWeight = c.computed ? run.DailyResults.DailySBW(c.day) : 0;

    r.Report(QString());
    const qsizetype title = r.Here();
    r.Report(QStringLiteral("***** PROFIT ANALYSIS ($/hd) FOR: ") + BreakevenLabel(in, breakeven) +
             QStringLiteral(" *****"));
    r.Report(Rule('=', 69));
    r.Report(in.metric ? QStringLiteral("Sale                --- Purchase Price ($/kg SBW) ---")
                       : QStringLiteral("Sale                --- Purchase Price ($/lb SBW) ---"));
    // The 7 characters match a row's 4-character price and its " | ". A price of 6 with 3 blanks
    // is as wide as a figure of 8 with 1.
    QString prices = QStringLiteral("Price  ");
    for (int j = 1; j <= 7; ++j)
        prices += Fixed(perWeight(purchasePrice(j)), 6, 2) + Blanks(3);
    r.Report(prices);
    r.Report(Blanks(6) + Rule('-', 63));
    const qsizetype firstRow = r.Here();
    for (int i = 1; i <= 20; ++i) {
        QString line = Fixed(perWeight(salePrice(i)), 4, 2) + QStringLiteral(" | ");
        // On the carcass basis the dressing turns the sale weight into carcass weight: 5.00 $/kg
        // on 600 kg at 62 % brings 1860.00 per head.
        const double revenue =
            in.switches.carcassBasis ? salePrice(i) * saleWeight * c.dressing / 100 : salePrice(i) * saleWeight;
        for (int j = 1; j <= 7; ++j) {
            // Prices and weights stay metric in this sum and only the printed prices are
            // converted, so the $/hd figures are the same in both unit systems. Revenue of 1860, a
            // purchase of 300 kg at 3.00 and other costs of 700 leave 260.00.
            const Figure net =
                c.computed ? Figure(revenue - purchasePrice(j) * p.InitialSBW - otherCosts) : std::nullopt;
            line += Fixed(net, 8, 2) + Blanks(1);
        }
        r.Report(line);
    }
    // The title position is given twice because all lines from the title down to the first row
    // serve as this table's headings.
    r.Table({title, title, firstRow, firstRow, r.Here()});
}

// Header texts of a quick-summary column: the first per end point, the second and third per form.
const char *const QuickShortTitles[] = {"", "------Select----- ", "----Low Choice--- ", "--------YG------- ",
                                        "----BkGrd Days--- ", "-----Live BW----- "};
// A title must be as wide as the values under it: 40 characters in the long form, against 18 in
// the short one. The empty first entry lets the column number serve as the index.
const char *const QuickLongTitles[] = {"",
                                       "-----------------Select---------------- ",
                                       "---------------Low Choice-------------- ",
                                       "-------------------YG------------------ ",
                                       "---------------BkGrd Days-------------- ",
                                       "----------------Live BW---------------- "};

// Builds the three heading lines and the animal's line in one pass over the shown end points,
// adding equally wide pieces to all four so that they stay aligned. Headings and values are
// returned as separate texts.
QuickSummaryLines QuickSummaryOf(const SummaryInputs &in)
{
    const ScenarioSheet &w = in.scenario;
    // The units follow metricUnitChosen here and not the metric flag that the pages use. That is
    // why weights below are converted with this flag instead of through in.Weight.
    const bool metric = w.metricUnitChosen;
    const bool shortForm = w.quickSummaryShort;
    QString first = QStringLiteral("ID#---------- -iBW- -Age- -AFBW- ");
    QString second = metric ? QStringLiteral("               kg     mo    kg   ") : QStringLiteral("               lb     mo    lb   ");
    // As wide as the animal's own part of the line: ID, initial weight, age and final weight with
    // their blanks take 33 characters.
    QString third = Blanks(33);

    // The animal's ID as typed, cut or padded to 13 characters.
    QString line = w.animalId.left(13).leftJustified(13) + Blanks(1) + FormatFixedNumber(w.initialWeight, 5, 1) +
                   Blanks(1) + FormatFixedNumber(w.ageMonths, 4, 0) + Blanks(2) +
                   FormatFixedNumber(w.adjustedFinalWeight, 6, 1) + Blanks(1);
    for (int column = 1; column <= LastEndPointColumn; ++column) {
        const SummaryColumn &c = in.columns[size_t(column)];
        if (!c.included)
            continue;
        first += QString::fromLatin1(shortForm ? QuickShortTitles[column] : QuickLongTitles[column]);
        second += shortForm ? QStringLiteral("-DOF- -DMI- -ADG- ") : QStringLiteral("-DOF- -DMI- -ADG- -FC-- -Cost- -Return- ");
        const QString units = metric ? QStringLiteral("  d    kg/d  kg/d ") : QStringLiteral("  d    lb/d  lb/d ");
        third += shortForm ? units : units + QStringLiteral("       $/hd     $/hd  ");

        // Makes the figures of an uncomputed column missing, so that its initial zeros are not
        // printed as results.
        auto known = [&c](Figure value) { return c.computed ? value : std::nullopt; };
        auto weight = [&](Figure kg) { return reporttext::Weight(kg, metric, w.modelSettings); };
        line += Fixed(known(c.day), 5, 0) + Blanks(1) + Fixed(known(weight(Ratio(c.totalDmi, c.day))), 5, 2) +
                Blanks(1) + Fixed(known(weight(c.adg)), 5, 2) + Blanks(1);
        if (!shortForm)
            line += Fixed(known(c.feedConversion), 5, 2) + Blanks(1) + Fixed(known(c.totalCost), 6, 2) + Blanks(1) +
                    Fixed(known(c.netReturn), 8, 2) + Blanks(1);
    }
    return {first + QLatin1Char('\n') + second + QLatin1Char('\n') + third + QStringLiteral("\n\n"),
            line + QLatin1Char('\n')};
}

} // namespace

// Settles which columns are shown, computes them, and then writes the end-point page, the profit
// table if a breakeven end point is chosen, and the sensitivity page if at least one of its
// columns is shown. The quick summary comes last, and only when it is switched on and the caller
// has supplied a writer.
void SummaryReportBeef(ReportContext &r, double now, const QuickSummaryWriter &quickSummary)
{
    const ScenarioSheet &w = r.scenario;
    Switches switches;
    switches.carcassBasis = w.carcassBasis;
    switches.carcassDiscounts = w.carcassDiscounts;
    switches.yieldGradeDiscounts = w.yieldGradeDiscounts;

    // Slot 0 stays unused so that the end-point numbers index the array directly.
    Columns columns{};
    // The scenario's switches count from 0 and the columns from 1, hence the shift by one.
    for (int endPoint = 1; endPoint <= LastEndPointColumn; ++endPoint)
        columns[size_t(endPoint)].included = w.endPointShown[size_t(endPoint - 1)];
    const bool minus30 = w.sensitivityMinus30, plus30 = w.sensitivityPlus30;
    // A 30-day column needs its own switch and its end point on the first page: hiding Select also
    // hides both of its sensitivity columns.
    columns[EndPoint::SelectMinus30].included = columns[EndPoint::Select].included && minus30;
    columns[EndPoint::ChoiceMinus30].included = columns[EndPoint::Choice].included && minus30;
    columns[EndPoint::SelectPlus30].included = columns[EndPoint::Select].included && plus30;
    columns[EndPoint::ChoicePlus30].included = columns[EndPoint::Choice].included && plus30;

    // Every column is computed before the first line is written; the breakeven end point's column also
    // when it is not shown, for the profit table.
    const int breakeven = BreakevenColumn(w);
    for (int column = 1; column <= LastColumn; ++column)
        if (columns[size_t(column)].included || column == breakeven)
            ComputeColumn(r.run, switches, column, columns[size_t(column)]);

    const SummaryInputs in{w, r.run, columns, switches, w.metric, now};
    WritePage(r, in, false);
    if (breakeven != 0)
        WriteProfitTable(r, in, breakeven);
    bool sensitivity = false;
    for (int column = LastEndPointColumn + 1; column <= LastColumn; ++column)
        sensitivity = sensitivity || columns[size_t(column)].included;
    if (sensitivity)
        WritePage(r, in, true);

    if (w.quickSummary && quickSummary)
        quickSummary(QuickSummaryOf(in));
}

} // namespace tarv
