/*
 * Allocates the feed of each pen in the database inside a single transaction and passes the
 * resulting log text to the caller's display. RunResultsStep turns the typed interest and the run
 * mode into a call of RunResultsPass, which opens its own connection, prepares fields and the
 * ResultTemp table, then calls PenFeedAllocation pen by pen. One ResultsPass object goes through
 * all those calls, and its log, unit and totals feed the closing summary. Any exception before the
 * commit ends rolls everything back and travels on to the caller, so the log is handed over only
 * after a successful commit.
 */
#include "UpdateDataResult.h"

#include "Database.h"
#include "PenFeedAllocation.h"
#include "RecordRoutines.h"
#include "RuntimeError.h"
#include "WaitCursor.h"
#include "common/TARVModule.h"

namespace tarv {
namespace {

const QString Crlf = QStringLiteral("\r\n");

// A database that another connection held longer than the wait is said in the program's words: the
// step is one transaction, so nothing of it was saved.
[[noreturn]] void RaiseDatabaseError(const db::Error &e)
{
    // The code and source of the error are kept in both cases; only the description changes for a
    // busy database.
    rt::Raise(e.code, (db::IsBusy(e) ? db::BusyMessage() : e.description).toStdString(), e.source.toStdString());
}

// The fields in which the run keeps its own economics. A database made before they existed gets them,
// empty; its records then take their stored economics as the run's at their first allocation.
void EnsureRunEconomicsFields(db::Connection &database)
{
    const char *const fields[][2] = {{"RunIntFeed", "DOUBLE"}, {"RunTotalCost", "DOUBLE"}, {"RunNetReturn", "DOUBLE"},
                                     {"RunBrkEven", "INTEGER"}};
    // Parallel to fields: entry i describes fields[i], so both lists must keep the same order and
    // length.
    const char *const descriptions[] = {
        "Computed: interest on feed as the run left it, before the feed allocation, $/head",
        "Computed: total cost as the run left it, before the feed allocation, $/head",
        "Computed: net return as the run left it, before the feed allocation, $/head",
        "Computed: breakeven day as the run left it, before the feed allocation"};
    for (const char *tableName : {"Period", "Projection"}) {
        const QString table = QString::fromLatin1(tableName);
        db::Error e;
        const auto columns = database.Select(QStringLiteral("SELECT name FROM pragma_table_info(:t)"),
                                             {{QStringLiteral("t"), table}}, &e);
        if (!columns)
            RaiseDatabaseError(e);
        for (size_t i = 0; i < std::size(fields); ++i) {
            const QString name = QString::fromLatin1(fields[i][0]);
            bool present = false;
            // SQLite compares column names without regard to case, so a column differing only in
            // case would make ADD COLUMN fail as a duplicate.
            for (size_t r = 0; r < columns->Count() && !present; ++r)
                present = columns->At(r).Value(0).toString().compare(name, Qt::CaseInsensitive) == 0;
            if (present)
                continue;
            // RunBrkEven gets CHECK (typeof(RunBrkEven) IN ('integer', 'null')), while the DOUBLE
            // fields refuse only text and blobs. Both forms accept NULL, which is what existing
            // records hold after the column is added.
            const QString kinds = QString::fromLatin1(fields[i][1]) == QLatin1String("INTEGER")
                                      ? QStringLiteral(") IN ('integer', 'null')")
                                      : QStringLiteral(") NOT IN ('text', 'blob')");
            if (!database.Execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + name +
                                      QLatin1Char(' ') + QString::fromLatin1(fields[i][1]) + QStringLiteral(" CHECK (typeof(") +
                                      name + kinds + QLatin1Char(')'),
                                  {}, &e))
                RaiseDatabaseError(e);
            // Only the Period fields are described. OR IGNORE keeps a description that is already
            // there under the same unique key instead of failing the step.
            if (table == QLatin1String("Period") &&
                !database.Execute(QStringLiteral("INSERT OR IGNORE INTO FieldDescription (TableName, FieldName, Description) "
                                                 "VALUES ('Period', :f, :d)"),
                                  {{QStringLiteral("f"), name}, {QStringLiteral("d"), QString::fromLatin1(descriptions[i])}}, &e))
                RaiseDatabaseError(e);
        }
    }
}

// One pass of the step in one transaction on its own connection, closed on return. True when the
// database holds pens; their log text in log.
bool RunResultsPass(const ResultsStepInputs &in, const ResultsStepDisplay &display, double r, ResultsMode mode,
                    QString &log)
{
    bool anyPen = false;
    db::Error error;
    const auto database = db::Connection::Open(in.databasePath, &error);
    if (!database)
        RaiseDatabaseError(error);
    if (!database->Begin(&error))
        RaiseDatabaseError(error);

    ResultsPass pass(*database, mode, in.options.adjustEconomicsAfterAllocation, in.options.feedFedPerPen, r,
                     in.poundsToKilograms);
    try {
        // This runs inside the transaction on purpose: SQLite rolls back ALTER TABLE too, so a
        // failed pass also takes the new columns away.
        EnsureRunEconomicsFields(*database);
        DropTableWhenPresent(*database, QStringLiteral("ResultTemp"));
        CheckANDExecuteDB(*database, mode == ResultsMode::GainProjection ? QStringLiteral("CreateProjectionResultTemp")
                                                                         : QStringLiteral("CreatePerformanceResultTemp"));
        const auto pens = database->SelectStored(QStringLiteral("SelectPen"), {}, &error);
        if (!pens)
            RaiseDatabaseError(error);
        // Without pens the loop and the log are skipped, but the commit still happens, so the
        // added fields and the rebuilt ResultTemp stay.
        anyPen = !pens->Empty();
        if (anyPen) {
            if (display.showStatus)
                display.showStatus(QStringLiteral("Formatting..."));
            pass.log = Crlf + QStringLiteral("Amount of feed <P>rojected and <R>equired ...") + Crlf;
            const size_t count = pens->Count();
            for (size_t k = 0; k < count; ++k) {
                const qlonglong penId = pens->At(k).Value(QStringLiteral("PenID")).toLongLong();
                // Reported before the pen is allocated: with four pens the bar shows 0.25, 0.5,
                // 0.75 and 1, reaching 1 while the last pen is still being worked on.
                if (display.setProgress)
                    display.setProgress(double(float(k + 1) / float(count)));
                PenFeedAllocation(pass, penId);
            }
            // The totals are kept in kg, and the unit left by the pen loop decides how the summary
            // shows them. With a factor of 0.4536, 453.6 kg is shown as 1000 when the unit is "
            // Lb".
            const double factor = pass.lbToKg;
            const bool metric = pass.lastUnit != QLatin1String(" Lb");
            auto shown = [&](double kg) { return metric ? kg : rt::Div(kg, factor); };
            pass.log += SummaryLogBlock(pass.lastUnit, shown(pass.totalFedKg), shown(pass.totalPredictedKg));
        }
        // A failed commit raises inside the try block, so it takes the same rollback path as a
        // failed pen.
        if (!database->Commit(&error))
            RaiseDatabaseError(error);
    } catch (...) {
        database->Rollback();
        throw;
    }
    log = pass.log;
    return anyPen;
}

} // namespace

bool RunResultsStep(const ResultsStepInputs &inputs, const ResultsStepDisplay &display)
{
    WaitCursor wait;
    const double r = TextToDouble(inputs.feedInterestPercent);
    // Every run mode other than GainProjection is handled as FeedRequirement.
    const ResultsMode mode =
        inputs.options.mode == RunMode::GainProjection ? ResultsMode::GainProjection : ResultsMode::FeedRequirement;

    QString log;
    if (!RunResultsPass(inputs, display, r, mode, log))
        return false;
    if (display.appendLog)
        display.appendLog(log);
    // The log has been appended by now, so the window opens with the new text in it. Each callback
    // is tested before its call because calling an empty std::function throws.
    if (display.showBackgroundCalculation && display.showBackgroundCalculation() && display.showLog)
        display.showLog();
    return true;
}

} // namespace tarv
