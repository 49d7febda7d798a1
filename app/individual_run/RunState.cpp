#include "RunState.h"

#include "VbText.h"
#include "scenario/GrowState.h"

namespace tarv {

RunWindowInputs ReadRunWindowInputs(GrowState &s)
{
    RunWindowInputs w;
    auto text = [&s](int box) { return s.InputCell(box).text; };
    auto ticked = [&s](const char *name) { return s.Control(QString::fromLatin1(name)).value == 1; };
    w.metricWindow = s.IsMetric;
    w.settings = s.ModelSettings;
    w.minCarcassWeight = text(3);
    w.maxCarcassWeight = text(4);
    w.carcassDiscounts = ticked("Check3");
    w.underweightDiscount = text(31);
    w.overweightDiscount = text(32);
    w.yieldGradeDiscounts = ticked("Check4");
    w.lowerYgDiscount = text(35);
    w.greaterYgDiscount = text(34);
    w.purchasePrice = text(22);
    w.lowChoicePrice = text(36);
    w.desiredYieldGrade = text(6);
    w.desiredLiveWeight = text(8);
    w.minDesiredYg = text(56);
    w.maxDesiredYg = text(55);
    w.ageMonths = text(48);
    w.ebfBiasAdjustment = ticked("Check6(2)");
    w.inProcessingCost = text(24);
    w.cattleInterest = text(25);
    w.feedInterest = text(26);
    w.yardage = text(27);
    w.deathLoss = text(29);
    w.deathLossDays = text(33);
    w.adjustDmiForEnvironment = ticked("Check10");
    w.adjustNEmForStress = ticked("Check9");
    w.acclimatization = ticked("Check25");
    return w;
}

void IndividualRunLog::Append(qlonglong animalRecord, const QString &message)
{
    text += QStringLiteral("Animal: ") + QString::fromStdString(rt::Str(double(animalRecord))) +
            QStringLiteral("\r\n") + message + QStringLiteral("\r\n");
}

} // namespace tarv
