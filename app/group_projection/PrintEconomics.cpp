// The printouts of the "Economics" and "Environment" tabs. Neither sets the page orientation: printed
// together from the Report menu they go on in the document the first one opened.

#include "PrintJob.h"
#include "PrintScenario.h"

#include "common/TARVModule.h"

#include "VbText.h"

namespace tarv {

namespace {

// A label for a price per kg or per lb: "$/cwt" in the label becomes the unit, and blanks before the
// colon keep the label's width.
QString PriceLabel(const char *label, bool metric)
{
    QString text = QString::fromLatin1(label);
    const QString unit = metric ? QStringLiteral("$/kg") : QStringLiteral("$/lb");
    const qsizetype at = text.indexOf(QStringLiteral("$/cwt"));
    // A label without "$/cwt" comes back unchanged, so the position is valid for the replacement
    // below.
    if (at < 0)
        return text;
    text.replace(at, 5, unit);
    // Either unit is one character shorter than "$/cwt", so 5 - 4 = 1 blank is put back. "Sale
    // SBW, $/cwt" with 14 blanks before its colon becomes "Sale SBW, $/kg" with 15, and the label
    // keeps its 31 characters.
    text.insert(text.lastIndexOf(QLatin1Char(':')), QString(5 - unit.size(), QLatin1Char(' ')));
    return text;
}

} // namespace

// Sends only the bold heading itself. The body is gathered in job.text and is still there on
// return, so it reaches the paper only when the caller sends it.
void PrintEconomics(PrintJob &job, const ScenarioSheet &s)
{
    const bool metric = s.metric;
    // Both flags choose label wording only. The figures are printed from the scenario's texts with
    // no conversion here, so they must already be in the unit and on the basis that the labels
    // name.
    const bool carcass = s.carcassBasis;
    auto field = [](const QString &typed, int decimals = 2) { return FormatFixedNumber(typed, 6, decimals); };
    // One decimal keeps a grade below 10 at three characters, which the discount labels count on:
    // "YG < " (5), the grade (3) and the rest of the label (23) make the same 31 characters as the
    // other left-hand labels.
    auto yieldGrade = [](const QString &typed) { return QString::fromStdString(rt::Format(typed.toStdString(), "0.0")); };

    job.Setup(std::nullopt);
    job.SendHeading(QStringLiteral("***** ECONOMICAL PARAMETERS *****"));
    // SendHeading prints its argument and leaves the print text alone, so text from before would
    // end up in front of this table. Whatever an earlier printout left there must be sent before
    // this function is called.
    job.text.clear();
    job.Line(Rule(79));
    // Two-value lines are built to the length of the rule: a 31-character label, a value of 6, a
    // second label of 36 with its five leading blanks, and another value of 6 make 79. A changed
    // label has to keep its length or the second column shifts.
    job.Line((metric ? QStringLiteral("Purchase, $/kg               : ") : QStringLiteral("Purchase, $/lb               : ")) +
             field(s.purchasePrice) + QStringLiteral("     Daily yardage charge, $/hd/d : ") + field(s.yardage));
    job.Line(QStringLiteral("In trucking cost, $/hd       : ") + field(s.inTruckingCost) +
             QStringLiteral("     Sale cost, $/hd              : ") + field(s.saleCost));
    job.Line(QStringLiteral("In processing cost, $/hd     : ") + field(s.inProcessingCost) +
             QStringLiteral("     Expected death loss, %       : ") + field(s.deathLossPercent));
    // Interest rates are kept per year.
    job.Line(QStringLiteral("Interest rate on catte, %/yr : ") + field(s.cattleInterestRate) +
             QStringLiteral("     Days to estimate death loss  : ") + field(s.deathLossDays));
    job.Line(QStringLiteral("Interest rate on feed, %/yr  : ") + field(s.feedInterestRate));
    job.Line(Rule(79));
    job.Line(QStringLiteral("Background lot/stocker days  : ") + field(s.backgroundLotDays) +
             QStringLiteral("     Yield grade end point        : ") + field(s.yieldGradeEndPoint));
    job.Line((metric ? QStringLiteral("Live SBW, kg                 : ") : QStringLiteral("Live SBW, lb                 : ")) +
             field(s.desiredSaleWeight, 1));
    // Sale prices are per kg or per lb; discounts per cwt.
    job.Line(PriceLabel(carcass ? "Select price, $/cwt carcass  : " : "Select price, $/cwt SBW      : ", metric) +
             field(s.selectPrice) +
             PriceLabel(carcass ? "     Choice price, $/cwt carcass  : " : "     Choice price, $/cwt SBW      : ", metric) +
             field(s.lowChoicePrice));
    // The background price has one label for both bases; only its unit changes.
    job.Line(PriceLabel("Background lot/stocker, $/cwt: ", metric) + field(s.backgroundPrice) +
             PriceLabel(carcass ? "     Yield grade, $/cwt carcass   : " : "     Yield grade, $/cwt SBW       : ", metric) +
             field(s.yieldGradePrice));
    job.Line(PriceLabel(carcass ? "Sale SBW, $/cwt              : " : "Sale SBW, $/cwt SBW          : ", metric) +
             field(s.desiredWeightPrice) + QStringLiteral("     Expected dressing, %         : ") +
             field(s.dressingPercent));
    job.Line(QString());
    job.Line(QStringLiteral("Discounts: "));
    // The yield-grade limits are the window's own on either basis.
    job.Line(QStringLiteral("YG < ") + yieldGrade(s.minDesiredYieldGrade) +
             (carcass ? QStringLiteral(", $/cwt carcass      : ") : QStringLiteral(", $/cwt SBW          : ")) +
             field(s.lowerYgDiscount) + QStringLiteral("     YG >= ") + yieldGrade(s.maxDesiredYieldGrade) +
             (carcass ? QStringLiteral(", $/cwt carcass     : ") : QStringLiteral(", $/cwt SBW         : ")) +
             field(s.greaterYgDiscount));
    // The discount labels bypass PriceLabel, which would turn their "$/cwt" into a price per kg or
    // lb.
    job.Line((carcass ? QStringLiteral("Underweight, $/cwt carcass   : ") : QStringLiteral("Underweight, $/cwt SBW       : ")) +
             field(s.underweightDiscount) +
             (carcass ? QStringLiteral("     Overweight, $/cwt carcass    : ") : QStringLiteral("     Overweight, $/cwt SBW        : ")) +
             field(s.overweightDiscount));
    job.Line(Rule(79));
}

// Like PrintEconomics, sends the heading and leaves the body in job.text for the caller to send.
void PrintEnvironment(PrintJob &job, const ScenarioSheet &s)
{
    // The units follow the environment table's own flag rather than s.metric, so the headings can
    // differ in system from those of the other printouts. The flag also names the system on the
    // weather file line.
    const bool metric = s.environmentTableMetric;
    const QString system = metric ? QStringLiteral("(Metric)") : QStringLiteral("(English)");

    job.Setup(std::nullopt);
    job.SendHeading(QStringLiteral("***** ENVIRONMENT *****"));
    job.text.clear();
    if (s.monthlyEnvironment) {
        QString path = s.environmentFile;
        if (path.isEmpty()) {
            job.Line(QStringLiteral("Monthly Average - Environment file %1: N/A").arg(system));
        } else {
            job.Line(QStringLiteral("Monthly Average - Environment file %1:").arg(system));
            // 89 is the length of the rules around the table, so the path is shortened to the
            // table's width.
            job.Line(ShortenPath(path, 89));
        }
        job.Line(Rule(89));
        job.Line(metric ? QStringLiteral("Month  Tc, oC  Tp, oC  RH, %   HRS, h  Wind, kph  Mud, cm  Hair Depth, cm  Hair Coat Code")
                        : QStringLiteral("Month  Tc, oF  Tp, oF  RH, %   HRS, h  Wind, mph  Mud, in  Hair Depth, in  Hair Coat Code"));
        job.Line(Rule(89));
        // Each width matches its heading, and two blanks follow each value. With a three-character
        // month the first value starts after 3 + 4 = 7 characters, where "Tc" stands, and the
        // eighth ends at 7 + 68 + 14 = 89, the end of the rule.
        static constexpr int Widths[] = {6, 6, 6, 6, 9, 7, 14, 14};   // columns 1 to 8
        const GridState &table = s.environmentTable;
        // Row 0 is not printed; the headings come from the fixed line above, and rows 1 to 12 are
        // the months.
        for (int r = 1; r <= 12; ++r) {
            // A cell outside the grid reads as empty text, so a table with fewer rows or columns
            // still gives twelve lines and is never read past its end.
            auto cell = [&table](int row, int col) {
                return row < table.rows && col < table.cols ? table.Cell(row, col) : QString();
            };
            QString line = cell(r, 0) + QStringLiteral("    ");
            for (int c = 1; c <= 8; ++c)
                line += FormatFixedNumber(cell(r, c), Widths[c - 1], 2) + QStringLiteral("  ");
            job.Line(line);
        }
    } else {
        const QString path = s.weatherFile;
        if (path.isEmpty()) {
            job.Line(QStringLiteral("Weather data - Environment file %1: N/A").arg(system));
        } else {
            job.Line(QStringLiteral("Weather data - Environment file %1:").arg(system));
            // Keeps the last 40 characters, so a long path loses its beginning and not the file
            // name's end; a shorter path is printed whole.
            job.Line(path.right(40));
        }
    }
    // The closing rule and the two adjustment lines are common to the monthly table and the
    // weather file.
    job.Line(Rule(89));
    job.Line(QStringLiteral("Adjust NEm to heat/cold stress: ") + YesNoText(s.adjustNEmForStress));
    job.Line(QStringLiteral("Adjust DMI due to environment effect: ") + YesNoText(s.adjustDmiForEnvironment));
}

} // namespace tarv
