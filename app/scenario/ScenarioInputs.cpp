/*
 * Turns the window's state into what a group run works from, and puts the finished run back into
 * the window. The state is read in two forms: one as numbers, with weights and the prices per
 * weight brought to kilograms, the other as the box texts and ticks as they stand. Both readers
 * take the state as const, so reading changes nothing in the window. The last function hands these
 * readers to a GroupRun as callbacks, together with the steps that bring the window's data up to
 * date beforehand and store the result afterwards.
 */
#include "ScenarioInputs.h"

#include "EnvironmentLookup.h"
#include "GrowController.h"
#include "group_projection/Report.h"
#include "windows/QuickSummary.h"

#include "common/TARVModule.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "VbText.h"

#include <iterator>

namespace tarv {

namespace {

// A price box read as a currency value: the text with "0" in front, to four decimals.
double CurrencyOfBox(const QString &text)
{
    // With the "0" in front an empty box reads as 0 and "12.34567" as 12.3457. A minus sign cannot
    // pass: "-5" becomes "0-5", which is no number.
    return rt::Round(rt::CDbl((QStringLiteral("0") + text.trimmed()).toStdString()), 4);
}

// A whole number from a box's text with "0" in front (error 13 when that is no number).
int WholeNumberOfBox(const QString &text)
{
    // An empty box gives 0, and "7" becomes "07", which is 7.
    return rt::CLng((QStringLiteral("0") + text.trimmed()).toStdString());
}

// The historical dressing box of each dressing basis (Option8 0 to 2).
constexpr int DressingBox[] = {Input::SelectDressing, Input::LowChoiceDressing, Input::SaleWeightDressing};

// Fills the inputs in place, box by box. When a conversion raises an error the fields before it
// are already set and those after it keep their initial values, so the order of the lines decides
// how much is filled; GroupRunInputsOf catches the error.
void ReadNumbers(const GrowState &s, GroupRunInputs &inputs)
{
    // The date comes first, so a date that cannot be read leaves all the values below unread.
    inputs.firstDate = rt::CDate(s.InputCell(Input::FirstDate).text.toStdString());

    ProjectionInputValues &in = inputs.values;
    const bool metric = s.IsMetric;
    const ModelSettingsArray &settings = s.ModelSettings;
    auto text = [&](int box) -> const QString & { return s.InputCell(box).text; };
    auto number = [&](int box) { return TextToDouble(text(box)); };
    // Weights leave here in kilograms whatever unit the window shows.
    auto weight = [&](int box) { return metric ? number(box) : UnitConv(settings, number(box), UnitCode::PoundsToKilograms); };
    // A price per lb becomes a price per kg.
    auto price = [&](int box) { return metric ? number(box) : UnitConv(settings, number(box), UnitCode::KilogramsToPounds); };
    // The conversion for prices runs opposite to the one for weights, because a price per unit of
    // weight grows when the unit does: 1.00 per lb is about 2.20 per kg. Only the metric branch
    // goes through CurrencyOfBox, with its four decimals and its error for a text that is no
    // number.
    auto salePrice = [&](int box) {
        return metric ? CurrencyOfBox(text(box)) : UnitConv(settings, number(box), UnitCode::KilogramsToPounds);
    };
    // Only the value 1 counts as ticked here, so a greyed box does not; ScenarioSheetOf takes the
    // Check5 boxes the other way.
    auto ticked = [&](const char *name, int index) { return s.Control(QString::fromLatin1(name), index).value == 1; };

    // Brings a full weight to a shrunk one. A ticked box says that the typed weight is shrunk
    // already, so its factor is 1. With a setting of 0.96, for example, 300 kg becomes 288 when
    // the box is clear and stays 300 when it is ticked.
    const double fullToShrunk = settings[SettingsItem::FullToShrunk];
    in.InitialSBW = weight(Input::InitialWeight) * (ticked("Check5", Check5Box::InitialWeightShrunk) ? 1.0 : fullToShrunk);
    in.AFSBW = weight(Input::AdjustedFinalWeight) * (ticked("Check5", Check5Box::FinalWeightShrunk) ? 1.0 : fullToShrunk);
    in.MinCW = weight(Input::CarcassWeightMin);
    in.MaxCW = weight(Input::CarcassWeightMax);
    in.MinSBW = weight(Input::SaleWeightMin);
    in.MaxSBW = weight(Input::SaleWeightMax);
    inputs.periodCount = WholeNumberOfBox(text(Input::PeriodCount));
    in.AgeMonths = number(Input::AgeMonths);

    // The "off" case also takes its multiplier from the model settings instead of a fixed 1, so
    // changing those settings affects cattle without the treatment too.
    in.ImplantDMIMultiplier = settings[s.HasImplants ? SettingsItem::ImplantDmiOn : SettingsItem::ImplantDmiOff];
    in.HolsteinDMIMultiplier = settings[s.IsHolstein ? SettingsItem::HolsteinDmiOn : SettingsItem::HolsteinDmiOff];
    in.IonophoreDMIMultiplier = settings[s.IsIonophore ? SettingsItem::IonophoreDmiOn : SettingsItem::IonophoreDmiOff];
    in.IonophoreNEmMultiplier =
        settings[s.IsIonophore ? SettingsItem::IonophoreNEmAdgOn : SettingsItem::IonophoreNEmAdgOff];
    in.UseEBFBias = ticked("Check6", 2);

    in.PurchasePrice = price(Input::PurchasePrice);
    in.UnderweightDiscount = price(Input::UnderweightDiscount);
    in.OverweightDiscount = price(Input::OverweightDiscount);
    in.LowerYGDiscount = price(Input::LowerYgDiscount);
    in.GreaterYGDiscount = price(Input::GreaterYgDiscount);
    auto &prices = inputs.salePrices;
    prices[EndPoint::Select] = salePrice(Input::SelectPrice);
    prices[EndPoint::Choice] = salePrice(Input::LowChoicePrice);
    prices[EndPoint::YieldGrade] = salePrice(Input::YieldGradePrice);
    prices[EndPoint::BackgroundLot] = salePrice(Input::BackgroundPrice);
    prices[EndPoint::SaleWeight] = salePrice(Input::DesiredWeightPrice);
    in.DesiredSaleSBW = weight(Input::DesiredSaleWeight);
    // The end points 30 either side have no price boxes of their own and share the price of their
    // base grade. This has to come after the Select and Choice prices are set above.
    prices[EndPoint::SelectMinus30] = prices[EndPoint::SelectPlus30] = prices[EndPoint::Select];
    prices[EndPoint::ChoiceMinus30] = prices[EndPoint::ChoicePlus30] = prices[EndPoint::Choice];

    in.InTruckingCost = number(Input::InTruckingCost);
    in.InProcessingCost = number(Input::InProcessingCost);
    in.YardageCharge = number(Input::Yardage);
    in.SaleCost = number(Input::SaleCost);
    in.CattleInterestRate = rt::CSng(number(Input::CattleInterestRate));
    in.FeedInterestRate = rt::CSng(number(Input::FeedInterestRate));
    in.DeathLossPercent = rt::CSng(number(Input::DeathLoss));
    in.DeathLossDays = rt::CLng(number(Input::DeathLossDays));
    inputs.backgroundLotDays = WholeNumberOfBox(text(Input::BackgroundLotDays));
    in.DesiredYG = number(Input::YieldGradeEndPoint);
    in.MinYG = number(Input::MinDesiredYieldGrade);
    in.MaxYG = number(Input::MaxDesiredYieldGrade);
}

} // namespace

// An rt::RuntimeError while the numbers are read does not leave this function: it is kept in
// readError, and the ticks and options below are still gathered. When readError is set, the values
// are filled only as far as the box that failed.
GroupRunInputs GroupRunInputsOf(const GrowState &s)
{
    GroupRunInputs inputs;
    try {
        ReadNumbers(s, inputs);
    } catch (const rt::RuntimeError &e) {
        inputs.readError = InputReadError{e.number(), e.description(), e.source()};
    }
    auto ticked = [&](const QString &name) { return s.Control(name).value == 1; };

    const ControlState &meanWeight = s.Control(QStringLiteral("Check32"));
    // The tick counts only while the box is enabled; a tick left in a disabled box does not turn
    // the mode on.
    inputs.meanWeightMode = meanWeight.enabled && meanWeight.value == 1;
    // The mean-body-weight mode's weight: halfway from the typed initial weight to the desired sale weight.
    if (inputs.meanWeightMode && s.Control(QStringLiteral("Check7"), EndPoint::SaleWeight - 1).value == 1 &&
        TextToDouble(s.InputCell(Input::BackgroundLotDays).text) > 0) {
        // The mean is taken in the unit the boxes show and converted once afterwards: 600 and 1400
        // lb give 1000 lb, about 453.6 kg. Unless the sale-weight end point is ticked and the
        // background lot days are above 0, meanShrunkWeightKg keeps its initial value even though
        // the mode is on.
        const double mean = (TextToDouble(s.InputCell(Input::DesiredSaleWeight).text) +
                             TextToDouble(s.InputCell(Input::InitialWeight).text)) / 2;
        inputs.meanShrunkWeightKg = s.IsMetric ? mean : UnitConv(s.ModelSettings, mean, UnitCode::PoundsToKilograms);
    }
    inputs.environmentAdjustsIntake = ticked(QStringLiteral("Check10"));
    inputs.environmentAdjustsNEm = ticked(QStringLiteral("Check9"));
    inputs.acclimatization = ticked(QStringLiteral("Check25"));
    inputs.environmentTableMetric = ticked(QStringLiteral("Option5(0)"));

    // The members of Check7 count from 0, so end point k belongs to member k - 1. The result is
    // stored under the end-point number itself, unlike endPointShown in ScenarioSheetOf, which is
    // stored under the member's number.
    for (int k = EndPoint::Select; k <= EndPoint::SaleWeight; ++k)
        inputs.endPointChosen[size_t(k)] = s.Control(QStringLiteral("Check7"), k - 1).value == 1;
    inputs.confidenceCorrection = ticked(QStringLiteral("Check6(1)"));
    inputs.confidenceLevel = s.Selected(QStringLiteral("Option7"));
    inputs.sensitivityMinus30 = ticked(QStringLiteral("Check14(0)"));
    inputs.sensitivityPlus30 = ticked(QStringLiteral("Check14(1)"));
    const int basis = s.Selected(QStringLiteral("Option8"));
    // Without a selected basis that has a box in DressingBox, both dressing fields keep their
    // initial values. Basis 1, for example, reads the low Choice box.
    if (basis >= 0 && basis < int(std::size(DressingBox))) {
        inputs.dressingBasis = basis;
        inputs.dressingPercent = TextToDouble(s.InputCell(DressingBox[basis]).text);
    }
    return inputs;
}

// Takes the box texts untouched, with no parsing or unit conversion, so a text that
// GroupRunInputsOf could not read as a number still reaches the sheet as typed.
ScenarioSheet ScenarioSheetOf(const GrowState &s)
{
    ScenarioSheet sheet;
    auto value = [&](const QString &name) { return s.Control(name).value; };
    auto member = [&](const char *name, int index) { return s.Control(QString::fromLatin1(name), index).value; };
    auto box = [&](int index) { return s.InputCell(index).text; };

    sheet.metric = s.IsMetric;
    // Read from the option button itself, while metric above comes from the state's flag; the two
    // are separate values.
    sheet.metricUnitChosen = value(QStringLiteral("Unit(0)")) == 1;
    sheet.beef = s.IsBeef;
    sheet.dairy = s.IsDairy;
    sheet.modelSettings = s.ModelSettings;

    sheet.animalId = box(Input::AnimalId);
    sheet.firstDate = box(Input::FirstDate);
    sheet.ageMonths = box(Input::AgeMonths);
    sheet.initialWeight = box(Input::InitialWeight);
    sheet.adjustedFinalWeight = box(Input::AdjustedFinalWeight);
    sheet.carcassWeightMin = box(Input::CarcassWeightMin);
    sheet.carcassWeightMax = box(Input::CarcassWeightMax);
    sheet.saleWeightMin = box(Input::SaleWeightMin);
    sheet.saleWeightMax = box(Input::SaleWeightMax);
    sheet.periodCount = box(Input::PeriodCount);
    // A greyed box counts as ticked here, as in the inputs printout.
    sheet.initialWeightShrunk = member("Check5", Check5Box::InitialWeightShrunk) != 0;
    sheet.finalWeightShrunk = member("Check5", Check5Box::FinalWeightShrunk) != 0;
    sheet.implants = member("Check5", Check5Box::Implants) != 0;
    sheet.holstein = member("Check5", Check5Box::Holstein) != 0;
    sheet.ionophore = member("Check5", Check5Box::Ionophore) != 0;

    // These come from the state's per-period arrays, not from the periods grid, so they are only
    // as current as those arrays.
    ScenarioPeriods &periods = sheet.periods;
    periods.days = s.PeriodDays;
    periods.animals = s.PeriodAnimals;
    periods.dietCost = s.PeriodCost;
    periods.relativeDmi = s.PeriodRDMI;
    periods.me = s.PeriodME;
    periods.nem = s.PeriodNEm;
    periods.neg = s.PeriodNEg;
    periods.bcs = s.PeriodBCS;
    periods.activity = s.PeriodActivity;
    periods.hideCode = s.PeriodHideCode;

    sheet.purchasePrice = box(Input::PurchasePrice);
    sheet.yardage = box(Input::Yardage);
    sheet.inTruckingCost = box(Input::InTruckingCost);
    sheet.saleCost = box(Input::SaleCost);
    sheet.inProcessingCost = box(Input::InProcessingCost);
    sheet.deathLossPercent = box(Input::DeathLoss);
    sheet.cattleInterestRate = box(Input::CattleInterestRate);
    sheet.deathLossDays = box(Input::DeathLossDays);
    sheet.feedInterestRate = box(Input::FeedInterestRate);
    sheet.backgroundLotDays = box(Input::BackgroundLotDays);
    sheet.yieldGradeEndPoint = box(Input::YieldGradeEndPoint);
    sheet.desiredSaleWeight = box(Input::DesiredSaleWeight);
    sheet.selectPrice = box(Input::SelectPrice);
    sheet.lowChoicePrice = box(Input::LowChoicePrice);
    sheet.backgroundPrice = box(Input::BackgroundPrice);
    sheet.yieldGradePrice = box(Input::YieldGradePrice);
    sheet.desiredWeightPrice = box(Input::DesiredWeightPrice);
    sheet.minDesiredYieldGrade = box(Input::MinDesiredYieldGrade);
    sheet.maxDesiredYieldGrade = box(Input::MaxDesiredYieldGrade);
    sheet.lowerYgDiscount = box(Input::LowerYgDiscount);
    sheet.greaterYgDiscount = box(Input::GreaterYgDiscount);
    sheet.underweightDiscount = box(Input::UnderweightDiscount);
    sheet.overweightDiscount = box(Input::OverweightDiscount);
    const int basis = s.Selected(QStringLiteral("Option8"));
    if (basis >= 0 && basis < int(std::size(DressingBox)))
        sheet.dressingPercent = box(DressingBox[basis]);
    sheet.carcassBasis = member("Check6", 0) == 1;
    sheet.carcassDiscounts = value(QStringLiteral("Check3")) == 1;
    sheet.yieldGradeDiscounts = value(QStringLiteral("Check4")) == 1;

    // Stored by check-box member from 0: entry k stands for end point k + 1.
    for (int k = 0; k < int(sheet.endPointShown.size()); ++k)
        sheet.endPointShown[size_t(k)] = member("Check7", k) == 1;
    sheet.sensitivityMinus30 = member("Check14", 0) == 1;
    sheet.sensitivityPlus30 = member("Check14", 1) == 1;
    // The first selected member wins and ends the loop, because the result is then no longer 0.
    // Member 2 gives end point 3; 0 means that none is selected.
    for (int option = 0; option < int(sheet.endPointShown.size()) && sheet.breakevenEndPoint == 0; ++option)
        if (member("Option4", option) == 1)
            sheet.breakevenEndPoint = option + 1;
    sheet.quickSummary = value(QStringLiteral("Check27")) == 1;
    sheet.quickSummaryShort = member("Option14", 0) == 1;
    sheet.reportChosen[size_t(GroupReportKind::Growth)] = member("Check6", 3) == 1;
    sheet.reportChosen[size_t(GroupReportKind::FeedEfficiency)] = member("Check6", 4) == 1;
    sheet.reportChosen[size_t(GroupReportKind::Summary)] = member("Check6", 5) == 1;

    sheet.environmentTableMetric = s.Selected(QStringLiteral("Option5")) == 0;
    sheet.monthlyEnvironment = value(QStringLiteral("Check13")) == 1;
    sheet.environmentFile = box(Input::EnvironmentFile);
    sheet.weatherFile = box(Input::WeatherFile);
    sheet.environmentTable = s.Fg2;
    // Any value but 0 counts for these two boxes, so a greyed one is taken as ticked here, while
    // GroupRunInputsOf asks for exactly 1.
    sheet.adjustNEmForStress = value(QStringLiteral("Check9")) != 0;
    sheet.adjustDmiForEnvironment = value(QStringLiteral("Check10")) != 0;
    return sheet;
}

// The callbacks hold references to the window and its state, not copies. They see the values of
// the moment they are called, and the window must outlive the returned run.
GroupRun WindowGroupRun(GrowController &window, GrowthModel &model)
{
    GroupRun run(model);
    GrowState &s = window.s;
    run.commitEdits = [&window] { window.CommitOpenEditors(); };
    run.readSheet = [&s] { return ScenarioSheetOf(s); };
    // The diet data is brought up to date before the environment option is checked, and the
    // outcome of that check is what the run gets back.
    run.prepareAttempt = [&window] {
        window.GetAnimalDietInfo();
        return CheckEnvironmentOption(window.s, [](QString &path) { return FileExistsOrLocate(path, true); });
    };
    run.readInputs = [&s] { return GroupRunInputsOf(s); };
    run.reports = ScenarioReports(&rt::Now, &AppendQuickSummary);
    run.commit = [&s](GroupRunResult &&result) {
        GridState &grid = s.ResultGrid;
        // Moving the result's grid in replaces the whole GridState, so the window's own fixed
        // columns and revision are put aside first and restored after.
        const int fixedColumns = grid.fixedCols;
        const unsigned long long revision = grid.revision;
        grid = std::move(result.grid);
        grid.fixedCols = fixedColumns;
        // Counts on from the window's old revision, whatever the result's grid carried: 7 becomes
        // 8, so the new contents can be told from the old.
        grid.revision = revision + 1;
        s.Run = std::move(result.run);
        s.Control(QStringLiteral("DTFText")).text = result.dtfText;
        s.Control(QStringLiteral("ResultReport")).text = result.report;
        s.ResultReportTables = std::move(result.reportTables);
        // With Check27 ticked, the choice that the sheet carries as quickSummary, the window stays
        // on its current page.
        if (s.Control(QStringLiteral("Check27")).value != 1)
            s.SSTab2 = 2;   // the "Report" page
    };
    return run;
}

} // namespace tarv
