/*
 * Divides the feed a pen was really given among the result records of its animals, in proportion
 * to the intake and feed cost predicted for each. For one pen it reads the rows (Projection or
 * Period records, by the mode of the pass), sums the predictions in kg, reads the fed total, then
 * computes and writes each share, with the economics recalculated on request. The ResultsPass
 * carries what outlives a pen: prepared statements, the log text and the running totals. Failures
 * of the database are raised as rt::RuntimeError; a fed total that cannot be read is only logged.
 */
#include "PenFeedAllocation.h"

#include "RecordRoutines.h"
#include "RuntimeError.h"
#include "UiServices.h"
#include "VbText.h"
#include "common/TARVModule.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>
#include <vector>

namespace tarv {
namespace {

const QString Crlf = QStringLiteral("\r\n");
constexpr int TypeMismatch = 13;

QString Str(double value) { return QString::fromStdString(rt::Str(value)); }

[[noreturn]] void RaiseDatabaseError(const db::Error &e)
{
    // Keeps the database's own code, text and source, so that a handler further up sees the
    // original error.
    rt::Raise(e.code, e.description.toStdString(), e.source.toStdString());
}

// A value as a number; nothing for Null.
FieldValue NumberIn(const QVariant &v, const char *field)
{
    // Null and a missing value stay distinct from 0: callers use the difference to tell an animal
    // without a prediction from one predicted to eat nothing.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is not a number raises an error naming the field, as a silent 0 would distort the
    // shares of the whole pen.
    if (!ok)
        rt::Raise(TypeMismatch, std::string("Type mismatch: the field ") + field + " is not a number", "UpdateDataResult");
    return d;
}

FieldValue NumberOf(const db::Record &r, const char *field) { return NumberIn(r.Value(QString::fromLatin1(field)), field); }

// Null counts as false, so a record without a unit flag is taken to be in pounds.
bool FlagOf(const QVariant &v) { return v.isValid() && !v.isNull() && v.toDouble() != 0; }
bool FlagOf(const db::Record &r, const QString &field) { return FlagOf(r.Value(field)); }

// The economics fields read from a result record, in the order the reading selects them.
const char *const EconomicsFields[] = {"DOF", "IntFeed", "TotalCost", "NetReturn", "StartBW", "EndBW", "PurchaseCost",
                                       "grosssale", "FeedCostperGain", "TotalCostperGain", "BrkEven", "SaleBrkEven",
                                       "PurchaseBrkEven", "RunIntFeed", "RunTotalCost", "RunNetReturn", "RunBrkEven"};

QString EconomicsColumns(const QString &table)
{
    QStringList columns;
    // The table name in front keeps a field unambiguous in the joins with Animal.
    for (const char *f : EconomicsFields)
        columns << table + QLatin1Char('.') + QString::fromLatin1(f);
    return columns.join(QStringLiteral(", "));
}

// The positions of the economics fields in a result, found once for all its rows.
struct EconomicsPositions {
    int at[std::size(EconomicsFields)];
    explicit EconomicsPositions(const db::Columns &columns)
    {
        for (size_t i = 0; i < std::size(EconomicsFields); ++i)
            at[i] = columns.IndexOf(QString::fromLatin1(EconomicsFields[i]));
    }
};

RecordEconomics EconomicsOf(const db::Record &r, const EconomicsPositions &p)
{
    RecordEconomics e;
    // Must list the members in the order of EconomicsFields, since the two are paired by index.
    // The assertion below compares the lengths alone; two entries swapped in one list would
    // compile and put values into the wrong members.
    FieldValue *fields[] = {&e.DOF,     &e.IntFeed,         &e.TotalCost,        &e.NetReturn,  &e.StartBW,
                            &e.EndBW,   &e.PurchaseCost,    &e.grosssale,        &e.FeedCostperGain,
                            &e.TotalCostperGain, &e.BrkEven, &e.SaleBrkEven,     &e.PurchaseBrkEven,
                            &e.RunIntFeed, &e.RunTotalCost, &e.RunNetReturn,     &e.RunBrkEven};
    static_assert(std::size(fields) == std::size(EconomicsFields));
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = NumberIn(r.Value(p.at[i]), EconomicsFields[i]);
    return e;
}

// One result record of the pen.
struct PenRow {
    // The ProjectionRecord or the PeriodRecord, depending on the mode; WriteRecord finds the
    // record again by it.
    qlonglong key = 0;
    QString animalRecord;   // as the log and the message show them
    QString animalId;
    bool labelMetric = false;   // the flag the pen's unit label is read from
    bool predicted = true;      // pTotalDMI not Null
    bool repeated = false;      // the same record came earlier among the pen's rows
    bool exists = true;         // the record is there to be written
    AllocationInput input;
    RecordEconomics economics;
};

std::optional<db::Rows> SelectOrRaise(db::Connection &c, const QString &sql, const db::Params &params)
{
    // A failed reading raises, so the optional that is returned holds a value and callers may
    // dereference it without a test.
    db::Error e;
    auto rows = c.Select(sql, params, &e);
    if (!rows)
        RaiseDatabaseError(e);
    return rows;
}

// The rows of the pen (the parameter :pen) through the pass's statement of the query, prepared on first use.
std::optional<db::Rows> SelectOrRaise(ResultsPass &pass, std::unique_ptr<db::Statement> &statement, const QString &sql,
                                      qlonglong penId)
{
    db::Error e;
    // The slot is filled for the first pen and used again for the following ones. Once it is
    // filled the sql argument is ignored, so a slot must not be shared between two different
    // queries.
    if (!statement) {
        statement = pass.database.Prepare(sql, &e);
        if (!statement)
            RaiseDatabaseError(e);
    }
    auto rows = statement->Select({{QStringLiteral("pen"), penId}}, &e);
    if (!rows)
        RaiseDatabaseError(e);
    return rows;
}

void RequireColumns(const db::Rows &rows, const QString &query, std::initializer_list<const char *> names)
{
    // PeriodRows reads a stored query, whose columns are not fixed by a statement in this code.
    // Checking them first gives an error that names the query and the column.
    for (const char *name : names)
        if (rows.columns->IndexOf(QString::fromLatin1(name)) < 0)
            rt::Raise(3265, "The query " + query.toStdString() + " has no column " + name, "UpdateDataResult");
}

std::vector<PenRow> ProjectionRows(ResultsPass &pass, qlonglong penId)
{
    // The first four columns are read by position below, so their order must not change; the
    // others are found by name. The sort order matters too, since the first row decides the unit
    // shown for the pen. Animals whose pen has no Pen record are left out by the EXISTS test.
    const QString sql =
        QStringLiteral("SELECT Projection.ProjectionRecord AS RecordKey, Projection.Metric AS Metric, "
                       "Projection.pTotalDMI, Projection.pFeedCost, ") +
        EconomicsColumns(QStringLiteral("Projection")) +
        QStringLiteral(", Animal.AnimalRecord AS AnimalRecord, Animal.AnimalID AS AnimalID "
                       "FROM Projection INNER JOIN Animal ON Animal.AnimalRecord = Projection.AnimalRecord "
                       "WHERE Animal.PenID = :pen AND EXISTS (SELECT 1 FROM Pen WHERE Pen.PenID = Animal.PenID) "
                       "ORDER BY Animal.AnimalRecord, Projection.ProjectionRecord");
    const auto rows = SelectOrRaise(pass, pass.projectionRows, sql, penId);
    const EconomicsPositions positions(*rows->columns);
    const int animalRecord = rows->columns->IndexOf(QStringLiteral("AnimalRecord"));
    const int animalId = rows->columns->IndexOf(QStringLiteral("AnimalID"));
    std::vector<PenRow> out;
    out.reserve(rows->Count());
    for (size_t i = 0; i < rows->Count(); ++i) {
        const db::Record r = rows->At(i);
        PenRow row;
        row.key = r.Value(0).toLongLong();
        row.animalRecord = Str(r.Value(animalRecord).toDouble());
        row.animalId = r.Value(animalId).toString();
        row.labelMetric = FlagOf(r.Value(1));
        // Here the record's own flag serves for both the label and the arithmetic; in PeriodRows
        // the two come from different tables and may differ.
        row.input.metric = row.labelMetric;
        // An intake of Null becomes 0 in the input, but the row is marked as not predicted, which
        // keeps it out of the sums and out of the writing.
        const FieldValue intake = NumberIn(r.Value(2), "pTotalDMI");
        row.predicted = intake.has_value();
        row.input.pTotalDMI = intake.value_or(0);
        row.input.pFeedCost = NumberIn(r.Value(3), "pFeedCost");
        row.economics = EconomicsOf(r, positions);
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<PenRow> PeriodRows(ResultsPass &pass, qlonglong penId)
{
    const QString query = QStringLiteral("SelectDistinctPenAnimalPeriodDiet");
    db::Error e;
    // Two readings are combined. This stored query decides which rows the pen has and in which
    // order; the second reading supplies the unit and the economics of each Period record, matched
    // by its key.
    const auto rows = pass.database.SelectStored(query, {{QStringLiteral("PenRecordID"), penId}}, &e);
    if (!rows)
        RaiseDatabaseError(e);
    std::vector<PenRow> out;
    if (rows->Empty())
        return out;
    RequireColumns(*rows, query, {"PeriodRecord", "pTotalDMI", "pFeedCost"});

    // The Period records of the pen's animals: their own unit and their economics.
    const QString sql = QStringLiteral("SELECT Period.PeriodRecord AS RecordKey, Period.Metric AS Metric, Period.pFeedCost, ") +
                        EconomicsColumns(QStringLiteral("Period")) +
                        QStringLiteral(" FROM Period INNER JOIN Animal ON Animal.AnimalRecord = Period.AnimalRecord "
                                       "WHERE Animal.PenID = :pen");
    const auto records = SelectOrRaise(pass, pass.periodRecords, sql, penId);
    const EconomicsPositions positions(*records->columns);
    // Maps a Period key to its row number in the second reading, so that each row of the first
    // finds its record without a search through all of them.
    QHash<qlonglong, size_t> byKey;
    byKey.reserve(qsizetype(records->Count()));
    for (size_t i = 0; i < records->Count(); ++i)
        byKey.insert(records->At(i).Value(0).toLongLong(), i);

    QSet<qlonglong> seen;
    out.reserve(rows->Count());
    for (size_t i = 0; i < rows->Count(); ++i) {
        const db::Record r = rows->At(i);
        PenRow row;
        row.key = r.Value(QStringLiteral("PeriodRecord")).toLongLong();
        row.animalRecord = Str(r.Value(QStringLiteral("Animal.AnimalRecord")).toDouble());
        row.animalId = r.Value(QStringLiteral("Animal.AnimalID")).toString();
        row.labelMetric = FlagOf(r, QStringLiteral("animal.metric"));
        const FieldValue intake = NumberOf(r, "pTotalDMI");
        row.predicted = intake.has_value();
        row.input.pTotalDMI = intake.value_or(0);
        row.input.pFeedCost = NumberOf(r, "pFeedCost");
        // The first row of a record counts and later ones are marked: keys 7, 9, 7 give false,
        // false, true. Without the mark the intake of record 7 would enter the pen's sum twice.
        row.repeated = seen.contains(row.key);
        seen.insert(row.key);
        // A key without a match has no record of its own to take a unit from, so the animal's flag
        // is used. Its economics stay empty, and PenFeedAllocation does not write it.
        const auto found = byKey.constFind(row.key);
        row.exists = found != byKey.constEnd();
        if (row.exists) {
            const db::Record record = records->At(*found);
            // The unit comes from the Period record, not from the animal, because pTotalDMI is
            // converted by this flag and cTotalDMI is written back in the same unit.
            row.input.metric = FlagOf(record.Value(1));
            row.economics = EconomicsOf(record, positions);
        } else {
            row.input.metric = row.labelMetric;
        }
        out.push_back(std::move(row));
    }
    return out;
}

db::Statement &UpdateStatement(ResultsPass &pass, bool economics)
{
    // Two statements are kept, one with the economics and one without. Table and key are fixed
    // when a slot is first filled, so the mode of a pass must not change afterwards.
    auto &slot = economics ? pass.economicsUpdate : pass.allocationUpdate;
    if (!slot) {
        const bool projection = pass.mode == ResultsMode::GainProjection;
        const QString table = projection ? QStringLiteral("Projection") : QStringLiteral("Period");
        const QString key = projection ? QStringLiteral("ProjectionRecord") : QStringLiteral("PeriodRecord");
        // Bound by position: the key first, the allocation, then the economics.
        QString sql = QStringLiteral("UPDATE ") + table +
                      QStringLiteral(" SET pPercentDMI = ?2, cTotalDMI = ?3, pPercentFeedCost = ?4, cFeedCost = ?5");
        if (economics)
            sql += QStringLiteral(", IntFeed = ?6, TotalCost = ?7, NetReturn = ?8, FeedCostperGain = ?9, "
                                  "TotalCostperGain = ?10, BrkEven = ?11, SaleBrkEven = ?12, PurchaseBrkEven = ?13, "
                                  "RunIntFeed = ?14, RunTotalCost = ?15, RunNetReturn = ?16, RunBrkEven = ?17");
        sql += QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?1");
        db::Error e;
        slot = pass.database.Prepare(sql, &e);
        if (!slot)
            RaiseDatabaseError(e);
    }
    return *slot;
}

// Writes the record; the number of records written (0 when it is not there).
int WriteRecord(ResultsPass &pass, qlonglong key, const AllocatedShare &share, const RecordEconomics *economics)
{
    // The parameter numbers below belong to the SQL text in UpdateStatement; a change to either
    // needs the same change in the other.
    db::Statement &statement = UpdateStatement(pass, economics != nullptr);
    statement.BindWhole(1, key);
    statement.BindNumber(2, share.pPercentDMI);
    statement.BindNumber(3, share.cTotalDMI);
    statement.BindNumber(4, share.pPercentFeedCost);
    statement.BindNumber(5, share.cFeedCost);
    if (economics) {
        const RecordEconomics &e = *economics;
        // In the order of the SET list: the first value goes to ?6 and the twelfth to ?17. Days on
        // feed, body weights, purchase cost and gross sale are read for the calculation but not
        // written back.
        const FieldValue *values[] = {&e.IntFeed,         &e.TotalCost,       &e.NetReturn,  &e.FeedCostperGain,
                                      &e.TotalCostperGain, &e.BrkEven,        &e.SaleBrkEven, &e.PurchaseBrkEven,
                                      &e.RunIntFeed,      &e.RunTotalCost,    &e.RunNetReturn, &e.RunBrkEven};
        for (int i = 0; i < int(std::size(values)); ++i) {
            const FieldValue &v = *values[i];
            // Recognised by address, not by value: the two break-even fields are stored as whole
            // numbers. A half is rounded away from zero, so 120.5 is stored as 121.
            const bool whole = values[i] == &e.BrkEven || values[i] == &e.RunBrkEven;
            // An empty result is written as Null and replaces whatever the record held before.
            if (!v)
                statement.BindNull(6 + i);
            else if (whole)
                statement.BindWhole(6 + i, qlonglong(std::llround(*v)));
            else
                statement.BindNumber(6 + i, *v);
        }
    }
    db::Error error;
    if (!statement.ExecuteBound(&error))
        RaiseDatabaseError(error);
    return pass.database.Changes();
}

QString RecordName(const PenRow &row)
{
    return QStringLiteral("Animal Record#") + row.animalRecord + QStringLiteral(" (ID# ") + row.animalId + QLatin1Char(')');
}

QString FedAndPredictedLines(const QString &unit, double fed, double predicted)
{
    QString text = QStringLiteral("    Total <F>ed   : ") + FormatPicture(fed, "0.000") + unit + Crlf +
                   QStringLiteral("    Total <P>red. : ") + FormatPicture(predicted, "0.000") + unit + Crlf;
    // The ratio needs a fed total above 0. Fed 1000 and predicted 1050 give a ratio of 1.05 and a
    // bias of 5 %. These two lines also bring the blank line that ends the block; without them the
    // block ends right after the predicted total, which PenFeedAllocation allows for when it adds
    // notes.
    if (fed > 0)
        text += QStringLiteral("    Ratio P/F     : ") + FormatPicture(predicted / fed, "0.00") + Crlf +
                QStringLiteral("    Bias,%        : ") + FormatPicture((predicted / fed - 1) * 100, "0.00") + Crlf + Crlf;
    return text;
}

} // namespace

AllocatedShare ShareOfPen(const AllocationInput &record, double predictedKg, double predictedCost, double fedKg,
                          double fedCost, double lbToKg)
{
    AllocatedShare out;
    // The share is formed in kg, so that records in different units can stand in the same pen.
    // With 500 kg of the pen's 2000 kg predicted and 2200 kg fed, the record gets 0.25 and 550 kg.
    const double intakeKg = record.metric ? record.pTotalDMI : record.pTotalDMI * lbToKg;
    // A pen with no predicted intake gives a share of 0 instead of a division by 0; the cost share
    // below does the same, also for a record without a predicted cost.
    const double s = predictedKg > 0 ? intakeKg / predictedKg : 0;
    const double t = predictedCost > 0 && record.pFeedCost ? *record.pFeedCost / predictedCost : 0;
    // Uses the share before rounding: a third of 10000 kg is stored as 3333.33, where the rounded
    // 0.33333 would give 3333.3.
    const double allocatedKg = s * fedKg;
    out.pPercentDMI = rt::Round(s, 5);
    // Goes back to the record's own unit before it is rounded, so the two decimals apply to the
    // figure that is stored.
    out.cTotalDMI = rt::Round(record.metric ? allocatedKg : rt::Div(allocatedKg, lbToKg), 2);
    out.pPercentFeedCost = rt::Round(t, 5);
    out.cFeedCost = rt::Round(t * fedCost, 2);
    return out;
}

// The leading blank separates the unit from the number it is appended to.
QString UnitLabel(bool metric) { return metric ? QStringLiteral(" kg") : QStringLiteral(" Lb"); }

QString PenLogBlock(bool gainProjection, qlonglong penId, const QString &unit, double fed, double predicted)
{
    // The mark in front tells pens of a gain projection (<P>) from those of the other mode (<R>).
    return (gainProjection ? QStringLiteral("<P> Pen #         : ") : QStringLiteral("<R> Pen #         : ")) +
           Str(double(penId)) + Crlf + FedAndPredictedLines(unit, fed, predicted);
}

QString SummaryLogBlock(const QString &unit, double fed, double predicted)
{
    // Prints both numbers as they are given, so the caller must already have converted them to the
    // unit it names.
    return QStringLiteral("Overal DMI Summary: ") + Crlf + FedAndPredictedLines(unit, fed, predicted);
}

ResultsPass::ResultsPass(db::Connection &database, ResultsMode mode, bool adjustEconomics, bool feedFedPerPen,
                         double r, double lbToKg)
    : database(database), mode(mode), adjustEconomics(adjustEconomics), feedFedPerPen(feedFedPerPen), r(r), lbToKg(lbToKg)
{
}

ResultsPass::~ResultsPass() = default;

void DropTableWhenPresent(db::Connection &database, const QString &table)
{
    // Table names are the same in any letter case.
    const auto rows = SelectOrRaise(database,
                                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :name COLLATE NOCASE"),
                                    {{QStringLiteral("name"), table}});
    // A table that is not there is no error, so the call can be repeated.
    if (rows->Empty())
        return;
    db::Error e;
    // Takes the name as the database spells it and doubles any quote inside, which is how SQL
    // writes a quote within a quoted name.
    QString quoted = rows->At(0).Value(0).toString();
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (!database.Execute(QStringLiteral("DROP TABLE \"") + quoted + QLatin1Char('"'), {}, &e))
        RaiseDatabaseError(e);
}

void PenFeedAllocation(ResultsPass &pass, qlonglong penId)
{
    const bool projection = pass.mode == ResultsMode::GainProjection;
    // Applies to the mode other than the projection, and only when fed amounts are kept per pen.
    // It comes before the rows and the fed total are read; the three queries run in this order,
    // and the TEMP table is dropped after them.
    if (!projection && pass.feedFedPerPen) {
        for (const char *query : {"UpdateFeedFedAndCost", "UpdateFeedFedCost", "UpdateFeedFed"})
            CheckANDExecuteDB(pass.database, QString::fromLatin1(query));
        DropTableWhenPresent(pass.database, QStringLiteral("TEMP"));
    }
    const std::vector<PenRow> rows = projection ? ProjectionRows(pass, penId) : PeriodRows(pass, penId);
    // A pen without rows leaves no trace: no log entry, no change to the totals, and the unit of
    // the previous pen stays.
    if (rows.empty())
        return;
    // The first row sets the unit shown for the whole pen, even when other records use another. It
    // affects the log alone, because the sums below are kept in kg.
    const QString unit = UnitLabel(rows.front().labelMetric);

    // Sums of the records that count: each record once, in kg.
    double predictedKg = 0, predictedCost = 0;
    for (const PenRow &row : rows) {
        // Has to leave out the same rows that are not written later for lack of a prediction or as
        // repeats; otherwise the shares would be measured against a total that includes them.
        if (!row.predicted || row.repeated)
            continue;
        predictedKg += row.input.metric ? row.input.pTotalDMI : row.input.pTotalDMI * pass.lbToKg;
        predictedCost += row.input.pFeedCost.value_or(0);
    }
    const bool labelMetric = rows.front().labelMetric;
    auto inLabelUnit = [&](double kg) { return labelMetric ? kg : rt::Div(kg, pass.lbToKg); };

    // The pen's fed total; no row: nothing recorded as fed.
    constexpr double NotRead = std::numeric_limits<double>::quiet_NaN();
    // The start value shows whether the call has stored anything: still not a number after a
    // successful reading means that no feed was recorded, which a plain 0 could not express.
    double fedKg = NotRead, fedCost = NotRead;
    QString failure;
    const bool read = GetTotalDMIInThisPen(int(penId), pass.database, pass.fedSummary, fedKg, fedCost, &failure);
    const QString penLine = (projection ? QStringLiteral("<P> Pen #         : ") : QStringLiteral("<R> Pen #         : ")) +
                            Str(double(penId)) + Crlf;
    // Set before the test for failure, so that a pen whose fed total cannot be read still passes
    // on its unit.
    pass.lastUnit = unit;
    // Nothing is written for this pen and the running totals stay as they are, so the pen is
    // missing from both the fed and the predicted side of the summary. The log still shows its
    // predicted total.
    if (!read) {
        pass.log += penLine + QStringLiteral("    Total <F>ed   : could not be read, the pen keeps its previous allocation (") +
                    failure + QStringLiteral(")") + Crlf + QStringLiteral("    Total <P>red. : ") +
                    FormatPicture(inLabelUnit(predictedKg), "0.000") + unit + Crlf + Crlf;
        return;
    }
    const bool fedRecorded = !std::isnan(fedKg);
    // No recorded feed continues as 0: the records keep their predicted percentages and get an
    // allocation of 0. The flag is handed on so that the economics can treat this case separately.
    if (!fedRecorded)
        fedKg = fedCost = 0;

    QString notes;
    bool messageShown = false;
    for (const PenRow &row : rows) {
        if (!row.predicted)
            continue;
        if (row.repeated || !row.exists) {
            // One message for the pen is enough, however many rows are affected; it names the
            // animal of the first such row. Each of these rows is skipped.
            if (!messageShown) {
                Ui().Message(QStringLiteral("Two or more overlaping periods were found for Animal Record#") + row.animalRecord +
                                 QStringLiteral(" (ID#  ") + row.animalId + QLatin1Char(')'),
                             MsgButtons::OKCancel, MsgIcon::None);
                messageShown = true;
            }
            continue;
        }
        const AllocatedShare share = ShareOfPen(row.input, predictedKg, predictedCost, fedKg, fedCost, pass.lbToKg);
        if (!pass.adjustEconomics) {
            // Without economics the shorter statement is used, and the cost and return fields of
            // the record stay untouched.
            WriteRecord(pass, row.key, share, nullptr);
            continue;
        }
        // Works on a copy of the values read, completed with the two feed costs, which are not
        // among the EconomicsFields.
        RecordEconomics economics = row.economics;
        economics.cFeedCost = share.cFeedCost;
        economics.pFeedCost = row.input.pFeedCost;
        EconomicsOutcome outcome;
        try {
            outcome = AllocationEconomicsUpdate(economics, pass.r,
                                                projection ? ResultRecordKind::Projection : ResultRecordKind::Period,
                                                fedRecorded);
        } catch (const rt::RuntimeError &e) {
            // Raised again with the same number and source, the record's name being added so that
            // the user can find it. Records written earlier in the loop are not undone here.
            throw rt::RuntimeError(e.number(), e.description() + " (" + RecordName(row).toStdString() + ")", e.source());
        }
        if (outcome.breakEvenPricesLeftEmpty)
            notes += QStringLiteral("    ") + RecordName(row) +
                     QStringLiteral(": start or end body weight 0, breakeven prices left empty") + Crlf;
        WriteRecord(pass, row.key, share, &economics);
    }

    QString block = PenLogBlock(projection, penId, unit, inLabelUnit(fedKg), inLabelUnit(predictedKg));
    if (!notes.isEmpty()) {
        // A block with a ratio ends in a blank line, and the notes go in front of it, so that the
        // blank line still separates this pen from the next. With nothing fed there is no blank
        // line and the notes are appended.
        if (block.endsWith(Crlf + Crlf))
            block.insert(block.size() - Crlf.size(), notes);
        else
            block += notes;
    }
    pass.log += block;
    // Added last, and in kg whatever the pen's unit, so pens with different labels can be summed.
    // An error raised in the loop leaves the log and the totals without this pen.
    pass.totalFedKg += fedKg;
    pass.totalPredictedKg += predictedKg;
}

} // namespace tarv
