#include "DailyDiets.h"

#include "RowFields.h"

#include "common/MEFromNE.h"
#include "common/TARVModule.h"
#include "individual_db/RecordRoutines.h"

#include "RuntimeError.h"

#include <optional>
#include <vector>

namespace tarv {

using namespace runfields;

namespace {

// Relative intake (%) when the row gives none that is above 0.
constexpr double FullRelativeIntake = 100;
// Values of a read day when the row has none.
constexpr double DefaultBCS = 5, DefaultActivity = 1, DefaultHideCode = 1;

// The walk: where the recordset stands each day, and which days read the row (the others carry the
// values of the last read day, which are the same).
struct WalkDay {
    size_t row;
    bool read;
};

std::vector<WalkDay> Walk(const db::Rows &diets, PassMode mode, double startDate, int lastDay, int simulationDays)
{
    const size_t count = diets.Count();
    // A row's first day, read once: the walk asks for the next row's nearly every day.
    std::vector<std::optional<std::optional<double>>> firstDays(count);
    auto firstDayOf = [&](size_t row) {
        std::optional<std::optional<double>> &known = firstDays[row];
        if (!known) {
            const db::Record r = diets.At(row);
            known = Date(r, "Diet.iDate", Whose::Diet(r));
        }
        return *known;
    };
    std::vector<WalkDay> days;
    days.reserve(size_t(lastDay) + 1);
    size_t current = 0;
    double nextDietDate = startDate + 1;
    if (mode == PassMode::WholeSpan && count == 1)
        nextDietDate = startDate + simulationDays + 1;   // a date the span never reaches
    // The first day of the row in force; a row without one is never left.
    bool currentDated = false;
    double currentFirstDay = 0;
    if (count > 0) {
        if (const std::optional<double> firstDay = firstDayOf(0)) {
            currentDated = true;
            currentFirstDay = *firstDay;
        }
    }
    for (int d = 0; d <= lastDay; ++d) {
        const double date = startDate + d;
        const bool advance = count > 1 && date >= nextDietDate && current + 1 < count && currentDated &&
                             date > currentFirstDay;
        if (advance) {
            const std::optional<double> next = firstDayOf(current + 1);
            if (!next)
                Fail(ErrInvalidUseOfNull, QStringLiteral("Invalid use of Null: ") + DietName(diets.At(current + 1)) +
                                              QStringLiteral(" has no first day (iDate)."));
            nextDietDate = *next;
            // A next diet that has not started yet: back to the row in force.
            if (date >= nextDietDate) {
                ++current;
                currentFirstDay = *next;
            }
        } else if (mode != PassMode::WholeSpan) {
            nextDietDate = date + 1;
        }
        days.push_back({current, d <= 1 || date >= nextDietDate});
    }
    return days;
}

} // namespace

DietEnergy CompleteDietEnergy(double me, double nem, double neg, double nemMultiplier)
{
    DietEnergy e{me, nem, neg};
    if (!(e.nem > 0 && e.me <= 0))
        e.nem = NEmFromME(e.me) * nemMultiplier;
    if (!(e.neg > 0 && e.me <= 0))
        e.neg = NEgFromME(e.me);
    if (e.me == 0)
        e.me = MEFromNE(e.nem, e.neg);
    return e;
}

namespace {

// The diet values of a read day: the row's, per kg of dry matter, with the energies completed.
struct DietDay {
    double relativeDmi = 0, bcs = 0, activity = 0, hideCode = 0, me = 0, nem = 0, neg = 0, cost = 0;
};

DietDay ReadDietDay(const db::Record &row, const RunOptions &options, const ModelSettingsArray &settings,
                    const PassValues &pass)
{
    DietDay day;
    const Whose whose = Whose::Diet(row);
    const bool metric = YesNoOrNo(Field(row, "Diet.Metric", whose));
    // Energies and cost per kg of dry matter; an English row gives them per lb.
    auto perKg = [&](double value) { return metric ? value : UnitConv(settings, value, UnitCode::KilogramsToPounds); };
    auto orZero = [&](const char *field) { return NumberOrNothing(Field(row, field, whose)).value_or(0); };
    const double me = metric ? Number(row, "Me", whose) : perKg(orZero("Me"));
    const double nem = perKg(orZero("NEm"));
    const double neg = perKg(orZero("NEg"));
    if (!(me > 0 || nem > 0 || neg > 0))
        Fail(rt::ErrInvalidCall,
             QStringLiteral("The energy of ") + whose.Text() + QStringLiteral(" is missing: ME, NEm and NEg are all empty or 0."));
    const bool ionophore = YesNoOrNo(Field(row, "Ionophore", whose));
    DietEnergy energy;
    try {
        energy = CompleteDietEnergy(
            me, nem, neg, settings[ionophore ? SettingsItem::IonophoreNEmOn : SettingsItem::IonophoreNEmOff]);
    } catch (const rt::RuntimeError &e) {
        Fail(e.number(), QStringLiteral("The ME of ") + whose.Text() + QStringLiteral(" cannot be found from its NEm or NEg: ") +
                             QString::fromStdString(e.description()) + QLatin1Char('.'));
    }
    day.me = energy.me;
    day.nem = energy.nem;
    day.neg = energy.neg;
    day.cost = perKg(orZero("DietCost"));
    day.bcs = NumberOrNothing(Field(row, "BCS", whose)).value_or(DefaultBCS);
    day.activity = NumberOrNothing(Field(row, "Activity", whose)).value_or(DefaultActivity);
    day.hideCode = NumberOrNothing(Field(row, "HideCode", whose)).value_or(DefaultHideCode);
    if (pass.mode == PassMode::WholeSpan) {
        day.relativeDmi = pass.relativeDmiOverride != 0 ? pass.relativeDmiOverride : options.relativeDmi;
    } else {
        const double rowRelative = orZero("RDMI");
        const bool rowCounts = rowRelative > 0 && (pass.mode == PassMode::Requirement || !options.forceRelativeDmi);
        day.relativeDmi = rowCounts ? rowRelative : FullRelativeIntake;
    }
    return day;
}

} // namespace

void FillDailyDiets(const db::Rows &diets, const RunOptions &options, const ModelSettingsArray &settings,
                    IndividualRunState &st)
{
    PassValues &pass = st.pass;
    DailyInputArrays &daily = st.run.DailyInputs;
    const int n = pass.lastDay;
    if (diets.Empty())
        Fail(ErrNoCurrentRecord, QStringLiteral("No current record: the pass has no diet."));
    const std::vector<WalkDay> walk = Walk(diets, pass.mode, pass.startDate, n, st.run.SimulationDays);
    // A row reads the same every time: each is read once, on the first day that reads it.
    std::vector<std::optional<DietDay>> rows(diets.Count());
    const DietDay *lastRead = nullptr;
    for (int d = 0; d <= n; ++d) {
        const WalkDay &day = walk[size_t(d)];
        if (day.read) {
            std::optional<DietDay> &row = rows[day.row];
            if (!row)
                row = ReadDietDay(diets.At(day.row), options, settings, pass);
            lastRead = &*row;
        }
        // A carry day holds the values of the last read day.
        daily.DailyRDMI(d) = lastRead->relativeDmi;
        daily.DailyBCS(d) = lastRead->bcs;
        daily.DailyActivity(d) = lastRead->activity;
        daily.DailyHideCode(d) = lastRead->hideCode;
        daily.DailyME(d) = lastRead->me;
        daily.DailyNEm(d) = lastRead->nem;
        daily.DailyNEg(d) = lastRead->neg;
        daily.DailyDietCost(d) = lastRead->cost;
        daily.DailyAnimals(d) = pass.headCount;
    }
    pass.dietRowOnLastDay = walk.empty() ? 0 : walk.back().row;

    pass.fixedDmi = 0;
    if (pass.mode == PassMode::PerPeriod && options.fixedDmi && !walk.empty()) {
        const db::Record row = diets.At(pass.dietRowOnLastDay);
        const Whose whose = Whose::Diet(row);
        if (const auto observed = NumberOrNothing(Field(row, "oDMI", whose)))
            pass.fixedDmi = YesNoOrNo(Field(row, "Period.Metric", whose))
                                ? *observed
                                : UnitConv(settings, *observed, UnitCode::PoundsToKilograms);
    }
}

} // namespace tarv
