#pragma once
// The daily diet inputs of a pass: which of the animal's diet rows is in force on each day (the diet
// walk), the diet's values of that day (relative intake, body condition, activity, hide, energies and
// cost, all per kg of dry matter), the pen's head count, and in the per-period projection the fixed
// intake of "Fixed DMI?".

#include "RunState.h"

#include "Database.h"
#include "individual_db/RunOptions.h"


namespace tarv {

// A diet's three energies per kg of dry matter, completed: a positive ME gives both net energies
// (NEm times the multiplier of the diet's ionophore state); with ME 0 or less a positive net energy
// stays, and an ME of exactly 0 is found from NEm, else from NEg.
struct DietEnergy {
    double me = 0, nem = 0, neg = 0;
};
DietEnergy CompleteDietEnergy(double me, double nem, double neg, double nemMultiplier);

// Fills the diet members of the daily inputs and the head count for days 0 to N of the pass (st.pass:
// mode, lastDay, startDate, relativeDmiOverride, headCount), sets st.pass.dietRowOnLastDay and, in the
// per-period projection, st.pass.fixedDmi.
// The diet rows ascend by their first day. The first row is in force from day 0; each following row
// comes into force on the first day on or after its own first day that is later than the first day of
// the row before it and later than the day that row came into force; the last stays to day N. The walk
// passes at most one row a day. Stepping onto a row without a first day fails, naming the diet. Fails with a run-time error naming the diet for a metric
// diet without ME, for a diet with no energy at all (ME, NEm and NEg none above 0) and for a
// diet whose ME cannot be found from its net energy (too large for the roots operation).
void FillDailyDiets(const db::Rows &diets, const RunOptions &options, const ModelSettingsArray &settings,
                    IndividualRunState &st);

} // namespace tarv
