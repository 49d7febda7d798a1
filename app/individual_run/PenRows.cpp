/*
 * Reads the rows of a whole pen in one query and sorts them into groups that the passes look up by
 * animal, or by animal and weighing date. Read fills one of the two maps, depending on whether a
 * date column is named, and each Of overload searches its own map, so the lookup must match the
 * way the rows were read. Rows keep the query's order within a group, which makes the ORDER BY
 * clauses part of the contract.
 */
#include "PenRows.h"

namespace tarv {

// The weighing's Metric is selected under two names, so that readers of either name find it.
const char *const PenPeriodsSql =
    "SELECT Period.PeriodRecord, Period.AnimalRecord, Period.PerDate, Period.PerBW, Period.IspBWShrunk, Period.Metric, "
    "Period.Metric AS \"Period.Metric\", Animal.OwnerRecord AS OwnerRecord, Animal.Sex AS Sex, "
    "Animal.Metric AS \"animal.metric\", Animal.iDate AS \"Animal.iDate\" "
    "FROM Period INNER JOIN Animal ON Animal.AnimalRecord = Period.AnimalRecord "
    "WHERE Animal.PenID = :PenID "
    "ORDER BY Period.AnimalRecord, Period.PerDate, Period.PeriodRecord";

// A diet applies while its first day plus its Days lies after the animal's first day: 10 days from
// 1 March reach 11 March, so an animal starting on 10 March gets the diet and one starting on 11
// March does not. Rows with a Null date or Days are kept, so a missing value reaches the caller
// instead of silently dropping the diet.
const char *const PenDietsSql =
    "SELECT Diet.DietRecord, Diet.Days, Animal.iDate AS \"Animal.iDate\", Diet.Ionophore, Diet.iDate AS \"Diet.iDate\", "
    "Diet.RDMI, Diet.BCS, Diet.Activity, Diet.HideCode, Diet.Metric AS \"Diet.Metric\", Diet.Me, Diet.NEm, "
    "Diet.NEg, Diet.DietCost, Diet.Animals, Animal.AnimalRecord, Animal.OwnerRecord, Animal.Sex, "
    "Animal.Metric AS \"animal.metric\" "
    "FROM (Animal INNER JOIN Pen ON Pen.PenID = Animal.PenID) "
    "INNER JOIN Diet ON Diet.PenRecord = Pen.PenRecord "
    "WHERE Animal.PenID = :PenID "
    "AND (Animal.iDate IS NULL OR Diet.iDate IS NULL OR Diet.Days IS NULL "
    "OR date(Diet.iDate, '+' || Diet.Days || ' days') > Animal.iDate) "
    "ORDER BY Animal.AnimalRecord, Diet.iDate, Diet.DietRecord";

// Each diet is repeated for every weighing on or after its first day. A Null Diet.iDate or PerDate
// fails the comparison, so such rows drop out here, unlike in the query above.
const char *const PenPeriodDietsSql =
    "SELECT Diet.DietRecord, Diet.Days, Animal.iDate AS \"Animal.iDate\", Diet.Ionophore, Diet.iDate AS \"Diet.iDate\", "
    "Diet.RDMI, Diet.BCS, Diet.Activity, Diet.HideCode, Diet.Metric AS \"Diet.Metric\", Diet.Me, Diet.NEm, "
    "Diet.NEg, Diet.DietCost, Diet.Animals, "
    "Period.PeriodRecord, Period.PerDate, Period.oDMI, Period.oADG, Period.PerBW, Period.IspBWShrunk, "
    "Period.Metric AS \"Period.Metric\", "
    "Animal.AnimalRecord, Animal.OwnerRecord, Animal.Sex, Animal.HCW, Animal.Metric AS \"animal.metric\" "
    "FROM ((Animal INNER JOIN Pen ON Pen.PenID = Animal.PenID) "
    "INNER JOIN Diet ON Diet.PenRecord = Pen.PenRecord) "
    "INNER JOIN Period ON Period.AnimalRecord = Animal.AnimalRecord "
    "WHERE Animal.PenID = :PenID AND Diet.iDate <= Period.PerDate "
    "AND (Animal.iDate IS NULL OR Diet.Days IS NULL "
    "OR date(Diet.iDate, '+' || Diet.Days || ' days') > Animal.iDate) "
    "ORDER BY Animal.AnimalRecord, Period.PerDate, Diet.iDate, Diet.DietRecord, Period.PeriodRecord";

namespace {

// A weighing date as a key: its text (dates are kept as text); Null has none.
QString DateKey(const QVariant &date) { return date.toString(); }

} // namespace

void PenRows::Forget()
{
    read_ = false;
    byAnimal_.clear();
    byWeighing_.clear();
    none_ = db::Rows{};
}

void PenRows::Read(db::Statement &statement, int penId, const char *dateColumn)
{
    // The old rows go first and read_ is set last, so a throw in between leaves the object empty
    // and unread.
    Forget();
    db::Error e;
    auto rows = statement.Select({{QStringLiteral("PenID"), penId}}, &e);
    if (!rows)
        throw e;
    // The empty group carries the columns too, so that a caller can still look up a column by name
    // when an animal has no rows.
    none_.columns = rows->columns;
    const int animal = rows->columns->IndexOf(QStringLiteral("AnimalRecord"));
    const int date = dateColumn ? rows->columns->IndexOf(QString::fromLatin1(dateColumn)) : -1;
    if (animal < 0 || (dateColumn && date < 0))
        throw db::Error{1, QStringLiteral("The rows of the pen have no animal or weighing date."), QString()};
    for (QVariantList &row : rows->rows) {
        const QVariant &record = row.at(animal);
        if (record.isNull())
            continue;
        const qlonglong key = record.toLongLong();
        if (dateColumn) {
            const QVariant &day = row.at(date);
            if (day.isNull())
                continue;
            // The key is complete before the row is moved away; record and day refer into that row
            // and must not be used after the move.
            db::Rows &group = byWeighing_[{key, DateKey(day)}];
            group.columns = rows->columns;
            group.rows.push_back(std::move(row));
        } else {
            db::Rows &group = byAnimal_[key];
            group.columns = rows->columns;
            group.rows.push_back(std::move(row));
        }
    }
    read_ = true;
}

// The reference points into this object, so the rows behind it last only until the next Read or
// Forget.
const db::Rows &PenRows::Of(qlonglong animalRecord) const
{
    const auto found = byAnimal_.find(animalRecord);
    return found == byAnimal_.end() ? none_ : found->second;
}

const db::Rows &PenRows::Of(qlonglong animalRecord, const QVariant &date) const
{
    if (date.isNull())
        return none_;
    // Dates match as text, so the caller's date must be written exactly as in the column that was
    // read.
    const auto found = byWeighing_.find({animalRecord, DateKey(date)});
    return found == byWeighing_.end() ? none_ : found->second;
}

} // namespace tarv
