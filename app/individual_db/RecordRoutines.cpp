/*
 * Reads fields, stored queries and pen totals from the database, putting defaults in place of what
 * is absent. Errors take two routes: running an action query raises the engine's error, while the
 * pen totals come back as false with a reason, so one unreadable pen need not stop a pass. Both
 * forms of the totals routine differ only in how they run the query, and share one reader for its
 * rows. The weight conversion stands apart and touches no database.
 */
#include "RecordRoutines.h"

#include "RuntimeError.h"

namespace tarv {

namespace {

[[noreturn]] void RaiseDatabaseError(const db::Error &e)
{
    rt::Raise(e.code, e.description.toStdString(), e.source.toStdString());
}

} // namespace

bool CheckANDExecuteDB(db::Connection &database, const QString &queryName)
{
    // An error code of 0 after a failed lookup means the query is simply not there, which is no
    // failure; another code is raised.
    db::Error error;
    const auto query = database.FindStored(queryName, &error);
    if (!query) {
        if (error.code != 0)
            RaiseDatabaseError(error);
        return false;
    }
    if (!database.ExecuteStored(*query, {}, &error))
        RaiseDatabaseError(error);
    return true;
}

QVariant CheckOn(const db::Record &record, const QString &fieldName, const QVariant &defaultValue)
{
    const int i = record.columns ? record.columns->IndexOf(fieldName) : -1;
    if (i < 0)
        return defaultValue;
    // The caller's default serves only a missing field. A field that exists but is Null gets the
    // blank of its declared type, so a default of 5 still yields 0 for a Null number.
    const QVariant value = record.values.value(i);
    if (value.isValid() && !value.isNull())
        return value;
    switch (db::KindOfDeclaredType(record.columns->declaredTypes.value(i))) {
    case db::FieldKind::YesNo:
        return QVariant(false);
    case db::FieldKind::Text:
    case db::FieldKind::Date:
        return QVariant(QString());
    case db::FieldKind::Number:
    case db::FieldKind::Unknown:
        break;
    }
    return QVariant(0);
}

QVariant IsItNull(const QVariant &value, const QVariant &defaultValue)
{
    return (!value.isValid() || value.isNull()) ? defaultValue : value;
}

double ConvertToShrunkBW(double bodyWeight, double hotCarcassWeight, bool isShrunk, bool isEmpty,
                         const std::array<double, 19> &settings)
{
    const double fullToShrunk = settings[13];
    const double shrunkToEmpty = settings[14];
    // The empty flag is tested first and wins when both flags are set. A weight of 0 or less falls
    // through to the carcass: 300 kg gives 1.36 x 300 + 30.26 = 438.26, divided by the
    // shrunk-to-empty factor.
    if (bodyWeight > 0) {
        if (isEmpty)
            return rt::Div(bodyWeight, shrunkToEmpty);
        if (isShrunk)
            return bodyWeight;
        return bodyWeight * fullToShrunk;
    }
    if (hotCarcassWeight > 0)
        return rt::Div(1.36 * hotCarcassWeight + 30.26, shrunkToEmpty);
    return 0;
}

namespace {

// The totals from the rows of DietFedCostSummary (none and error when it could not be run).
bool TotalsOf(const std::optional<db::Rows> &rows, const db::Error &error, double &totalFeedFed,
              double &totalFeedFedCost, QString *failure)
{
    auto fail = [&](const QString &why) {
        if (failure)
            *failure = why;
        return false;
    };
    if (!rows)
        return fail(error.description);
    // No row counts as success with both totals untouched, so the caller must set them beforehand.
    if (rows->Empty())
        return true;
    const db::Record r = rows->At(0);
    bool ok = true;
    QString why;
    // Each column is handled on its own: if the first is unreadable, the second is still written,
    // yet the result is false. With two problems, the reason reported is the later one.
    for (auto [name, out] : {std::pair{QStringLiteral("TotalFeedFed"), &totalFeedFed},
                             std::pair{QStringLiteral("TotalFeedFedCost"), &totalFeedFedCost}}) {
        if (!r.Has(name)) {
            ok = false;
            why = QStringLiteral("The query DietFedCostSummary has no column ") + name + QLatin1Char('.');
            continue;
        }
        bool converted = false;
        // Null becomes 0 and converts, so it overwrites the total; text that is no number leaves
        // it alone.
        const double value = IsItNull(r.Value(name), 0).toDouble(&converted);
        if (converted) {
            *out = value;
        } else {
            ok = false;
            why = QStringLiteral("The column ") + name + QStringLiteral(" of DietFedCostSummary is not a number.");
        }
    }
    return ok ? true : fail(why);
}

} // namespace

bool GetTotalDMIInThisPen(int penId, db::Connection &database, double &totalFeedFed, double &totalFeedFedCost,
                          QString *failure)
{
    db::Error error;
    const auto rows = database.SelectStored(QStringLiteral("DietFedCostSummary"),
                                            {{QStringLiteral("PenRecordID"), penId}}, &error);
    return TotalsOf(rows, error, totalFeedFed, totalFeedFedCost, failure);
}

bool GetTotalDMIInThisPen(int penId, db::Connection &database, std::unique_ptr<db::Statement> &summary,
                          double &totalFeedFed, double &totalFeedFedCost, QString *failure)
{
    db::Error error;
    if (!summary)
        summary = database.PrepareStored(QStringLiteral("DietFedCostSummary"), &error);
    // Stays empty when preparing failed, so the error from that step is the one reported.
    std::optional<db::Rows> rows;
    if (summary)
        rows = summary->Select({{QStringLiteral("PenRecordID"), penId}}, &error);
    return TotalsOf(rows, error, totalFeedFed, totalFeedFedCost, failure);
}

} // namespace tarv
