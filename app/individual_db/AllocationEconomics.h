#pragma once
// The economics of a result record after the pen's fed feed has been shared out to it: the record's
// economics move from the predicted feed cost pFeedCost to its allocated fed feed cost cFeedCost.
//
// The update always starts from the economics as the run left them (RunIntFeed, RunTotalCost,
// RunNetReturn, RunBrkEven), never from what an earlier update wrote, so the same inputs give the same
// record however often it runs.

#include <optional>

namespace tarv {

// A field value; nothing for Null.
using FieldValue = std::optional<double>;

// The record kinds differ in the gain test of the costs per gain.
enum class ResultRecordKind { Projection, Period };

// The fields of one result record that the update reads and writes, in the record's own units.
struct RecordEconomics {
    FieldValue DOF, cFeedCost, pFeedCost, IntFeed, TotalCost, NetReturn, StartBW, EndBW, PurchaseCost, grosssale;
    FieldValue FeedCostperGain, TotalCostperGain, BrkEven, SaleBrkEven, PurchaseBrkEven;
    // The run's own economics. A record that holds no copy of them (one written before the copy was
    // kept, or imported) takes its stored values as the run's, and keeps them here from then on.
    FieldValue RunIntFeed, RunTotalCost, RunNetReturn, RunBrkEven;
};

inline constexpr double SignChangedThroughAllocation = 99999;

struct EconomicsOutcome {
    // A start or end body weight of 0: the breakeven prices were left empty (Null).
    bool breakEvenPricesLeftEmpty = false;
};

// Moves the record's economics to its allocated fed feed cost; r is the interest rate on feed, %/year.
// With fedCostKnown false (a pen without feeding records) the record keeps the run's feed cost and
// interest on feed: its economics are the run's. A Null DOF, pFeedCost, interest on feed or net return
// cannot be computed with and raises run-time error 94 "Invalid use of Null".
EconomicsOutcome AllocationEconomicsUpdate(RecordEconomics &record, double r, ResultRecordKind kind,
                                           bool fedCostKnown = true);

} // namespace tarv
