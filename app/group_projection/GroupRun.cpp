#include "GroupRun.h"

#include "Report.h"

#include "common/TARVModule.h"
#include "scenario/EnvironmentLookup.h"
#include "windows/WindowSupport.h"

#include "UiServices.h"
#include "RuntimeError.h"
#include "VbDate.h"
#include "VbText.h"

#include <climits>
#include <cmath>
#include <new>
#include <optional>

namespace tarv {

namespace {

// The window's numbered input boxes that the run reads.
namespace Box {
constexpr int FirstDate = 0, InitialWeight = 1, FinalWeight = 2, MinCarcassWeight = 3, MaxCarcassWeight = 4;
constexpr int PeriodCount = 5, PurchasePrice = 22, InTrucking = 23, InProcessing = 24;
constexpr int CattleInterest = 25, FeedInterest = 26, Yardage = 27, SaleCost = 28, DeathLoss = 29;
constexpr int SelectPrice = 30, UnderweightDiscount = 31, OverweightDiscount = 32, DeathLossDays = 33;
constexpr int GreaterYGDiscount = 34, LowerYGDiscount = 35, ChoicePrice = 36, BackgroundLotPrice = 37;
constexpr int DesiredDaysOnFeed = 38, DesiredYG = 39, AgeMonths = 48;
constexpr int SelectDressing = 49, ChoiceDressing = 50, MinSBW = 51, MaxSBW = 52, MaxYG = 55, MinYG = 56;
constexpr int SaleWeightPrice = 57, DesiredSaleSBW = 58, SaleWeightDressing = 59, YieldGradePrice = 60;
} // namespace Box

// Confidence levels of "Use CI to predict EBF -> YG" (Option7 0 to 2) as t values.
constexpr double ConfidenceT[] = {1.283742677, 1.648800207, 1.966113814};

// Carcass dressing basis (Option8 0 to 2): its percentage box and its end point.
constexpr struct {
    int box;
    int endPoint;
} DressingBasis[] = {
    {Box::SelectDressing, EndPoint::Select},
    {Box::ChoiceDressing, EndPoint::Choice},
    {Box::SaleWeightDressing, EndPoint::SaleWeight},
};

// Labels of end points 1 to 5 set to the last day when the user goes on without them.
const char *const UnmetLabels[] = {"", "USDA Select grade", "USDA low Choice grade", "User-input Yield Grade",
                                   "User-input Background lot", "User-input Live BW"};

constexpr int ErrOutOfMemory = 7;

QString Text(const std::string &s) { return QString::fromStdString(s); }

// A price box read as a currency value: the text with "0" in front, to four decimals.
double CurrencyOfBox(const QString &text)
{
    return rt::Round(rt::CDbl((QStringLiteral("0") + text.trimmed()).toStdString()), 4);
}

// A whole number from a box's text with "0" in front (error 13 when that is no number).
int WholeNumberOfBox(const QString &text)
{
    return rt::CLng((QStringLiteral("0") + text.trimmed()).toStdString());
}

// The spread of the empty-body fat that predicts a yield grade.
double YieldGradeSpread(double yg) { return rt::Sqr(0.00506275 * yg * yg + (1.05233 - 0.0317427 * yg)); }

// The calculation error box: Abort, Retry or Ignore.
MsgResult CalculationErrorBox(int number, const QString &description, const QString &source)
{
    return Ui().Message(QStringLiteral("There was an error in the calculation\n   Code: ") + Text(rt::Str(number)) +
                            QStringLiteral("\n   Description: ") + description + QStringLiteral("\n   Source: ") +
                            (source.isEmpty() ? QStringLiteral("TARV") : source),
                        MsgButtons::AbortRetryIgnore, MsgIcon::None);
}

} // namespace

void ReportContext::Report(const QString &line)
{
    text += line;
    text += QLatin1Char('\n');
}

std::vector<GroupReport> GroupReports()
{
    return ScenarioReports();
}

// One attempt's results, kept apart from the window until the attempt gets through.
struct GroupRun::Work {
    ProjectionRunState run;
    int periods = 0;
    bool environmentUsed = false;
    double ebfLimit = 0;   // empty-body fat of the yield-grade end point when the confidence correction is on
    rt::DoubleArray InVar, DataInArray, OutVar, DataOutArray, BWMatrix;
    rt::BoolArray blnSettings;
    std::string MSG;
    bool modelCalled = false;
    QString modelMessages;
    GridState grid;
    QString dtfText;
    QString report;
    std::optional<WaitCursor> busy;
};

GroupRun::GroupRun(GrowController &window, GrowthModel &model) : window_(window), s(window.s), model_(model) {}

void GroupRun::CalculateGroupManagement()
{
    window_.CommitOpenEditors();
    if (!InputsGiven() || !SettingsUsable())
        return;
    for (;;) {
        Work w;
        const Outcome outcome = Attempt(w);
        w.busy.reset();
        if (outcome == Outcome::Retry)
            continue;
        if (w.modelCalled && !w.modelMessages.isEmpty() && showModelMessages)
            showModelMessages(w.modelMessages);
        return;
    }
}

bool GroupRun::InputsGiven()
{
    if (TextToDouble(s.InputCell(Box::InitialWeight).text) > 0 && TextToDouble(s.InputCell(Box::FinalWeight).text) > 0 &&
        TextToDouble(s.InputCell(Box::PeriodCount).text) > 0)
        return true;
    Ui().Message(QStringLiteral("The model requires:\n   (1) Initial weight,\n   (2) Final weight,\n"
                                "   (3) at least one growth period"),
                 MsgButtons::OK, MsgIcon::Critical);
    return false;
}

bool GroupRun::SettingsUsable()
{
    // Items 0 to 17: multipliers, model constants and unit factors; the price interval may be anything.
    for (int item = 0; item < SettingsItem::ProfitPriceInterval; ++item) {
        if (!(s.ModelSettings[size_t(item)] > 0)) {
            Ui().Message(QStringLiteral("The model settings are not usable: every value in the Settings tab must be "
                                        "above 0.\nOpen or enter the settings in the Settings tab, apply them and "
                                        "calculate again."),
                         MsgButtons::OK, MsgIcon::Critical);
            return false;
        }
    }
    return true;
}

GroupRun::Outcome GroupRun::AskAfterError(int number, const QString &description, const QString &source)
{
    // Before the results exist there is nothing to go on with: Ignore ends the run as Abort does.
    return CalculationErrorBox(number, description, source) == MsgResult::Retry ? Outcome::Retry : Outcome::Done;
}

GroupRun::Outcome GroupRun::Attempt(Work &w)
{
    try {
        if (!Prepare(w))
            return Outcome::Done;
        CallModel(w);
        CorrectYieldGradeLimits(w);
        FindEndPoints(w);
        if (!ConfirmUnmetEndPoints(w))
            return Outcome::Done;
        ApplyDressing(w);
        SetResultGridLabels(w.grid, s.IsMetric);
        w.grid.Resize(w.run.SimulationDays + 2, ResultGridColumns);
        w.dtfText = SetResults(s, w.run, w.grid,
                               textWidth ? textWidth : [](const QString &t) { return 90 * int(t.size()); });
        WriteReports(w);
        Commit(w);
        return Outcome::Done;
    } catch (const AttemptEnds &end) {
        return end.outcome;
    } catch (const rt::RuntimeError &e) {
        w.busy.reset();
        return AskAfterError(e.number(), Text(e.description()), Text(e.source()));
    } catch (const std::bad_alloc &) {
        w.busy.reset();
        return AskAfterError(ErrOutOfMemory, Text(rt::ErrorDescription(ErrOutOfMemory)), QString());
    } catch (const std::exception &e) {
        w.busy.reset();
        return AskAfterError(rt::ErrInvalidCall, QString::fromLocal8Bit(e.what()), QString());
    }
}

bool GroupRun::Prepare(Work &w)
{
    window_.GetAnimalDietInfo();
    if (!ReadEnvironmentOption(w))
        return false;
    w.run.FirstSimulationDate = rt::CDate(s.InputCell(Box::FirstDate).text.toStdString());
    ReadScalarInputs(w);
    if (!ExpandDays(w))
        return false;

    const int days = w.run.SimulationDays;
    const ProjectionInputValues &in = w.run.ProjectionInputs;
    auto ticked = [&](const QString &name) { return s.Control(name).value == 1; };

    w.DataInArray.Dim(0, 16, 0, days);
    w.run.DailyInputs.PackInto(w.DataInArray, days);
    w.DataOutArray.Dim(0, 34, 0, days);

    // The environment switches reach the model only when the environment is used.
    const ControlState &meanWeight = s.Control(QStringLiteral("Check32"));
    const bool meanWeightMode = meanWeight.enabled && meanWeight.value == 1;
    w.blnSettings.Dim(0, 11);
    w.blnSettings(0) = s.IsBeef;
    w.blnSettings(2) = s.IsDairy;
    w.blnSettings(3) = in.UseEBFBias;
    w.blnSettings(4) = w.environmentUsed && ticked(QStringLiteral("Check10"));
    w.blnSettings(5) = w.environmentUsed && ticked(QStringLiteral("Check9"));
    w.blnSettings(6) = meanWeightMode;
    w.blnSettings(10) = w.environmentUsed && ticked(QStringLiteral("Check25"));

    w.InVar.Dim(0, 15);
    w.InVar(0) = days;
    w.InVar(1) = in.AgeMonths;
    w.InVar(2) = in.ImplantDMIMultiplier;
    w.InVar(3) = in.HolsteinDMIMultiplier;
    w.InVar(4) = in.IonophoreDMIMultiplier;
    w.InVar(8) = s.ModelSettings[SettingsItem::StandardReferenceWeight];
    w.InVar(9) = in.AFSBW;
    w.InVar(10) = in.IonophoreNEmMultiplier;
    w.InVar(12) = s.ModelSettings[SettingsItem::FatEfficiency];
    w.InVar(13) = s.ModelSettings[SettingsItem::ProteinEfficiency];
    // The mean-body-weight mode's weight: halfway from the typed initial weight to the desired sale weight.
    if (meanWeightMode && s.Control(QStringLiteral("Check7"), EndPoint::SaleWeight - 1).value == 1 &&
        TextToDouble(s.InputCell(Box::DesiredDaysOnFeed).text) > 0) {
        const double mean = (TextToDouble(s.InputCell(Box::DesiredSaleSBW).text) +
                             TextToDouble(s.InputCell(Box::InitialWeight).text)) / 2;
        w.InVar(15) = s.IsMetric ? mean : window_.UnitConv(mean, UnitCode::PoundsToKilograms);
    }
    w.OutVar.Dim(0, 7);
    w.DataOutArray(1, 0) = in.InitialSBW;
    w.MSG.clear();
    return true;
}

bool GroupRun::ReadEnvironmentOption(Work &w)
{
    const EnvironmentOption option =
        CheckEnvironmentOption(s, [](QString &path) { return FileExistsOrLocate(path, true); });
    w.environmentUsed = option == EnvironmentOption::Used;
    return option != EnvironmentOption::Refused;
}

void GroupRun::ReadScalarInputs(Work &w)
{
    ProjectionInputValues &in = w.run.ProjectionInputs;
    const bool metric = s.IsMetric;
    const ModelSettingsArray &settings = s.ModelSettings;
    auto text = [&](int box) -> const QString & { return s.InputCell(box).text; };
    auto number = [&](int box) { return TextToDouble(text(box)); };
    auto weight = [&](int box) { return metric ? number(box) : window_.UnitConv(number(box), UnitCode::PoundsToKilograms); };
    // A price per lb becomes a price per kg.
    auto price = [&](int box) { return metric ? number(box) : window_.UnitConv(number(box), UnitCode::KilogramsToPounds); };
    auto salePrice = [&](int box) {
        return metric ? CurrencyOfBox(text(box)) : window_.UnitConv(number(box), UnitCode::KilogramsToPounds);
    };
    auto ticked = [&](const char *name, int index) { return s.Control(QString::fromLatin1(name), index).value == 1; };

    const double fullToShrunk = settings[SettingsItem::FullToShrunk];
    in.InitialSBW = weight(Box::InitialWeight) * (ticked("Check5", 3) ? 1.0 : fullToShrunk);
    in.AFSBW = weight(Box::FinalWeight) * (ticked("Check5", 4) ? 1.0 : fullToShrunk);
    in.MinCW = weight(Box::MinCarcassWeight);
    in.MaxCW = weight(Box::MaxCarcassWeight);
    in.MinSBW = weight(Box::MinSBW);
    in.MaxSBW = weight(Box::MaxSBW);
    w.periods = WholeNumberOfBox(text(Box::PeriodCount));
    in.AgeMonths = number(Box::AgeMonths);

    in.ImplantDMIMultiplier = settings[s.HasImplants ? SettingsItem::ImplantDmiOn : SettingsItem::ImplantDmiOff];
    in.HolsteinDMIMultiplier = settings[s.IsHolstein ? SettingsItem::HolsteinDmiOn : SettingsItem::HolsteinDmiOff];
    in.IonophoreDMIMultiplier = settings[s.IsIonophore ? SettingsItem::IonophoreDmiOn : SettingsItem::IonophoreDmiOff];
    in.IonophoreNEmMultiplier =
        settings[s.IsIonophore ? SettingsItem::IonophoreNEmAdgOn : SettingsItem::IonophoreNEmAdgOff];
    in.UseEBFBias = ticked("Check6", 2);

    in.PurchasePrice = price(Box::PurchasePrice);
    in.UnderweightDiscount = price(Box::UnderweightDiscount);
    in.OverweightDiscount = price(Box::OverweightDiscount);
    in.LowerYGDiscount = price(Box::LowerYGDiscount);
    in.GreaterYGDiscount = price(Box::GreaterYGDiscount);
    auto &prices = w.run.SalePrices;
    prices[EndPoint::Select] = salePrice(Box::SelectPrice);
    prices[EndPoint::Choice] = salePrice(Box::ChoicePrice);
    prices[EndPoint::YieldGrade] = salePrice(Box::YieldGradePrice);
    prices[EndPoint::BackgroundLot] = salePrice(Box::BackgroundLotPrice);
    prices[EndPoint::SaleWeight] = salePrice(Box::SaleWeightPrice);
    in.DesiredSaleSBW = weight(Box::DesiredSaleSBW);
    prices[EndPoint::SelectMinus30] = prices[EndPoint::SelectPlus30] = prices[EndPoint::Select];
    prices[EndPoint::ChoiceMinus30] = prices[EndPoint::ChoicePlus30] = prices[EndPoint::Choice];

    in.InTruckingCost = number(Box::InTrucking);
    in.InProcessingCost = number(Box::InProcessing);
    in.YardageCharge = number(Box::Yardage);
    in.SaleCost = number(Box::SaleCost);
    in.CattleInterestRate = rt::CSng(number(Box::CattleInterest));
    in.FeedInterestRate = rt::CSng(number(Box::FeedInterest));
    in.DeathLossPercent = rt::CSng(number(Box::DeathLoss));
    in.DeathLossDays = rt::CLng(number(Box::DeathLossDays));
    w.run.EndPointDays[EndPoint::BackgroundLot] = WholeNumberOfBox(text(Box::DesiredDaysOnFeed));
    in.DesiredYG = number(Box::DesiredYG);
    in.MinYG = number(Box::MinYG);
    in.MaxYG = number(Box::MaxYG);
}

bool GroupRun::ExpandDays(Work &w)
{
    w.busy.emplace();
    ProjectionRunState &run = w.run;
    // The run expands a copy of the periods' days, so the window's own stay as typed.
    const int n = std::min(w.periods, int(s.PeriodDays.size()) - 1);
    run.PeriodDays.assign(size_t(std::max(n, 0)) + 1, 0);
    long long total = 0;
    for (int i = 1; i <= n; ++i) {
        run.PeriodDays[size_t(i)] = std::max(0, s.PeriodDays[size_t(i)]);   // a negative count adds no days
        if (i == 1)
            run.PeriodDays[1] += 1;   // day 0 belongs to period 1
        total += run.PeriodDays[size_t(i)];
    }
    if (total > INT_MAX - 2)
        rt::Raise(rt::ErrOverflow);
    if (total < 1) {
        w.busy.reset();
        Ui().Message(QStringLiteral("There is no growth period"), MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    if (total < run.EndPointDays[EndPoint::BackgroundLot]) {
        w.busy.reset();
        // A period without days is the likelier mistake: it is named first.
        for (int i = 1; i <= n; ++i) {
            if (s.PeriodDays[size_t(i)] <= 0) {
                Ui().Message(QStringLiteral("The number of days of period %1 is not above 0.").arg(i), MsgButtons::OK,
                             MsgIcon::Critical);
                return false;
            }
        }
        Ui().Message(QStringLiteral("The number of days for 'Backgrouding lot' in the Economics tab exceeds the "
                                    "number of days of the periods"),
                     MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    const int days = int(total);
    run.SimulationDays = days;
    run.DailyInputs.Dim(days);
    run.DailyResults.Dim(days);

    DailyInputArrays &daily = run.DailyInputs;
    const EnvironmentTable environment{s.Fg2, s.Control(QStringLiteral("Option5(0)")).value == 1, s.ModelSettings};
    const bool metric = s.IsMetric;
    auto perKg = [&](double value, int decimals) {
        return metric ? value : rt::Round(window_.UnitConv(value, UnitCode::KilogramsToPounds), decimals);
    };
    // Gives day k the values of period i and the weather of its lookup date.
    auto fillDay = [&](int k, int i) {
        const size_t p = size_t(i);
        daily.DailyPeriod(k) = short(i);
        daily.DailyAnimals(k) = s.PeriodAnimals[p];
        daily.DailyRDMI(k) = s.PeriodRDMI[p];
        daily.DailyBCS(k) = s.PeriodBCS[p];
        daily.DailyActivity(k) = s.PeriodActivity[p];
        daily.DailyHideCode(k) = s.PeriodHideCode[p];
        if (w.environmentUsed) {
            // Days 0 and 1 both take the first date.
            const double lookup = run.FirstSimulationDate + (k == 0 ? 0 : k - 1);
            EnvironmentDay day;
            QString msg;
            if (!GetEnvironmentInfo(environment, lookup, day, false, msg)) {
                w.busy.reset();
                Ui().Message(QStringLiteral("Environment information is not correct"), MsgButtons::OK, MsgIcon::Critical);
                return false;
            }
            daily.DailyTc(k) = day.Tc;
            daily.DailyTp(k) = day.Tp;
            daily.DailyRHC(k) = day.RH;
            daily.DailyHRS(k) = day.HRS;
            daily.DailyWind(k) = day.Wind;
            daily.DailyMud(k) = day.Mud;
            daily.DailyHairDepth(k) = day.HairDepth;
            daily.DailyHairCoat(k) = day.HairCoat;
        }
        daily.DailyME(k) = perKg(s.PeriodME[p], 3);
        daily.DailyNEm(k) = perKg(s.PeriodNEm[p], 3);
        daily.DailyNEg(k) = perKg(s.PeriodNEg[p], 3);
        daily.DailyDietCost(k) = perKg(s.PeriodCost[p], 2);
        return true;
    };
    int k = 0, lastPeriod = 0;
    for (int i = 1; i <= n; ++i) {
        for (int d = 0; d < run.PeriodDays[size_t(i)]; ++d, ++k)
            if (!fillDay(k, i))
                return false;
        if (run.PeriodDays[size_t(i)] >= 1)
            lastPeriod = i;
    }
    // The last simulated day carries the last period's values: end points and the background lot can
    // land on it.
    return fillDay(days, lastPeriod);
}

void GroupRun::CallModel(Work &w)
{
    w.modelCalled = true;
    model_.QuendalModel(w.InVar, w.DataInArray, w.blnSettings, w.OutVar, w.DataOutArray, w.BWMatrix, w.MSG);
    if (!w.MSG.empty())
        w.modelMessages = Text(w.MSG) + QLatin1Char('\n');
    w.run.DailyResults.CopyFrom(w.DataOutArray, w.run.SimulationDays);
}

void GroupRun::CorrectYieldGradeLimits(Work &w)
{
    if (s.Control(QStringLiteral("Check6(1)")).value != 1)
        return;
    const int level = s.Selected(QStringLiteral("Option7"));
    const double t = level >= 0 && level < int(std::size(ConfidenceT)) ? ConfidenceT[level] : 0.0;
    ProjectionInputValues &in = w.run.ProjectionInputs;
    auto ebfLimit = [t](double yg) { return (yg + 0.60412) / 0.12721 - 4.85586 * YieldGradeSpread(yg) * t; };
    w.ebfLimit = ebfLimit(in.DesiredYG);
    in.MinYG = ebfLimit(in.MinYG) * 0.12721 - 0.60412;
    in.MaxYG = ebfLimit(in.MaxYG) * 0.12721 - 0.60412;
}

void GroupRun::FindEndPoints(Work &w)
{
    ProjectionRunState &run = w.run;
    auto &days = run.EndPointDays;
    const DailyResultArrays &r = run.DailyResults;
    const ProjectionInputValues &in = run.ProjectionInputs;
    const bool minus30 = s.Control(QStringLiteral("Check14(0)")).value == 1;
    const bool plus30 = s.Control(QStringLiteral("Check14(1)")).value == 1;
    const bool confidence = s.Control(QStringLiteral("Check6(1)")).value == 1;
    // A hit on day 0 stores 0, which counts as not met: the search goes on.
    for (int d = 0; d <= run.SimulationDays; ++d) {
        if (days[EndPoint::Select] == 0 && r.DailySBW(d) > (1 - 0.0786) * in.AFSBW) {
            days[EndPoint::Select] = d;
            if (minus30)
                days[EndPoint::SelectMinus30] = d - 30;
            if (plus30)
                days[EndPoint::SelectPlus30] = d + 30;
        }
        if (days[EndPoint::Choice] == 0 && r.DailySBW(d) >= in.AFSBW) {
            days[EndPoint::Choice] = d;
            if (minus30)
                days[EndPoint::ChoiceMinus30] = d - 30;
            if (plus30)
                days[EndPoint::ChoicePlus30] = d + 30;
        }
        if (days[EndPoint::YieldGrade] == 0 &&
            (confidence ? r.DailyEBF(d) >= w.ebfLimit : r.DailyYG(d) > in.DesiredYG))
            days[EndPoint::YieldGrade] = d;
        if (days[EndPoint::SaleWeight] == 0 && r.DailySBW(d) > in.DesiredSaleSBW)
            days[EndPoint::SaleWeight] = d;
    }
}

bool GroupRun::ConfirmUnmetEndPoints(Work &w)
{
    auto &days = w.run.EndPointDays;
    auto chosen = [&](int endPoint) { return s.Control(QStringLiteral("Check7"), endPoint - 1).value == 1; };
    bool unmet = false;
    for (int k = EndPoint::Select; k <= EndPoint::SaleWeight; ++k)
        unmet = unmet || (days[size_t(k)] == 0 && chosen(k));
    if (!unmet)
        return true;
    w.busy.reset();
    if (Ui().Message(QStringLiteral("The length of the growth periods was not enought to meet at least one of the "
                                    "requirements\nfor the end point projections: USDA Select, USDA low Choice, "
                                    "Background lot, Yield Grade, or Live BW.\n\nWe do recommend you to increase "
                                    "the last growth period.\n\nDo you want to continue anyway?"),
                     MsgButtons::YesNo, MsgIcon::Critical) != MsgResult::Yes)
        return false;
    // The last day that carries the periods' inputs.
    const int lastDay = w.run.SimulationDays - 1;
    QString text = QStringLiteral("The following growth period(s) was(were) not enought to meet the requirement and "
                                  "was(were) set to ") +
                   Text(rt::Str(lastDay)) + QStringLiteral(" days\n");
    for (int k = EndPoint::Select; k <= EndPoint::SaleWeight; ++k) {
        if (days[size_t(k)] <= 0 && chosen(k)) {
            days[size_t(k)] = lastDay;
            text += QLatin1Char('\n') + QString::fromLatin1(UnmetLabels[k]);
        }
    }
    Ui().Message(text, MsgButtons::OK, MsgIcon::Information);
    w.busy.emplace();
    return true;
}

void GroupRun::ApplyDressing(Work &w)
{
    const int basis = s.Selected(QStringLiteral("Option8"));
    if (basis < 0 || basis >= int(std::size(DressingBasis)))
        return;
    const double percent = TextToDouble(s.InputCell(DressingBasis[basis].box).text);
    const int day = w.run.EndPointDays[size_t(DressingBasis[basis].endPoint)];
    DailyResultArrays &r = w.run.DailyResults;
    if (!(percent > 0) || day <= 0 || day > w.run.SimulationDays)
        return;
    const double shift = percent - r.DailyCWP(day);
    for (int d = 0; d <= w.run.SimulationDays; ++d) {
        r.DailyCWP(d) = r.DailyCWP(d) + shift;
        r.DailyCW(d) = r.DailyCWP(d) * r.DailySBW(d) / 100;
    }
}

void GroupRun::WriteReports(Work &w)
{
    for (const GroupReport &report : reports) {
        if (s.Control(report.checkBox).value != 1 || !report.write)
            continue;
        const qsizetype start = w.report.size();
        int number = 0;
        QString description, source;
        try {
            ReportContext context{s, w.run, w.report};
            report.write(context);
            continue;
        } catch (const rt::RuntimeError &e) {
            number = e.number();
            description = Text(e.description());
            source = Text(e.source());
        }
        // A failed report leaves none of its lines.
        w.report.truncate(start);
        w.busy.reset();
        const MsgResult answer = CalculationErrorBox(number, description, source);
        if (answer == MsgResult::Retry)
            throw AttemptEnds{Outcome::Retry};
        if (answer != MsgResult::Ignore)
            throw AttemptEnds{Outcome::Done};
        w.busy.emplace();
        ReportContext context{s, w.run, w.report};
        context.Report(QStringLiteral("***** ") + report.title + QStringLiteral(" was not written: ") + description +
                       QStringLiteral(" *****"));
        context.Report(QString());
    }
}

void GroupRun::Commit(Work &w)
{
    GridState &grid = s.ResultGrid;
    const int fixedColumns = grid.fixedCols;
    const int dayColumnWidth = grid.colWidth.empty() ? 0 : grid.colWidth.front();
    const unsigned long long revision = grid.revision;
    grid = std::move(w.grid);
    grid.fixedCols = fixedColumns;
    grid.colWidth.front() = dayColumnWidth;   // the day column keeps the control's width
    grid.revision = revision + 1;
    s.Run = std::move(w.run);
    s.Control(QStringLiteral("DTFText")).text = w.dtfText;
    s.Control(QStringLiteral("ResultReport")).text = w.report;
    if (s.Control(QStringLiteral("Check27")).value != 1)
        s.SSTab2 = 2;   // the "Report" page
}

} // namespace tarv
