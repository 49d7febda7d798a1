#include "RunState.h"

#include "VbText.h"
#include "scenario/GrowControls.h"
#include "scenario/GrowState.h"

namespace tarv {

RunWindowInputs ReadRunWindowInputs(GrowState &s)
{
    RunWindowInputs w;
    auto text = [&s](int box) { return s.InputCell(box).text; };
    auto ticked = [&s](const char *name) { return s.Control(QString::fromLatin1(name)).value == 1; };
    w.metricWindow = s.IsMetric;
    w.settings = s.ModelSettings;
    w.minCarcassWeight = text(Input::CarcassWeightMin);
    w.maxCarcassWeight = text(Input::CarcassWeightMax);
    w.carcassDiscounts = ticked("Check3");
    w.underweightDiscount = text(Input::UnderweightDiscount);
    w.overweightDiscount = text(Input::OverweightDiscount);
    w.yieldGradeDiscounts = ticked("Check4");
    w.lowerYgDiscount = text(Input::LowerYgDiscount);
    w.greaterYgDiscount = text(Input::GreaterYgDiscount);
    w.purchasePrice = text(Input::PurchasePrice);
    w.lowChoicePrice = text(Input::LowChoicePrice);
    w.desiredYieldGrade = text(Input::DesiredYieldGrade);
    w.desiredLiveWeight = text(Input::DesiredLiveWeight);
    w.minDesiredYg = text(Input::MinDesiredYieldGrade);
    w.maxDesiredYg = text(Input::MaxDesiredYieldGrade);
    w.ageMonths = text(Input::AgeMonths);
    w.ebfBiasAdjustment = ticked("Check6(2)");
    w.inProcessingCost = text(Input::InProcessingCost);
    w.cattleInterest = text(Input::CattleInterestRate);
    w.feedInterest = text(Input::FeedInterestRate);
    w.yardage = text(Input::Yardage);
    w.deathLoss = text(Input::DeathLoss);
    w.deathLossDays = text(Input::DeathLossDays);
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
