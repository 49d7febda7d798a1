// The printout of the "Inputs" page: the basic inputs, the diet and the animal of every growth period.

#include "PrintJob.h"
#include "PrintScenario.h"

#include "common/TARVModule.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "VbText.h"

namespace tarv {

namespace {

QString Blanks(int count) { return QString(count, QLatin1Char(' ')); }

// Two overloads with the same layout: one for the scenario's typed texts, one for the numbers held
// per period.
QString Number(const QString &text, int width, int decimals) { return FormatFixedNumber(text, width, decimals); }
QString Number(double value, int width, int decimals) { return FormatFixedNumber(value, width, decimals); }

// A period's value; the period count may ask for more periods than the arrays hold.
template <typename T>
double PeriodValue(const std::vector<T> &values, int period)
{
    // Periods count from 1 and index the array directly, so element 0 is not printed and n periods
    // need n + 1 elements. With 4 elements, periods 1 to 3 print and period 4 raises the subscript
    // error. The negative test comes first because the cast would turn a negative index into a
    // huge one.
    if (period < 0 || size_t(period) >= values.size())
        rt::Raise(rt::ErrSubscript);
    return double(values[size_t(period)]);
}

} // namespace

// Sends its sections one after another and leaves the print text empty when it gets through,
// unlike PrintEconomics. An error part of the way leaves the sections before it already sent.
void PrintInputs(PrintJob &job, const ScenarioSheet &s, double now)
{
    const bool metric = s.metric;

    // The pointer belongs to the job and not to this function, so it stays an hourglass after the
    // return, until Idle or the end of the job.
    job.Busy();
    job.Setup(PageOrientation::Portrait);

    // Title.
    job.text = Blanks(36) + QStringLiteral("GROWING/FINISHING ANIMALS") + Blanks(18) +
               QString::fromStdString(rt::FormatDate(now, "mmm/dd/yyyy hh:mm")) + QStringLiteral("\r\n\r\n") +
               QStringLiteral("***** BASIC INPUTS *****");
    // The print text served only to build the title. It is copied out and emptied so that the
    // title is not printed a second time with the basic inputs.
    const QString title = job.text;
    job.text.clear();
    job.SendHeading(title);

    // Basic inputs.
    const bool initialShrunk = s.initialWeightShrunk;
    // The shrunk flags choose between labels only; the weight itself is printed as the scenario
    // holds it, with no conversion between full and shrunk.
    const bool finalShrunk = s.finalWeightShrunk;
    job.Line(Rule(47));
    job.Line((metric ? QStringLiteral("Initial Date                      : ")
                     : QStringLiteral("Initial date                      : ")) + s.firstDate);
    job.Line(QStringLiteral("Initial Age, months               : ") + Number(s.ageMonths, 10, 1));
    QString initialLabel;
    if (metric)
        initialLabel = initialShrunk ? QStringLiteral("Initial Shrunk Body Weight, kg           : ")
                                     : QStringLiteral("Initial Full Body Weight, kg             : ");
    else
        initialLabel = initialShrunk ? QStringLiteral("Initial Shrunk Body Weight, lb    : ")
                                     : QStringLiteral("Initial Full Body Weight, lb      : ");
    job.Line(initialLabel + Number(s.initialWeight, 10, 2));
    const QString unit = metric ? QStringLiteral("kg") : QStringLiteral("lb");
    // "%1" and the unit that replaces it are both two characters long, so the labels line up on
    // paper as they do in the source.
    job.Line((finalShrunk ? QStringLiteral("Final Shrunk Body Weight, %1      : ")
                          : QStringLiteral("Final Full Body Weight, %1        : "))
                 .arg(unit) +
             Number(s.adjustedFinalWeight, 10, 2));
    job.Line(QStringLiteral("Minimum Carcass Weight, %1        : ").arg(unit) + Number(s.carcassWeightMin, 10, 2));
    job.Line(QStringLiteral("Maximum Carcass Weight, %1        : ").arg(unit) + Number(s.carcassWeightMax, 10, 2));
    if (metric) {
        job.Line(QStringLiteral("Minimum Shrunk Body Weight, kg    : ") + Number(s.saleWeightMin, 10, 2));
        job.Line(QStringLiteral("Maximum Shrunk Body Weight, kg    : ") + Number(s.saleWeightMax, 10, 2));
    }
    // Printed as typed here; the count is turned into a number only after this section has been
    // sent, so a count that fails to convert still leaves the basic inputs on paper.
    job.Line(QStringLiteral("Number of Growth Periods          : ") + s.periodCount);
    job.Line(QStringLiteral("Implants ?: ") + YesNoText(s.implants));
    job.Line(QStringLiteral("Holstein breed ?: ") + YesNoText(s.holstein));
    job.Line(QStringLiteral("Diet ionophore ?: ") + YesNoText(s.ionophore));
    job.Line(Rule(47));
    job.SendText();

    // The period count as typed; a text that is no number fails here.
    const int periods = rt::CLng((QStringLiteral("0") + s.periodCount.trimmed()).toStdString());

    // The "0" put before the typed count makes an empty box read as 0, and "3" as "03", still 3.
    // With 0 periods both tables below print their headings and rules without rows.
    job.SendHeading(QStringLiteral("***** DIET *****"));
    // No clear is needed before this section, because SendText has just emptied the print text.
    job.Line(Rule(84));
    job.Line(QStringLiteral("Period   Days Fed  Animals     Cost        ME         NEm        NEg    Relative DMI"));
    job.Line(metric ? QStringLiteral("                             ($/Kg DM)  (Mcal/kg)  (Mcal/kg)  (Mcal/kg)      (%)")
                    : QStringLiteral("                             ($/lb DM)  (Mcal/lb)  (Mcal/lb)  (Mcal/lb)      (%)"));
    job.Line(Rule(84));
    // The blanks set each number under its heading: the days end at column 3 + 7 + 5 = 15, within
    // "Days Fed" in columns 10 to 17. A period beyond the arrays raises its error before the table
    // is sent, when only the "DIET" heading has gone out.
    for (int i = 1; i <= periods; ++i)
        job.Line(Number(i, 3, 0) + Blanks(7) + Number(PeriodValue(s.periods.days, i), 5, 0) + Blanks(5) +
                 Number(PeriodValue(s.periods.animals, i), 5, 0) + Blanks(5) + Number(PeriodValue(s.periods.dietCost, i), 5, 2) +
                 Blanks(7) + Number(PeriodValue(s.periods.me, i), 5, 2) + Blanks(6) +
                 Number(PeriodValue(s.periods.nem, i), 5, 2) + Blanks(6) + Number(PeriodValue(s.periods.neg, i), 5, 2) +
                 Blanks(6) + Number(PeriodValue(s.periods.relativeDmi, i), 6, 2));
    job.Line(Rule(84));
    job.SendText();

    job.SendHeading(QStringLiteral("***** ANIMAL *****"));
    job.Line(Rule(46));
    job.Line(QStringLiteral("Period   BCS  Activity   Hide Code Comp Growth"));
    job.Line(Rule(46));
    // No period has a compensatory growth of its own.
    for (int i = 1; i <= periods; ++i)
        job.Line(Number(i, 3, 0) + Blanks(4) + Number(PeriodValue(s.periods.bcs, i), 5, 2) + Blanks(3) +
                 Number(PeriodValue(s.periods.activity, i), 5, 2) + Blanks(6) +
                 Number(PeriodValue(s.periods.hideCode, i), 5, 0) + Blanks(4) + QStringLiteral("No"));
    job.Line(Rule(46));
    // Sending the last table here leaves nothing behind for a printout that follows in the same
    // job.
    job.SendText();
}

} // namespace tarv
