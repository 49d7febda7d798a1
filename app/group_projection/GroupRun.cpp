/*
 * Runs a group projection: it expands the growth periods into daily arrays, calls the growth
 * model, searches the daily results for the end points, fills the grid and writes the ticked
 * reports. The entry point checks the scenario, then repeats whole attempts while an error is
 * answered with Retry. The steps of an attempt pass their data through one Work object, so their
 * order matters: later steps read or adjust what earlier ones stored. The commit callback comes
 * last, so an attempt that fails or is declined before it hands over no results.
 */
#include "GroupRun.h"

#include "Report.h"

#include "common/TARVModule.h"
#include "feeding/ModelArguments.h"
#include "WaitCursor.h"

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

// Confidence levels of "Use CI to predict EBF -> YG" (Option7 0 to 2) as t values.
constexpr double ConfidenceT[] = {1.283742677, 1.648800207, 1.966113814};

// The end point whose carcass percentage each dressing basis (0 to 2) moves to its historical dressing.
constexpr int DressingEndPoint[] = {EndPoint::Select, EndPoint::Choice, EndPoint::SaleWeight};

// Labels of end points 1 to 5 set to the last day when the user goes on without them.
const char *const UnmetLabels[] = {"", "USDA Select grade", "USDA low Choice grade", "User-input Yield Grade",
                                   "User-input Background lot", "User-input Live BW"};

// The run-time error number under which a failed allocation is reported, so that it gets the same
// box as the other errors.
constexpr int ErrOutOfMemory = 7;

QString Text(const std::string &s) { return QString::fromStdString(s); }

// The spread of the empty-body fat that predicts a yield grade.
double YieldGradeSpread(double yg) { return rt::Sqr(0.00506275 * yg * yg + (1.05233 - 0.0317427 * yg)); }

// The calculation error box: Abort, Retry or Ignore.
MsgResult CalculationErrorBox(int number, const QString &description, const QString &source)
{
    // An empty source is shown as TARV; the handlers for std::bad_alloc and std::exception in
    // Attempt pass one.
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
    GroupRunInputs inputs;
    ScenarioSheet sheet;
    // Built up by the steps and moved out by Commit. CorrectYieldGradeLimits and ApplyDressing
    // change it in place, so each may run only once per Work.
    ProjectionRunState run;
    // The period count as read from the inputs; ExpandDays limits it to the periods that the sheet
    // really holds.
    int periods = 0;
    bool environmentUsed = false;
    double ebfLimit = 0;   // empty-body fat of the yield-grade end point when the confidence correction is on
    // Prepare dimensions these before the model call, except BWMatrix, which is passed as it is
    // because a group run leaves the weighings switch off.
    rt::DoubleArray InVar, DataInArray, OutVar, DataOutArray, BWMatrix;
    rt::BoolArray blnSettings;
    std::string MSG;
    bool modelCalled = false;
    QString modelMessages;
    GridState grid;
    QString dtfText;
    QString report;
    ReportTables reportTables;
    // Engaged while the run is working. It is reset before a message box opens and engaged again
    // if the run goes on afterwards.
    std::optional<WaitCursor> busy;
};

GroupRun::GroupRun(GrowthModel &model) : model_(model) {}

void GroupRun::CalculateGroupManagement()
{
    // Comes before readSheet, so that edits committed here are part of what is checked and
    // calculated.
    if (commitEdits)
        commitEdits();
    const ScenarioSheet sheet = readSheet();
    if (!InputsGiven(sheet) || !SettingsUsable(sheet))
        return;
    // Each pass starts with a new Work, so a retry carries over no half-filled arrays, no report
    // text and no limits already lowered by the confidence correction.
    for (;;) {
        Work w;
        const Outcome outcome = Attempt(w);
        w.busy.reset();
        if (outcome == Outcome::Retry)
            continue;
        // Model messages are shown even when the attempt ended without results, for instance when
        // the user declined to continue. Those of a retried attempt are dropped with its Work.
        if (w.modelCalled && !w.modelMessages.isEmpty() && showModelMessages)
            showModelMessages(w.modelMessages);
        return;
    }
}

bool GroupRun::InputsGiven(const ScenarioSheet &sheet)
{
    if (TextToDouble(sheet.initialWeight) > 0 && TextToDouble(sheet.adjustedFinalWeight) > 0 &&
        TextToDouble(sheet.periodCount) > 0)
        return true;
    Ui().Message(QStringLiteral("The model requires:\n   (1) Initial weight,\n   (2) Final weight,\n"
                                "   (3) at least one growth period"),
                 MsgButtons::OK, MsgIcon::Critical);
    return false;
}

bool GroupRun::SettingsUsable(const ScenarioSheet &sheet)
{
    // Items 0 to 17: multipliers, model constants and unit factors; the price interval may be anything.
    for (int item = 0; item < SettingsItem::ProfitPriceInterval; ++item) {
        // Written as a negated comparison so that NaN is refused as well, since NaN > 0 is false.
        if (!(sheet.modelSettings[size_t(item)] > 0)) {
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
    // The order of the handlers counts: std::bad_alloc is itself a std::exception, so it must be
    // caught before the general handler to keep its own error number.
    try {
        if (!Prepare(w))
            return Outcome::Done;
        CallModel(w);
        CorrectYieldGradeLimits(w);
        FindEndPoints(w);
        if (!ConfirmUnmetEndPoints(w))
            return Outcome::Done;
        ApplyDressing(w);
        SetResultGridLabels(w.grid, w.sheet.metric);
        // Days 0 to SimulationDays take SimulationDays + 1 rows, and one more is added: 91
        // simulated days give 93 rows.
        w.grid.Resize(w.run.SimulationDays + 2, ResultGridColumns);
        // Without a textWidth callback a text is taken as 90 units per character, so 12 characters
        // measure 1080.
        w.dtfText = SetResults(w.sheet, w.run, w.grid,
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
    // Runs before the sheet and the inputs are read, so whatever the callback changes in them is
    // seen by this attempt. A refusal ends the attempt without results.
    if (!ReadEnvironmentOption(w))
        return false;
    w.sheet = readSheet();
    w.inputs = readInputs();
    // readInputs returns a failure as data; throwing it here brings it to the error box in
    // Attempt, where the user can choose Retry.
    if (w.inputs.readError)
        throw rt::RuntimeError(w.inputs.readError->number, w.inputs.readError->description, w.inputs.readError->source);
    ReadScalarInputs(w);
    if (!ExpandDays(w))
        return false;

    const int days = w.run.SimulationDays;
    const ProjectionInputValues &in = w.run.ProjectionInputs;
    const GroupRunInputs &inputs = w.inputs;

    // The array must have its bounds before PackInto writes to it. The second dimension is the
    // day, and its upper bound is the same number as in the daily arrays.
    w.DataInArray.Dim(0, 16, 0, days);
    w.run.DailyInputs.PackInto(w.DataInArray, days);
    w.DataOutArray.Dim(0, 34, 0, days);

    // The environment switches reach the model only when the environment is used.
    ModelSwitches switches;
    // The switches not set here (bull, weighings, kgAdjustment and proteinGain) keep their default
    // of false in a group run.
    switches.beef = w.sheet.beef;
    switches.dairy = w.sheet.dairy;
    switches.ebfBias = in.UseEBFBias;
    switches.environmentIntake = w.environmentUsed && inputs.environmentAdjustsIntake;
    switches.coldStress = w.environmentUsed && inputs.environmentAdjustsNEm;
    switches.meanBodyWeight = inputs.meanWeightMode;
    switches.acclimatization = w.environmentUsed && inputs.acclimatization;
    w.blnSettings.Dim(0, 11);
    PackSwitches(switches, w.blnSettings);

    ModelItems items;
    // Items not assigned below keep their defaults: intake is predicted, the initial body fat is
    // estimated, and the model makes no dressing shift, because ApplyDressing does that on the
    // copied results.
    items.days = days;
    items.ageMonths = in.AgeMonths;
    items.implantDmi = in.ImplantDMIMultiplier;
    items.holsteinDmi = in.HolsteinDMIMultiplier;
    items.ionophoreDmi = in.IonophoreDMIMultiplier;
    items.standardReferenceWeight = w.sheet.modelSettings[SettingsItem::StandardReferenceWeight];
    items.finalShrunkWeight = in.AFSBW;
    items.ionophoreNEm = in.IonophoreNEmMultiplier;
    items.fatEfficiency = w.sheet.modelSettings[SettingsItem::FatEfficiency];
    items.proteinEfficiency = w.sheet.modelSettings[SettingsItem::ProteinEfficiency];
    // The mean-body-weight mode's weight (0 when the mode or the sale-weight end point is off).
    items.meanWeight = inputs.meanShrunkWeightKg;
    w.InVar.Dim(0, 15);
    PackItems(items, w.InVar);
    w.OutVar.Dim(0, 7);
    // Goes into the output array, so it has to follow the Dim of DataOutArray above and precede
    // the model call.
    PackInitialWeight(in.InitialSBW, w.DataOutArray);
    w.MSG.clear();
    return true;
}

bool GroupRun::ReadEnvironmentOption(Work &w)
{
    // Without a callback the environment counts as not used, and the run goes on. Only Refused
    // makes this method return false.
    const EnvironmentOption option = prepareAttempt ? prepareAttempt() : EnvironmentOption::NotUsed;
    w.environmentUsed = option == EnvironmentOption::Used;
    return option != EnvironmentOption::Refused;
}

void GroupRun::ReadScalarInputs(Work &w)
{
    w.run.FirstSimulationDate = w.inputs.firstDate;
    w.run.ProjectionInputs = w.inputs.values;
    w.run.SalePrices = w.inputs.salePrices;
    w.periods = w.inputs.periodCount;
    // This end point is a day given by the user, so FindEndPoints does not search for it. It must
    // be stored before ExpandDays, which compares it with the length of the periods.
    w.run.EndPointDays[EndPoint::BackgroundLot] = w.inputs.backgroundLotDays;
}

bool GroupRun::ExpandDays(Work &w)
{
    w.busy.emplace();
    ProjectionRunState &run = w.run;
    // The run expands a copy of the periods' days, so the window's own stay as typed.
    const ScenarioPeriods &periods = w.sheet.periods;
    // Slot 0 is unused, so size() - 1 periods exist; an empty vector gives -1 and the loops are
    // skipped. The other period vectors are indexed with the same number and must be at least as
    // long as days.
    const int n = std::min(w.periods, int(periods.days.size()) - 1);
    run.PeriodDays.assign(size_t(std::max(n, 0)) + 1, 0);
    long long total = 0;
    for (int i = 1; i <= n; ++i) {
        run.PeriodDays[size_t(i)] = std::max(0, periods.days[size_t(i)]);   // a negative count adds no days
        // Periods of 30 and 60 days become 31 and 60, a total of 91. The loops below then fill
        // days 0 to 90, and the final call fills day 91.
        if (i == 1)
            run.PeriodDays[1] += 1;   // day 0 belongs to period 1
        total += run.PeriodDays[size_t(i)];
    }
    // The sum is a long long, so it can exceed the int range and be caught here. The margin of 2
    // keeps SimulationDays + 2, the row count of the grid, within int.
    if (total > INT_MAX - 2)
        rt::Raise(rt::ErrOverflow);
    // Period 1 contributes at least day 0, so the total is below 1 only when there are no periods
    // at all.
    if (total < 1) {
        w.busy.reset();
        Ui().Message(QStringLiteral("There is no growth period"), MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    // The total includes day 0, so with periods of 30 and 60 days a background lot of 91 days is
    // accepted and one of 92 is refused.
    if (total < run.EndPointDays[EndPoint::BackgroundLot]) {
        w.busy.reset();
        // A period without days is the likelier mistake: it is named first.
        for (int i = 1; i <= n; ++i) {
            // Looks at the typed days, not at PeriodDays, where period 1 holds at least 1 even if
            // 0 was typed.
            if (periods.days[size_t(i)] <= 0) {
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
    const EnvironmentTable environment{w.sheet.environmentTable, w.inputs.environmentTableMetric,
                                       w.sheet.modelSettings};
    const bool metric = w.sheet.metric;
    // A value per lb becomes the same value per kg.
    auto perKg = [&](double value, int decimals) {
        // Metric values pass unrounded. Others are divided by the pounds factor: with 0.45, 1.2
        // Mcal/lb becomes 2.667 Mcal/kg at 3 decimals.
        return metric ? value : rt::Round(UnitConv(w.sheet.modelSettings, value, UnitCode::KilogramsToPounds), decimals);
    };
    // Gives day k the values of period i and the weather of its lookup date.
    auto fillDay = [&](int k, int i) {
        const size_t p = size_t(i);
        daily.DailyPeriod(k) = short(i);
        daily.DailyAnimals(k) = periods.animals[p];
        daily.DailyRDMI(k) = periods.relativeDmi[p];
        daily.DailyBCS(k) = periods.bcs[p];
        daily.DailyActivity(k) = periods.activity[p];
        daily.DailyHideCode(k) = periods.hideCode[p];
        // When the environment is not used, the weather arrays keep the zeros that Dim gave them.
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
        daily.DailyME(k) = perKg(periods.me[p], 3);
        daily.DailyNEm(k) = perKg(periods.nem[p], 3);
        daily.DailyNEg(k) = perKg(periods.neg[p], 3);
        daily.DailyDietCost(k) = perKg(periods.dietCost[p], 2);
        return true;
    };
    int k = 0, lastPeriod = 0;
    for (int i = 1; i <= n; ++i) {
        for (int d = 0; d < run.PeriodDays[size_t(i)]; ++d, ++k)
            if (!fillDay(k, i))
                return false;
        // Remembers the last period that has days, so trailing empty periods are passed over.
        // Period 1 has at least one day, so the value never stays at the unused slot 0.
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
    // From here on the steps read the daily results from the run, not from DataOutArray, so later
    // adjustments to them reach the grid and the reports.
    w.run.DailyResults.CopyFrom(w.DataOutArray, w.run.SimulationDays);
}

void GroupRun::CorrectYieldGradeLimits(Work &w)
{
    if (!w.inputs.confidenceCorrection)
        return;
    const int level = w.inputs.confidenceLevel;
    // A level outside the table gives t = 0, which takes nothing off the limits.
    const double t = level >= 0 && level < int(std::size(ConfidenceT)) ? ConfidenceT[level] : 0.0;
    ProjectionInputValues &in = w.run.ProjectionInputs;
    // Turns a yield grade into empty-body fat and subtracts a margin that grows with t. At level
    // 1, a grade of 3 gives about 28.33 - 8.02 = 20.3 % fat.
    auto ebfLimit = [t](double yg) { return (yg + 0.60412) / 0.12721 - 4.85586 * YieldGradeSpread(yg) * t; };
    w.ebfLimit = ebfLimit(in.DesiredYG);
    // Converts the lowered fat limit back to a yield grade, so 3 becomes about 1.98 at level 1.
    // DesiredYG itself stays as typed; its limit is held in ebfLimit.
    in.MinYG = ebfLimit(in.MinYG) * 0.12721 - 0.60412;
    in.MaxYG = ebfLimit(in.MaxYG) * 0.12721 - 0.60412;
}

void GroupRun::FindEndPoints(Work &w)
{
    ProjectionRunState &run = w.run;
    auto &days = run.EndPointDays;
    const DailyResultArrays &r = run.DailyResults;
    const ProjectionInputValues &in = run.ProjectionInputs;
    const bool minus30 = w.inputs.sensitivityMinus30;
    const bool plus30 = w.inputs.sensitivityPlus30;
    const bool confidence = w.inputs.confidenceCorrection;
    // A hit on day 0 stores 0, which counts as not met: the search goes on.
    for (int d = 0; d <= run.SimulationDays; ++d) {
        // Select is reached above 92.14 % of the final weight: for 500 kg, on the first day above
        // 460.7 kg. Choice needs the full 500 kg and accepts equality.
        if (days[EndPoint::Select] == 0 && r.DailySBW(d) > (1 - 0.0786) * in.AFSBW) {
            days[EndPoint::Select] = d;
            // The shifted days are stored without limiting them to the simulated range: a hit on
            // day 20 gives -10 here.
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
    auto chosen = [&](int endPoint) { return w.inputs.endPointChosen[size_t(endPoint)]; };
    bool unmet = false;
    // Only end points the user chose can raise the question. The background lot counts too, and is
    // unmet when its day is 0.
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
    const int basis = w.inputs.dressingBasis;
    // A basis outside 0 to 2 means that no dressing was chosen, and the model's carcass
    // percentages stay.
    if (basis < 0 || basis >= int(std::size(DressingEndPoint)))
        return;
    const double percent = w.inputs.dressingPercent;
    // Has to follow ConfirmUnmetEndPoints, which may have just set this day to the last one. An
    // end point still at 0 gives no shift.
    const int day = w.run.EndPointDays[size_t(DressingEndPoint[basis])];
    DailyResultArrays &r = w.run.DailyResults;
    if (!(percent > 0) || day <= 0 || day > w.run.SimulationDays)
        return;
    // Taken before the loop, which overwrites this day's percentage too. If the model gives 60.5 %
    // and the historical dressing is 62 %, each day gains 1.5 points.
    const double shift = percent - r.DailyCWP(day);
    for (int d = 0; d <= w.run.SimulationDays; ++d) {
        r.DailyCWP(d) = r.DailyCWP(d) + shift;
        // Recalculated from the shifted percentage so that weight and percentage agree: 62 % of
        // 500 kg is 310 kg.
        r.DailyCW(d) = r.DailyCWP(d) * r.DailySBW(d) / 100;
    }
}

void GroupRun::WriteReports(Work &w)
{
    for (const GroupReport &report : reports) {
        if (!w.sheet.ReportChosen(report.kind) || !report.write)
            continue;
        // The lengths before the report starts are the points to which its text and its tables are
        // cut back if it fails.
        const qsizetype start = w.report.size();
        const size_t tablesBefore = w.reportTables.size();
        int number = 0;
        QString description, source;
        try {
            ReportContext context{w.sheet, w.run, w.report, &w.reportTables};
            report.write(context);
            continue;
        } catch (const rt::RuntimeError &e) {
            // Only run-time errors are handled per report; other exceptions leave the loop and
            // reach the handlers in Attempt.
            number = e.number();
            description = Text(e.description());
            source = Text(e.source());
        }
        // A failed report leaves none of its lines.
        w.report.truncate(start);
        // The table marks are positions in the report text, so they must be removed together with
        // the lines they point to.
        w.reportTables.resize(tablesBefore);
        w.busy.reset();
        const MsgResult answer = CalculationErrorBox(number, description, source);
        // Throwing leaves the remaining reports unwritten and skips Commit; Attempt catches it and
        // returns the outcome it carries.
        if (answer == MsgResult::Retry)
            throw AttemptEnds{Outcome::Retry};
        if (answer != MsgResult::Ignore)
            throw AttemptEnds{Outcome::Done};
        w.busy.emplace();
        // After Ignore a note takes the report's place and the next reports still run. The context
        // gets no table list, since the note is not a table.
        ReportContext context{w.sheet, w.run, w.report};
        context.Report(QStringLiteral("***** ") + report.title + QStringLiteral(" was not written: ") + description +
                       QStringLiteral(" *****"));
        context.Report(QString());
    }
}

void GroupRun::Commit(Work &w)
{
    if (commit)
        commit(GroupRunResult{std::move(w.run), std::move(w.grid), std::move(w.dtfText), std::move(w.report),
                                std::move(w.reportTables)});
}

} // namespace tarv
