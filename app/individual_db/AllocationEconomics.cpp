/*
 * Replaces the predicted feed cost in a record's economics by the fed one and carries the
 * difference through costs, net return and breakeven prices. The run's figures are saved first,
 * one change is derived against them, and the later results build on that change. Optional inputs
 * that are Null pass on as Null through Plus and Minus, while Required stops the update.
 */
#include "AllocationEconomics.h"

#include "RuntimeError.h"
#include "VbText.h"

#include <string>

namespace tarv {
namespace {

constexpr int InvalidUseOfNull = 94;
// Interest on feed is charged on half the feed cost over the days on feed.
constexpr double InterestDays = 730;

double Required(const FieldValue &value, const char *field)
{
    if (!value)
        rt::Raise(InvalidUseOfNull, std::string("Invalid use of Null: the field ") + field + " is empty",
                  "AllocationEconomicsUpdate");
    return *value;
}

FieldValue Plus(const FieldValue &a, double b) { return a ? FieldValue(*a + b) : std::nullopt; }
FieldValue Minus(const FieldValue &a, const FieldValue &b) { return a && b ? FieldValue(*a - *b) : std::nullopt; }

} // namespace

EconomicsOutcome AllocationEconomicsUpdate(RecordEconomics &e, double r, ResultRecordKind kind, bool fedCostKnown)
{
    EconomicsOutcome outcome;
    // The run's economics: the starting point of every update.
    if (!e.RunIntFeed)
        e.RunIntFeed = e.IntFeed;
    if (!e.RunTotalCost)
        e.RunTotalCost = e.TotalCost;
    if (!e.RunNetReturn)
        e.RunNetReturn = e.NetReturn;
    if (!e.RunBrkEven)
        e.RunBrkEven = e.BrkEven;

    // All the required fields, cFeedCost below included, are read before the first result is
    // written, so a Null among them leaves the earlier results in place.
    const double days = rt::CLng(Required(e.DOF, "DOF"));
    const double predictedFeedCost = Required(e.pFeedCost, "pFeedCost");
    const double runInterest = Required(e.RunIntFeed, "IntFeed");
    const double runNetReturn = Required(e.RunNetReturn, "NetReturn");

    double feedCostChange = 0;
    double interest = runInterest;
    if (fedCostKnown) {
        const double fedCost = Required(e.cFeedCost, "cFeedCost");
        feedCostChange = fedCost - predictedFeedCost;
        // A fed cost of 200 over 146 days at 10 % gives 200 * 146 * 0.1 / 730 = 4.
        interest = fedCost * days * (r / 100) / InterestDays;
    }
    // With a predicted cost of 180 and run interest of 3.6, the change is 20 + 0.4 = 20.4; without
    // a known fed cost it is 0.
    const double change = feedCostChange + (interest - runInterest);

    e.IntFeed = interest;
    e.TotalCost = Plus(e.RunTotalCost, change);
    const double netReturn = runNetReturn - change;
    e.NetReturn = netReturn;

    const FieldValue gain = Minus(e.EndBW, e.StartBW);
    // A projection may lose weight and still get costs per gain; a period needs a real gain. When
    // the test fails, both costs per gain keep their stored values.
    const bool perGain = gain && (kind == ResultRecordKind::Projection ? *gain != 0 : *gain > 0);
    if (perGain) {
        e.FeedCostperGain = (predictedFeedCost + change) / *gain;
        const FieldValue costLessPurchase = Minus(e.TotalCost, e.PurchaseCost);
        e.TotalCostperGain = costLessPurchase ? FieldValue(*costLessPurchase / *gain) : std::nullopt;
    }

    // A net return of exactly 0 on either side is no change of sign. Otherwise the run's value is
    // put back, which also clears a marker left by an earlier update.
    if ((netReturn < 0 && runNetReturn > 0) || (netReturn > 0 && runNetReturn < 0))
        e.BrkEven = SignChangedThroughAllocation;
    else
        e.BrkEven = e.RunBrkEven;

    // Breakeven prices per 100 weight units; a weight of 0 leaves them empty.
    if (e.TotalCost && e.EndBW) {
        // Only a weight of 0 sets the flag; a Null weight or cost empties the price without it.
        if (*e.EndBW == 0) {
            e.SaleBrkEven = std::nullopt;
            outcome.breakEvenPricesLeftEmpty = true;
        } else {
            e.SaleBrkEven = *e.TotalCost * 100 / *e.EndBW;
        }
    } else {
        e.SaleBrkEven = std::nullopt;
    }
    const FieldValue costLessPurchase = Minus(e.TotalCost, e.PurchaseCost);
    // What the sale leaves for buying the animal once all other costs are paid: a sale of 1500, a
    // total cost of 1200 and a purchase of 700 leave 1000.
    const FieldValue saleLessCost = Minus(e.grosssale, costLessPurchase);
    if (saleLessCost && e.StartBW) {
        if (*e.StartBW == 0) {
            e.PurchaseBrkEven = std::nullopt;
            outcome.breakEvenPricesLeftEmpty = true;
        } else {
            e.PurchaseBrkEven = *saleLessCost * 100 / *e.StartBW;
        }
    } else {
        e.PurchaseBrkEven = std::nullopt;
    }
    return outcome;
}

} // namespace tarv
