#pragma once
// Sharing a pen's fed feed out to its result records: each record gets the share of the pen's fed dry
// matter and fed feed cost that its predicted intake and predicted feed cost have of the pen's; and the
// intake log that compares, pen by pen, the feed fed with the intake predicted.
//
// Units: the pen's fed total comes in kg of dry matter and $ (DietFedCostSummary converts English
// diets); every record's predicted intake is turned into kg by its own Metric flag before the shares
// are taken, and its allocated intake is given back in its own unit. The log shows each pen's totals in
// the unit its label names.

#include "AllocationEconomics.h"
#include "Database.h"

#include <QString>

#include <memory>
#include <optional>

namespace tarv {

// ----- shares

// One result record as the allocation reads it.
struct AllocationInput {
    bool metric = false;            // the record's own unit (Null counts as English)
    double pTotalDMI = 0;           // kg or lb of the record
    std::optional<double> pFeedCost;   // $; Null takes no share of the cost
};

// The allocation fields written into the record.
struct AllocatedShare {
    double pPercentDMI = 0;         // share of the pen's predicted intake, 5 decimals
    double cTotalDMI = 0;           // fed dry matter allocated, in the record's unit, 2 decimals
    double pPercentFeedCost = 0;    // share of the pen's predicted feed cost, 5 decimals
    double cFeedCost = 0;           // fed feed cost allocated, $, 2 decimals
};

// The record's share of a pen whose predicted intake is predictedKg (kg) and predicted feed cost
// predictedCost, fed fedKg (kg) at fedCost. Shares are 0 when the pen's total is 0; rounding is halves
// to even. lbToKg is the lb-to-kg factor (model settings item 15).
AllocatedShare ShareOfPen(const AllocationInput &record, double predictedKg, double predictedCost, double fedKg,
                          double fedCost, double lbToKg);

// ----- the intake log

// " kg" for a metric first row, " Lb" otherwise (also for Null).
QString UnitLabel(bool metric);
// A pen's block: "<P> Pen #         : " (gain projection) or "<R> Pen #         : " with the pen number,
// the fed and predicted totals ("0.000" and the unit), and when fed > 0 the ratio and the bias ("0.00")
// and an empty line. The totals are in the label's unit.
QString PenLogBlock(bool gainProjection, qlonglong penId, const QString &unit, double fed, double predicted);
// The grand summary after the last pen: "Overal DMI Summary: " and the same lines for all the pens.
QString SummaryLogBlock(const QString &unit, double fed, double predicted);

// ----- one pen

enum class ResultsMode { GainProjection, FeedRequirement };

// What one pass of the results step works with and collects over its pens.
struct ResultsPass {
    ResultsPass(db::Connection &database, ResultsMode mode, bool adjustEconomics, bool feedFedPerPen, double r,
                double lbToKg);
    ~ResultsPass();

    db::Connection &database;
    ResultsMode mode;
    bool adjustEconomics;
    bool feedFedPerPen;
    double r;
    double lbToKg;

    // The text this pass appends to the calculation log.
    QString log;
    // Fed and predicted dry matter over the pens that had result records (kg), and the unit label of
    // the last of them.
    double totalFedKg = 0;
    double totalPredictedKg = 0;
    QString lastUnit;

    // One prepared UPDATE per kind of record write, and the reads of a pen's records, made on first use.
    std::unique_ptr<db::Statement> allocationUpdate, economicsUpdate, projectionRows, periodRecords, fedSummary;
};

// Drops the table when the database has it (any letter case); nothing when it has not.
void DropTableWhenPresent(db::Connection &database, const QString &table);

// Shares the pen's fed feed out to its result records (Projection records in gain projection, Period
// records in feed requirement), updates their economics when asked, and writes the pen's block of the
// log into pass.log. Failures of the database engine and of the economics are raised as
// rt::RuntimeError; a fed total that cannot be read leaves the pen's records as they were and the log
// says why.
void PenFeedAllocation(ResultsPass &pass, qlonglong penId);

} // namespace tarv
