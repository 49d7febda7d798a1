// The printout of the "Inputs" page: the basic inputs, the diet and the animal of every growth period.

#include "PrintJob.h"
#include "PrintScenario.h"

#include "common/TARVModule.h"
#include "scenario/GrowControls.h"
#include "scenario/GrowState.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "VbText.h"

namespace tarv {

namespace {

QString Blanks(int count) { return QString(count, QLatin1Char(' ')); }

QString Number(const QString &text, int width, int decimals) { return FormatFixedNumber(text, width, decimals); }
QString Number(double value, int width, int decimals) { return FormatFixedNumber(value, width, decimals); }

// A period's value; the period count may ask for more periods than the arrays hold.
template <typename T>
double PeriodValue(const std::vector<T> &values, int period)
{
    if (period < 0 || size_t(period) >= values.size())
        rt::Raise(rt::ErrSubscript);
    return double(values[size_t(period)]);
}

} // namespace

void PrintInputs(PrintJob &job, const GrowState &s, double now)
{
    auto box = [&s](int index) { return s.InputCell(index).text; };
    auto ticked = [&s](int index) { return s.Control(QStringLiteral("Check5"), index).value; };
    const bool metric = s.IsMetric;

    job.Busy();
    job.Setup(PageOrientation::Portrait);

    // Title.
    job.text = Blanks(36) + QStringLiteral("GROWING/FINISHING ANIMALS") + Blanks(18) +
               QString::fromStdString(rt::FormatDate(now, "mmm/dd/yyyy hh:mm")) + QStringLiteral("\r\n\r\n") +
               QStringLiteral("***** BASIC INPUTS *****");
    const QString title = job.text;
    job.text.clear();
    job.SendHeading(title);

    // Basic inputs.
    const bool initialShrunk = ticked(Check5Box::InitialWeightShrunk) != 0;
    const bool finalShrunk = ticked(Check5Box::FinalWeightShrunk) != 0;
    job.Line(Rule(47));
    job.Line((metric ? QStringLiteral("Initial Date                      : ")
                     : QStringLiteral("Initial date                      : ")) + box(Input::FirstDate));
    job.Line(QStringLiteral("Initial Age, months               : ") + Number(box(Input::AgeMonths), 10, 1));
    QString initialLabel;
    if (metric)
        initialLabel = initialShrunk ? QStringLiteral("Initial Shrunk Body Weight, kg           : ")
                                     : QStringLiteral("Initial Full Body Weight, kg             : ");
    else
        initialLabel = initialShrunk ? QStringLiteral("Initial Shrunk Body Weight, lb    : ")
                                     : QStringLiteral("Initial Full Body Weight, lb      : ");
    job.Line(initialLabel + Number(box(Input::InitialWeight), 10, 2));
    const QString unit = metric ? QStringLiteral("kg") : QStringLiteral("lb");
    job.Line((finalShrunk ? QStringLiteral("Final Shrunk Body Weight, %1      : ")
                          : QStringLiteral("Final Full Body Weight, %1        : "))
                 .arg(unit) +
             Number(box(Input::AdjustedFinalWeight), 10, 2));
    job.Line(QStringLiteral("Minimum Carcass Weight, %1        : ").arg(unit) + Number(box(Input::CarcassWeightMin), 10, 2));
    job.Line(QStringLiteral("Maximum Carcass Weight, %1        : ").arg(unit) + Number(box(Input::CarcassWeightMax), 10, 2));
    if (metric) {
        job.Line(QStringLiteral("Minimum Shrunk Body Weight, kg    : ") + Number(box(Input::SaleWeightMin), 10, 2));
        job.Line(QStringLiteral("Maximum Shrunk Body Weight, kg    : ") + Number(box(Input::SaleWeightMax), 10, 2));
    }
    job.Line(QStringLiteral("Number of Growth Periods          : ") + box(Input::PeriodCount));
    job.Line(QStringLiteral("Implants ?: ") + YesNoText(ticked(Check5Box::Implants)));
    job.Line(QStringLiteral("Holstein breed ?: ") + YesNoText(ticked(Check5Box::Holstein)));
    job.Line(QStringLiteral("Diet ionophore ?: ") + YesNoText(ticked(Check5Box::Ionophore)));
    job.Line(Rule(47));
    job.SendText();

    // The period count as typed; a text that is no number fails here.
    const int periods = rt::CLng((QStringLiteral("0") + box(Input::PeriodCount).trimmed()).toStdString());

    job.SendHeading(QStringLiteral("***** DIET *****"));
    job.Line(Rule(84));
    job.Line(QStringLiteral("Period   Days Fed  Animals     Cost        ME         NEm        NEg    Relative DMI"));
    job.Line(metric ? QStringLiteral("                             ($/Kg DM)  (Mcal/kg)  (Mcal/kg)  (Mcal/kg)      (%)")
                    : QStringLiteral("                             ($/lb DM)  (Mcal/lb)  (Mcal/lb)  (Mcal/lb)      (%)"));
    job.Line(Rule(84));
    for (int i = 1; i <= periods; ++i)
        job.Line(Number(i, 3, 0) + Blanks(7) + Number(PeriodValue(s.PeriodDays, i), 5, 0) + Blanks(5) +
                 Number(PeriodValue(s.PeriodAnimals, i), 5, 0) + Blanks(5) + Number(PeriodValue(s.PeriodCost, i), 5, 2) +
                 Blanks(7) + Number(PeriodValue(s.PeriodME, i), 5, 2) + Blanks(6) +
                 Number(PeriodValue(s.PeriodNEm, i), 5, 2) + Blanks(6) + Number(PeriodValue(s.PeriodNEg, i), 5, 2) +
                 Blanks(6) + Number(PeriodValue(s.PeriodRDMI, i), 6, 2));
    job.Line(Rule(84));
    job.SendText();

    job.SendHeading(QStringLiteral("***** ANIMAL *****"));
    job.Line(Rule(46));
    job.Line(QStringLiteral("Period   BCS  Activity   Hide Code Comp Growth"));
    job.Line(Rule(46));
    // No period has a compensatory growth of its own.
    for (int i = 1; i <= periods; ++i)
        job.Line(Number(i, 3, 0) + Blanks(4) + Number(PeriodValue(s.PeriodBCS, i), 5, 2) + Blanks(3) +
                 Number(PeriodValue(s.PeriodActivity, i), 5, 2) + Blanks(6) +
                 Number(PeriodValue(s.PeriodHideCode, i), 5, 0) + Blanks(4) + QStringLiteral("No"));
    job.Line(Rule(46));
    job.SendText();
}

} // namespace tarv
