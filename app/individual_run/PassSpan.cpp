/*
 * Opens a model pass by settling its length, its day 0 and its ionophore multipliers, then fills
 * in the environment of its days. StartPass reads st.pass.mode, which must already be set, and
 * leaves its results in st.pass and st.run. FillPassEnvironment comes second, because it takes the
 * start date and last day from there and writes into the arrays StartPass has just dimensioned.
 */
#include "PassSpan.h"

#include "RowFields.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "VbText.h"
#include "common/TARVModule.h"
#include "feeding/EnvironmentTable.h"

namespace tarv {

using namespace runfields;

void StartPass(const db::Rows &diets, double observedDof, double minimumSpan, double today,
               const ModelSettingsArray &settings, IndividualRunState &st)
{
    PassValues &pass = st.pass;
    const Whose whose = Whose::Animal(st.animal.record, st.animal.id);
    if (diets.Empty())
        Fail(ErrNoCurrentRecord, QStringLiteral("No current record: no diet of the pen applies to ") + whose.Text() +
                                     (pass.mode == PassMode::WholeSpan ? QStringLiteral(".")
                                                                      : QStringLiteral(" up to this weighing.")));

    double total = 0;
    for (size_t i = 0; i < diets.Count(); ++i) {
        const db::Record row = diets.At(i);
        // The running sum is rounded after every row, not once at the end, so fractions do not
        // build up: 10.4 and 10.4 days give 10, then 20, where one final rounding of 20.8 would
        // give 21.
        total = rt::Round(total + Number(row, "Days", Whose::Diet(row)));
    }

    const bool perWeighing = pass.mode != PassMode::WholeSpan;
    const db::Record first = diets.At(0);
    const std::optional<double> start = Date(first, "Animal.iDate", whose);
    if (perWeighing) {
        // The last row supplies the weighing date and the first row the start date, so the result
        // depends on the order of the rows.
        const db::Record last = diets.At(diets.Count() - 1);
        const std::optional<double> weighing = Date(last, "PerDate", whose);
        if (!start || !weighing)
            Fail(ErrInvalidUseOfNull, QStringLiteral("Invalid use of Null: ") + whose.Text() +
                                          (start ? QStringLiteral(" has a weighing without a date.")
                                                 : QStringLiteral(" has no first day (iDate).")));
        pass.daysToWeighing = rt::CLng(*weighing - *start);
        // Only the requirement pass refuses a negative count, because there it becomes the last
        // day of the arrays. A per-period pass takes the largest of several spans instead.
        if (pass.mode == PassMode::Requirement && pass.daysToWeighing < 0)
            Fail(rt::ErrInvalidCall, QStringLiteral("The weighing of ") +
                                         QString::fromStdString(rt::FormatDate(*weighing, "yyyy-mm-dd")) +
                                         QStringLiteral(" lies before the first day of ") + whose.Text() + QLatin1Char('.'));
    }

    double span = 0;
    switch (pass.mode) {
    case PassMode::WholeSpan:
        span = MaxValue(observedDof, MaxValue(total, minimumSpan));
        break;
    case PassMode::PerPeriod:
        // Days count from 0, so a weighing on day 60 needs a span of at least 61.
        span = MaxValue(observedDof, MaxValue(minimumSpan, MaxValue(pass.daysToWeighing + 1.0, total)));
        break;
    case PassMode::Requirement:
        span = MaxValue(minimumSpan, MaxValue(pass.daysToWeighing + 1.0, total));
        break;
    }
    st.run.SimulationDays = rt::CLng(span);
    // A requirement pass keeps daily values only up to its weighing, though its span may be
    // longer: a weighing on day 60 with 100 diet days gives SimulationDays 100 and lastDay 60.
    pass.lastDay = pass.mode == PassMode::Requirement ? pass.daysToWeighing : st.run.SimulationDays;

    st.run.DailyInputs.Dim(pass.lastDay);
    st.run.DailyResults.Dim(pass.lastDay);

    // Read before the log entry below, so that a repeated pass does not log twice.
    const bool ionophore = YesNo(first, "Ionophore", Whose::Diet(first));
    if (start) {
        pass.startDate = *start;
    } else {
        // Only a whole-span animal gets here without a start date.
        pass.startDate = rt::DatePart(today);
        st.log.Append(st.animal.record, QStringLiteral("No first day (iDate): the projection starts today, ") +
                                            QString::fromStdString(rt::FormatDate(pass.startDate, "yyyy-mm-dd")) +
                                            QStringLiteral(", and its diets and environment follow that date."));
    }

    // The first diet row decides both multipliers for the whole pass; later diets do not change
    // them.
    pass.ionophoreDmi = ionophore ? settings[SettingsItem::IonophoreDmiOn] : settings[SettingsItem::IonophoreDmiOff];
    pass.ionophoreNEm = ionophore ? settings[SettingsItem::IonophoreNEmAdgOn] : settings[SettingsItem::IonophoreNEmAdgOff];
}

bool FillPassEnvironment(IndividualRunState &st, const rt::DoubleArray &monthlyTable, bool environmentOff, QString &msg)
{
    if (environmentOff)
        return true;   // the arrays were made anew, all 0
    DailyInputArrays &d = st.run.DailyInputs;
    return GetAllEnvironmentInfo(st.pass.startDate, st.pass.lastDay,
                                 {&d.DailyTc, &d.DailyTp, &d.DailyRHC, &d.DailyHRS, &d.DailyWind, &d.DailyMud,
                                  &d.DailyHairDepth, &d.DailyHairCoat},
                                 monthlyTable, false, msg);
}

} // namespace tarv
