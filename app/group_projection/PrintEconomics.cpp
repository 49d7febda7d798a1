// The printouts of the "Economics" and "Environment" tabs. Neither sets the page orientation: printed
// together from the Report menu they go on in the document the first one opened.

#include "PrintJob.h"
#include "PrintScenario.h"

#include "common/TARVModule.h"
#include "scenario/GrowControls.h"
#include "scenario/GrowState.h"

#include "VbText.h"

namespace tarv {

namespace {

QString BoxText(const GrowState &s, int index) { return s.InputCell(index).text; }

int Value(const GrowState &s, const QString &name) { return s.Control(name).value; }

// A label for a price per kg or per lb: "$/cwt" in the label becomes the unit, and blanks before the
// colon keep the label's width.
QString PriceLabel(const char *label, bool metric)
{
    QString text = QString::fromLatin1(label);
    const QString unit = metric ? QStringLiteral("$/kg") : QStringLiteral("$/lb");
    const qsizetype at = text.indexOf(QStringLiteral("$/cwt"));
    if (at < 0)
        return text;
    text.replace(at, 5, unit);
    text.insert(text.lastIndexOf(QLatin1Char(':')), QString(5 - unit.size(), QLatin1Char(' ')));
    return text;
}

} // namespace

void PrintEconomics(PrintJob &job, const GrowState &s)
{
    const bool metric = s.IsMetric;
    const bool carcass = Value(s, QStringLiteral("Check6(0)")) == 1;
    auto field = [&s](int index, int decimals = 2) { return FormatFixedNumber(BoxText(s, index), 6, decimals); };
    auto yieldGrade = [&s](int index) { return QString::fromStdString(rt::Format(BoxText(s, index).toStdString(), "0.0")); };

    job.Setup(std::nullopt);
    job.SendHeading(QStringLiteral("***** ECONOMICAL PARAMETERS *****"));
    job.text.clear();
    job.Line(Rule(79));
    job.Line((metric ? QStringLiteral("Purchase, $/kg               : ") : QStringLiteral("Purchase, $/lb               : ")) +
             field(Input::PurchasePrice) + QStringLiteral("     Daily yardage charge, $/hd/d : ") + field(Input::Yardage));
    job.Line(QStringLiteral("In trucking cost, $/hd       : ") + field(Input::InTruckingCost) +
             QStringLiteral("     Sale cost, $/hd              : ") + field(Input::SaleCost));
    job.Line(QStringLiteral("In processing cost, $/hd     : ") + field(Input::InProcessingCost) +
             QStringLiteral("     Expected death loss, %       : ") + field(Input::DeathLoss));
    // Interest rates are kept per year.
    job.Line(QStringLiteral("Interest rate on catte, %/yr : ") + field(Input::CattleInterestRate) +
             QStringLiteral("     Days to estimate death loss  : ") + field(Input::DeathLossDays));
    job.Line(QStringLiteral("Interest rate on feed, %/yr  : ") + field(Input::FeedInterestRate));
    job.Line(Rule(79));
    job.Line(QStringLiteral("Background lot/stocker days  : ") + field(Input::BackgroundLotDays) +
             QStringLiteral("     Yield grade end point        : ") + field(Input::YieldGradeEndPoint));
    job.Line((metric ? QStringLiteral("Live SBW, kg                 : ") : QStringLiteral("Live SBW, lb                 : ")) +
             field(Input::DesiredSaleWeight, 1));
    // Sale prices are per kg or per lb; discounts per cwt.
    job.Line(PriceLabel(carcass ? "Select price, $/cwt carcass  : " : "Select price, $/cwt SBW      : ", metric) +
             field(Input::SelectPrice) +
             PriceLabel(carcass ? "     Choice price, $/cwt carcass  : " : "     Choice price, $/cwt SBW      : ", metric) +
             field(Input::LowChoicePrice));
    job.Line(PriceLabel("Background lot/stocker, $/cwt: ", metric) + field(Input::BackgroundPrice) +
             PriceLabel(carcass ? "     Yield grade, $/cwt carcass   : " : "     Yield grade, $/cwt SBW       : ", metric) +
             field(Input::YieldGradePrice));
    int dressing = -1;
    switch (s.Selected(QStringLiteral("Option8"))) {
    case 0: dressing = Input::SelectDressing; break;
    case 1: dressing = Input::LowChoiceDressing; break;
    case 2: dressing = Input::SaleWeightDressing; break;
    default: break;
    }
    job.Line(PriceLabel(carcass ? "Sale SBW, $/cwt              : " : "Sale SBW, $/cwt SBW          : ", metric) +
             field(Input::DesiredWeightPrice) + QStringLiteral("     Expected dressing, %         : ") +
             (dressing < 0 ? FormatFixedNumber(QString(), 6, 2) : field(dressing)));
    job.Line(QString());
    job.Line(QStringLiteral("Discounts: "));
    // The yield-grade limits are the window's own on either basis.
    job.Line(QStringLiteral("YG < ") + yieldGrade(Input::MinDesiredYieldGrade) +
             (carcass ? QStringLiteral(", $/cwt carcass      : ") : QStringLiteral(", $/cwt SBW          : ")) +
             field(Input::LowerYgDiscount) + QStringLiteral("     YG >= ") + yieldGrade(Input::MaxDesiredYieldGrade) +
             (carcass ? QStringLiteral(", $/cwt carcass     : ") : QStringLiteral(", $/cwt SBW         : ")) +
             field(Input::GreaterYgDiscount));
    job.Line((carcass ? QStringLiteral("Underweight, $/cwt carcass   : ") : QStringLiteral("Underweight, $/cwt SBW       : ")) +
             field(Input::UnderweightDiscount) +
             (carcass ? QStringLiteral("     Overweight, $/cwt carcass    : ") : QStringLiteral("     Overweight, $/cwt SBW        : ")) +
             field(Input::OverweightDiscount));
    job.Line(Rule(79));
}

void PrintEnvironment(PrintJob &job, const GrowState &s)
{
    const bool metric = s.Selected(QStringLiteral("Option5")) == 0;
    const QString system = metric ? QStringLiteral("(Metric)") : QStringLiteral("(English)");

    job.Setup(std::nullopt);
    job.SendHeading(QStringLiteral("***** ENVIRONMENT *****"));
    job.text.clear();
    if (Value(s, QStringLiteral("Check13")) == 1) {
        QString path = BoxText(s, Input::EnvironmentFile);
        if (path.isEmpty()) {
            job.Line(QStringLiteral("Monthly Average - Environment file %1: N/A").arg(system));
        } else {
            job.Line(QStringLiteral("Monthly Average - Environment file %1:").arg(system));
            job.Line(ShortenPath(path, 89));
        }
        job.Line(Rule(89));
        job.Line(metric ? QStringLiteral("Month  Tc, oC  Tp, oC  RH, %   HRS, h  Wind, kph  Mud, cm  Hair Depth, cm  Hair Coat Code")
                        : QStringLiteral("Month  Tc, oF  Tp, oF  RH, %   HRS, h  Wind, mph  Mud, in  Hair Depth, in  Hair Coat Code"));
        job.Line(Rule(89));
        static constexpr int Widths[] = {6, 6, 6, 6, 9, 7, 14, 14};   // columns 1 to 8
        const GridState &table = s.Fg2;
        for (int r = 1; r <= 12; ++r) {
            auto cell = [&table](int row, int col) {
                return row < table.rows && col < table.cols ? table.Cell(row, col) : QString();
            };
            QString line = cell(r, 0) + QStringLiteral("    ");
            for (int c = 1; c <= 8; ++c)
                line += FormatFixedNumber(cell(r, c), Widths[c - 1], 2) + QStringLiteral("  ");
            job.Line(line);
        }
    } else {
        const QString path = BoxText(s, Input::WeatherFile);
        if (path.isEmpty()) {
            job.Line(QStringLiteral("Weather data - Environment file %1: N/A").arg(system));
        } else {
            job.Line(QStringLiteral("Weather data - Environment file %1:").arg(system));
            job.Line(path.right(40));
        }
    }
    job.Line(Rule(89));
    job.Line(QStringLiteral("Adjust NEm to heat/cold stress: ") + YesNoText(Value(s, QStringLiteral("Check9"))));
    job.Line(QStringLiteral("Adjust DMI due to environment effect: ") + YesNoText(Value(s, QStringLiteral("Check10"))));
}

} // namespace tarv
