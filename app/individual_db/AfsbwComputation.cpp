/*
 * Recomputes weights in the Animal table by running stored queries and SQL statements in a fixed
 * order. The overload that takes a path checks the method and the file, opens the connection,
 * begins the transaction and hands over to the overload that takes a connection, then commits.
 * That one passes its work through the step lambda, which fills the steps and failures of the
 * outcome. Old values are cleared first, EBF and CF are prepared next, the weights follow from
 * them, and the factor comes last.
 */
#include "AfsbwComputation.h"

#include "Database.h"
#include "RecordRoutines.h"
#include "RuntimeError.h"
#include "UiServices.h"
#include "WaitCursor.h"
#include "common/TARVModule.h"

#include <QFileInfo>

#include <functional>

namespace tarv {

namespace {

// A greyed orderedChain (2) does not count as a method, so with AfsbwMethod::None it is refused
// just as 0 is.
bool HasMethod(const AfsbwOptions &options) { return options.orderedChain == 1 || options.method != AfsbwMethod::None; }

} // namespace

AfsbwOutcome ComputeAfsbw(const QString &databasePath, const AfsbwOptions &options, const AfsbwStepHook &hook)
{
    AfsbwOutcome out;
    // Without a method nothing is cleared.
    if (!HasMethod(options)) {
        out.noMethod = true;
        return out;
    }
    WaitCursor wait;
    // Tested before Open, so that a wrong path is told as noDatabase and not as a failure of the
    // engine.
    if (databasePath.isEmpty() || !QFileInfo(databasePath).isFile()) {
        out.noDatabase = true;
        return out;
    }
    db::Error error;
    const auto database = db::Connection::Open(databasePath, &error);
    if (!database) {
        out.failures << QStringLiteral("Opening the database: ") + error.description;
        return out;
    }
    if (!database->Begin(&error)) {
        if (db::IsBusy(error))
            out.busy = true;
        else
            out.failures << QStringLiteral("Opening the database: ") + error.description;
        return out;
    }
    // This replaces the whole outcome; nothing is lost, since every earlier problem has already
    // returned.
    out = ComputeAfsbw(*database, options, hook);
    if (!database->Commit(&error)) {
        database->Rollback();
        if (db::IsBusy(error)) {
            out.busy = true;
            // The rollback took back what the steps wrote, so neither they nor their failures may
            // be reported as done; busy alone tells the caller that nothing was kept.
            out.steps.clear();
            out.failures.clear();
        } else {
            out.failures << QStringLiteral("Saving the computation: ") + error.description;
        }
    }
    return out;
}

AfsbwOutcome ComputeAfsbw(db::Connection &connection, const AfsbwOptions &options, const AfsbwStepHook &hook)
{
    AfsbwOutcome out;
    const bool chain = options.orderedChain == 1;
    const AfsbwMethod method = options.method;
    if (!HasMethod(options)) {
        out.noMethod = true;
        return out;
    }
    WaitCursor wait;
    db::Connection *const database = &connection;

    const QString savepoint = QStringLiteral("afsbw_step");
    // One step: undone alone when it fails.
    auto step = [&](const QString &name, const std::function<bool()> &work) {
        if (hook)
            hook(name);
        db::Error e;
        if (!database->Savepoint(savepoint, &e)) {
            out.failures << name + QStringLiteral(": ") + e.description;
            return;
        }
        try {
            if (work())
                out.steps << name;
            database->Release(savepoint);
        } catch (const rt::RuntimeError &failure) {
            database->RollbackTo(savepoint);
            out.failures << name + QStringLiteral(": ") + QString::fromStdString(failure.description());
        }
    };
    auto stored = [&](const char *name) {
        const QString n = QString::fromLatin1(name);
        step(n, [&] { return CheckANDExecuteDB(*database, n); });
    };
    auto statement = [&](const QString &sql, const db::Params &params = {}) {
        step(sql, [&] {
            db::Error e;
            // Execute tells of an error by its return value; raising it here lets the handler in
            // step roll back and list it like a failed stored query.
            if (!database->Execute(sql, params, &e))
                rt::Raise(e.code, e.description.toStdString(), e.source.toStdString());
            return true;
        });
    };

    stored("DeletepADG");
    // The EbfAndHcw method takes the EBF already in the records as its input, so deleting it here
    // would leave the weight formulas below without rows to work on.
    if (method != AfsbwMethod::EbfAndHcw)
        stored("DeleteEBFandCF");
    if (options.orderedChain == 0)
        statement(QStringLiteral("UPDATE Animal SET cAFSBW=Null"));
    else
        statement(QStringLiteral("UPDATE Animal SET cAFSBW=Null WHERE cAFSBW=0"));
    stored("ComputeMarblingScores");
    stored("ComputeMrbfromIMF");
    if (method == AfsbwMethod::CarcassTraits) {
        for (const char *q : {"UpdateEBFCarcassEnglish", "UpdateEBFCarcassEnglishBulls", "UpdateEBFUSEnglishBulls",
                              "UpdateEBFCarcassEnglish_noLMA", "UpdateEBFCarcassMetric", "UpdateEBFCarcassMetricBulls",
                              "UpdateEBFUSMetricBulls", "UpdateEBFCarcassMetric_noLMA"})
            stored(q);
    }
    if (method == AfsbwMethod::EbfAndHcw && options.ribFat == 1) {
        statement(QStringLiteral("UPDATE Animal SET CF=3.49+0.74*rFAT WHERE rFAT>0"));
        // Runs after the CF statement because it reads the CF just written: rFAT 30 gives CF 25.69
        // and then EBF 23.11.
        statement(QStringLiteral("UPDATE Animal SET EBF=0.9246*CF-0.647 WHERE CF>0"));
    }
    if (method == AfsbwMethod::YgAndHcw) {
        stored("UpdateEBFfromHCWandYGEnglish");
        stored("UpdateEBFfromHCWandYGMetric");
    }
    // The chain takes precedence over the method's own weight queries, yet the method has still
    // decided above how EBF and CF were prepared.
    if (chain) {
        for (const char *q : {"UpdateAFSBWUserShrunk", "UpdateAFSBWUserNotShrunk", "UpdateAFSBWCarcassMetricConditional",
                              "UpdateAFSBWCarcassEnglishConditional", "UpdateAFSBWHipHeightMaleEnglishConditional",
                              "UpdateAFSBWHipHeightFemaleEnglishConditional", "UpdateAFSBWHipHeightMaleMetricConditional",
                              "UpdateAFSBWHipHeightFemaleMetricConditional"})
            stored(q);
    } else if (method == AfsbwMethod::HipHeight) {
        for (const char *q : {"UpdateAFSBWHipHeightMaleEnglish", "UpdateAFSBWHipHeightFemaleEnglish",
                              "UpdateAFSBWHipHeightMaleMetric", "UpdateAFSBWHipHeightFemaleMetric",
                              "UpdateEBFandCFfromAFSBWEnglish", "UpdateEBFandCFfromAFSBWMetric"})
            stored(q);
    } else if (method == AfsbwMethod::CarcassTraits) {
        stored("UpdateAFSBWCarcassMetric");
        stored("UpdateAFSBWCarcassEnglish");
    } else if (method == AfsbwMethod::UserInput) {
        for (const char *q : {"UpdateAFSBWUserShrunk", "UpdateAFSBWUserNotShrunk", "UpdateEBFandCFfromAFSBWEnglish",
                              "UpdateEBFandCFfromAFSBWMetric"})
            stored(q);
    } else if (method == AfsbwMethod::EbfAndHcw || method == AfsbwMethod::YgAndHcw) {
        // Weight at 28% empty body fat from EBF and the empty body of the carcass (kg; 0.891 shrunk to
        // empty, 0.4536 lb to kg).
        statement(QStringLiteral("UPDATE Animal SET cAFSBW = round(((1.316*HCW+32.29)+(28-EBF)*14.26)/0.891,2) "
                                 "WHERE Metric=1 AND (HCW>0 AND EBF>0)"));
        // The same formula for records in pounds: HCW goes to kg before the regression and the
        // result back to lb after it. A Null Metric counts as English, so no record falls between
        // the two statements.
        statement(QStringLiteral("UPDATE Animal SET cAFSBW = round((((1.316*(HCW*0.4536)+32.29)+(28-EBF)*14.26)/0.891)/0.4536,2) "
                                 "WHERE IFNULL(Metric,0)=0 AND (HCW>0 AND EBF>0)"));
    }
    // A factor of 0 or below skips the scaling and leaves the weights as computed. With 1.04 a
    // weight of 600 becomes 624, and a Null weight stays Null.
    const double factor = TextToDouble(options.factor);
    if (factor > 0)
        statement(QStringLiteral("UPDATE Animal SET cAFSBW=cAFSBW*:factor"), {{QStringLiteral("factor"), factor}});
    return out;
}

} // namespace tarv
