/*
 * Builds the result fields of one animal or weighing and writes them to the Projection or Period
 * table. ResultRecordValues computes the values in a fixed order, and ResultFieldNames gives the
 * column names in that same order; the SQL text and the binding both rely on position, so the two
 * lists must change together. The writer prepares each statement on first use and keeps it for
 * later records. Errors of the database leave as thrown db::Error.
 */
#include "ResultRecord.h"

#include "feeding/UnitConversion.h"

#include <cmath>

namespace tarv {

namespace {

ResultValue Number(double value) { return {ResultValue::Kind::Number, value}; }
// An int fits a double exactly, so the one number member can serve both kinds; the kind decides
// how it is bound later.
ResultValue Whole(int value) { return {ResultValue::Kind::Whole, double(value)}; }

QVariant VariantOf(const ResultValue &v)
{
    switch (v.kind) {
    case ResultValue::Kind::Whole:
        return int(v.number);
    case ResultValue::Kind::Number:
        return v.number;
    case ResultValue::Kind::Null:
        break;
    }
    // Null becomes an invalid QVariant, the form in which the field lists carry a missing value.
    return {};
}

} // namespace

// Works in metric throughout and converts only while filling the list at the end, so intermediate
// figures such as gain and kr must not be converted earlier. The two branches differ in their
// source: a requirement record takes the model's own means, a projection record derives them from
// the cumulative arrays at day t.
ResultValues ResultRecordValues(const ResultRecordInputs &in)
{
    const DailyResultArrays &d = *in.daily;
    const CumulativeResults &c = *in.cumulative;
    const int t = in.day;
    const ResultValue null;
    // Weights, gains and intakes: lb in an English record.
    auto mass = [&](double kg) { return in.metric ? kg : UnitConv(in.settings, kg, 1); };
    // A price per kg as a price per lb.
    auto perMass = [&](double perKg) { return in.metric ? perKg : UnitConv(in.settings, perKg, 0); };

    const double startBw = d.DailySBW(0), endBw = d.DailySBW(t);
    const double gain = endBw - startBw;
    double dmi = 0, ffm = 0, totalDmi = 0, adg = 0, feedCost = 0;
    ResultValue feedEfficiency;
    if (in.requirement) {
        dmi = in.modelDmi;
        ffm = in.modelFfm;
        totalDmi = in.modelTotalDmi;
        adg = in.modelAdg;
        // The model's feed cost counts only under the mean-body-weight method; otherwise the cost
        // accumulated to day t is used, as in a projection.
        feedCost = in.meanBodyWeightMethod ? in.modelFeedCost : c.cumulativeFeedCost(t);
        // Without a positive gain the field keeps its initial value, which avoids a division by
        // zero. An intake of 9 and a gain of 1.5 give 6 as feed per gain, or 166.7 as gain per
        // 1000 of feed. With an intake of 0 the ratio form is skipped too, and the result is 0.
        if (in.modelAdg > 0)
            feedEfficiency = Number(in.feedEfficiencyAsRatio && in.modelDmi > 0 ? 1000 * in.modelAdg / in.modelDmi
                                                                                 : in.modelDmi / in.modelAdg);
    } else {
        // The intakes and the gain of days 0 to t, all on the same span.
        double ffmSum = 0;
        for (int i = 0; i <= t; ++i)
            ffmSum += d.DailyFFM(i);
        // The day is a divisor here, so a projection record needs a day of at least 1;
        // RecordEndDay returns less than that when there is no record to take.
        dmi = c.cumulativeDmi(t) / t;
        ffm = ffmSum / t;
        totalDmi = c.cumulativeDmi(t);
        adg = c.adg(t);
        feedCost = c.cumulativeFeedCost(t);
        const double f = c.feedConversion(t);
        // A conversion of 0 is stored as 0 in either form, since it cannot be inverted.
        feedEfficiency = Number(in.feedEfficiencyAsRatio && f != 0 ? 1000 / f : f);
    }
    // Daily gain in grams over the mean weight to the power 0.75, in kilograms whatever the
    // record's units: 1.5 kg a day between 300 and 500 kg gives 1500 / 89.44, about 16.8.
    const double kr = 1000 * adg / std::pow((startBw + endBw) / 2, 0.75);

    const SameMaturityResult *m = in.maturity;
    // Gives null for every field of this group when there is no same-maturity result. The argument
    // is evaluated before the call, which is why each use below tests m itself before reading
    // through it.
    auto maturity = [&](double value, bool isMass) {
        if (!m)
            return null;
        return Number(isMass ? mass(value) : value);
    };

    const double totalCost = c.totalCost(t);
    ResultValue feedCostPerGain, totalCostPerGain;
    // Cost per gain has no meaning without a gain, so both fields keep their initial value then.
    // The feed cost here is the accumulated one even in a requirement record whose pFeedCost comes
    // from the model.
    if (gain > 0) {
        const double gainInUnits = mass(gain);
        feedCostPerGain = Number(c.cumulativeFeedCost(t) / gainInUnits);
        // The purchase price is taken out, so that only the costs of keeping the animal are spread
        // over its gain.
        totalCostPerGain = Number((totalCost - c.purchaseCost) / gainInUnits);
    }
    // Price per 100 kg of final weight that covers all costs: 900 over 600 kg gives 150.
    const double saleBreakEven = totalCost * 100 / endBw;
    // Price per 100 kg of initial weight that the sales can bear after the other costs. Sales of
    // 1200, a total cost of 1100 and a purchase of 800 leave 1200 - 300 = 900, which over 300 kg
    // is 300.
    const double purchaseBreakEven = (c.grossSales(t) - (totalCost - c.purchaseCost)) * 100 / in.initialSbw;

    // The order must stay that of ResultFieldNames, because nothing but position ties a value to
    // its column. The economics at the end repeat earlier entries on purpose: the plain fields and
    // the Run fields start out equal.
    return {
        Number(d.DailyEBF(0)),                       // iEBF
        Number(d.DailyEBF(t)),                       // fEBF
        Number(d.DailyYG(t)),                        // PredYG
        Number(mass(dmi)),                           // pDMI
        Number(mass(ffm)),                           // pFFM
        Number(mass(totalDmi)),                      // pTotalDMI
        Number(mass(adg)),                           // pADG
        Number(mass(startBw)),                       // StartBW
        Number(mass(endBw)),                         // EndBW
        maturity(m ? m->adg[0] : 0, true),           // SRu Body ADG
        maturity(m ? m->adg[1] : 0, true),           // SRu Carcass ADG
        maturity(m ? m->meanDmi : 0, true),          // SRu pDMI
        maturity(m ? m->feedEfficiency[0] : 0, false),   // SRu Body feed efficiency
        maturity(m ? m->feedEfficiency[1] : 0, false),   // SRu Carcass feed efficiency
        maturity(m ? m->initial.shrunkWeight : 0, true),   // SRu StartBW
        maturity(m ? m->final.shrunkWeight : 0, true),     // SRu EndBW
        maturity(m ? m->feedForGainPerGain : 0, false),    // B
        feedEfficiency,                              // pFeedEff
        Number(kr),                                  // pKR
        maturity(m ? m->kr : 0, false),              // SRu KR
        Number(in.requirement ? in.growthRateK : 0.0),   // k
        Number(feedCost),                            // pFeedCost
        Whole(t),                                    // DOF
        Number(c.purchaseCost),                      // PurchaseCost
        Number(in.vetMed + in.processing),           // VetMedProcCost
        Number(in.other),                            // OtherCost
        Number(in.freightSale),                      // FreightSaleCost
        Number(c.yardage(t)),                        // YardageCost
        Number(c.cattleInterest(t)),                 // IntAnimal
        Number(c.feedInterest(t)),                   // IntFeed
        Number(totalCost),                           // TotalCost
        Number(c.carcassWeightDiscount(t)),          // CarcassDisc
        Number(c.yieldGradeDiscount(t)),             // YGDisc
        Number(c.grossSales(t)),                     // grosssale
        Number(c.netReturn(t)),                      // NetReturn
        feedCostPerGain,                             // FeedCostperGain
        totalCostPerGain,                            // TotalCostperGain
        Whole(c.breakEvenDay),                       // BrkEven
        Number(perMass(saleBreakEven)),              // SaleBrkEven
        Number(perMass(purchaseBreakEven)),          // PurchaseBrkEven
        // The run's own economics, which the allocation update of the results step starts from.
        Number(c.feedInterest(t)),                   // RunIntFeed
        Number(totalCost),                           // RunTotalCost
        Number(c.netReturn(t)),                      // RunNetReturn
        Whole(c.breakEvenDay),                       // RunBrkEven
    };
}

// The same values paired with their names, for callers that want to read or alter fields before
// they are written. The order is kept, since the writer's Bind checks it.
ResultFieldList ResultRecordFields(const ResultRecordInputs &in)
{
    const ResultValues values = ResultRecordValues(in);
    const QStringList &names = ResultFieldNames();
    ResultFieldList fields;
    fields.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        fields.emplace_back(names[qsizetype(i)], VariantOf(values[i]));
    return fields;
}

const QStringList &ResultFieldNames()
{
    // Built once and shared by reference. The list sets both the columns of the SQL and the
    // parameter numbers, so a name added, removed or moved needs the same change in
    // ResultRecordValues and in ResultFieldCount.
    static const QStringList names{
        QStringLiteral("iEBF"), QStringLiteral("fEBF"), QStringLiteral("PredYG"), QStringLiteral("pDMI"),
        QStringLiteral("pFFM"), QStringLiteral("pTotalDMI"), QStringLiteral("pADG"), QStringLiteral("StartBW"),
        QStringLiteral("EndBW"), QStringLiteral("SRu Body ADG"), QStringLiteral("SRu Carcass ADG"),
        QStringLiteral("SRu pDMI"), QStringLiteral("SRu Body feed efficiency"),
        QStringLiteral("SRu Carcass feed efficiency"), QStringLiteral("SRu StartBW"), QStringLiteral("SRu EndBW"),
        QStringLiteral("B"), QStringLiteral("pFeedEff"), QStringLiteral("pKR"), QStringLiteral("SRu KR"),
        QStringLiteral("k"), QStringLiteral("pFeedCost"), QStringLiteral("DOF"), QStringLiteral("PurchaseCost"),
        QStringLiteral("VetMedProcCost"), QStringLiteral("OtherCost"), QStringLiteral("FreightSaleCost"),
        QStringLiteral("YardageCost"), QStringLiteral("IntAnimal"), QStringLiteral("IntFeed"),
        QStringLiteral("TotalCost"), QStringLiteral("CarcassDisc"), QStringLiteral("YGDisc"),
        QStringLiteral("grosssale"), QStringLiteral("NetReturn"), QStringLiteral("FeedCostperGain"),
        QStringLiteral("TotalCostperGain"), QStringLiteral("BrkEven"), QStringLiteral("SaleBrkEven"),
        QStringLiteral("PurchaseBrkEven"), QStringLiteral("RunIntFeed"), QStringLiteral("RunTotalCost"),
        QStringLiteral("RunNetReturn"), QStringLiteral("RunBrkEven")};
    return names;
}

const QStringList &AllocationFieldNames()
{
    // These columns are not among the result fields, so WritePeriod leaves them alone and only
    // ClearPeriodResults empties them.
    static const QStringList names{QStringLiteral("pPercentDMI"), QStringLiteral("cTotalDMI"),
                                   QStringLiteral("pPercentFeedCost"), QStringLiteral("cFeedCost")};
    return names;
}

namespace {

// Several column names contain spaces, such as SRu Body ADG, and are valid in SQL only inside
// double quotes.
QString Quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
// Parameters are numbered from 1 while the lists count from 0, so index 0 becomes ?1.
QString Placeholder(size_t i) { return QLatin1Char('?') + QString::number(i + 1); }

void Bind(db::Statement &statement, const ResultValues &values)
{
    // Every position is bound on each call, Nulls included, so a reused statement takes no value
    // from the record before.
    for (size_t i = 0; i < values.size(); ++i) {
        const int position = int(i) + 1;
        switch (values[i].kind) {
        case ResultValue::Kind::Null:
            statement.BindNull(position);
            break;
        case ResultValue::Kind::Whole:
            statement.BindWhole(position, qlonglong(values[i].number));
            break;
        case ResultValue::Kind::Number:
            statement.BindNumber(position, values[i].number);
            break;
        }
    }
}

void Bind(db::Statement &statement, const ResultFieldList &fields)
{
    // The engine's "misuse": a list that is not every result field in its order is the caller's fault.
    constexpr int Misuse = 21;
    // The length is compared first, which keeps the index into the names in range, and the loop
    // stops at the first wrong name. The whole list is checked before anything is bound.
    bool whole = fields.size() == ResultFieldCount;
    for (size_t i = 0; whole && i < fields.size(); ++i)
        whole = fields[i].first == ResultFieldNames()[qsizetype(i)];
    if (!whole)
        throw db::Error{Misuse, QStringLiteral("A result record takes every result field in its order."), QString()};
    for (size_t i = 0; i < fields.size(); ++i)
        statement.BindValue(int(i) + 1, fields[i].second);
}

// The animal's own fields of a Projection record, bound after the result fields.
void BindAnimal(db::Statement &insert, qlonglong animalRecord, int penId, const QVariant &ownerRecord,
                const QVariant &sex, bool metric)
{
    // Follows directly on the result fields: after the 44 names the animal's record is parameter
    // 45 and Metric is 49. The order must match the column names appended in Insert.
    constexpr int animal = int(ResultFieldCount) + 1;
    insert.BindWhole(animal, animalRecord);
    insert.BindWhole(animal + 1, penId);
    insert.BindValue(animal + 2, ownerRecord);
    insert.BindValue(animal + 3, sex);
    insert.BindWhole(animal + 4, metric ? 1 : 0);
}

} // namespace

// Prepares the statement on the first call and returns the kept one afterwards, when sql is
// ignored. If preparing fails the pointer stays empty, so a later call tries again.
db::Statement &ResultRecordWriter::Prepared(std::unique_ptr<db::Statement> &statement, const QString &sql)
{
    if (!statement) {
        db::Error e;
        statement = database_.Prepare(sql, &e);
        if (!statement)
            throw e;
    }
    return *statement;
}

// Expects every parameter to be bound already and turns a failed execution into a thrown
// db::Error.
void ResultRecordWriter::Run(db::Statement &statement)
{
    db::Error e;
    if (!statement.ExecuteBound(&e))
        throw e;
}

db::Statement &ResultRecordWriter::Insert()
{
    if (!insert_) {
        // The result fields by position, then the animal's own fields.
        QStringList names, values;
        for (qsizetype i = 0; i < ResultFieldNames().size(); ++i) {
            names << Quoted(ResultFieldNames()[i]);
            values << Placeholder(size_t(i));
        }
        names << QStringLiteral("AnimalRecord") << QStringLiteral("PenID") << QStringLiteral("OwnerRecord")
              << QStringLiteral("Sex") << QStringLiteral("Metric");
        // Five more placeholders, one for each animal column named just above; the count has to
        // follow that list and BindAnimal.
        for (size_t i = ResultFieldCount; i < ResultFieldCount + 5; ++i)
            values << Placeholder(i);
        Prepared(insert_, QStringLiteral("INSERT INTO Projection (%1) VALUES (%2)")
                              .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    }
    return *insert_;
}

// Sets all result columns of one weighing. The record's key takes the parameter after the last
// field, ?45 with 44 fields, and the WritePeriod methods bind it there.
db::Statement &ResultRecordWriter::Update()
{
    if (!update_) {
        QStringList sets;
        for (qsizetype i = 0; i < ResultFieldNames().size(); ++i)
            sets << Quoted(ResultFieldNames()[i]) + QStringLiteral(" = ") + Placeholder(size_t(i));
        Prepared(update_, QStringLiteral("UPDATE Period SET %1 WHERE PeriodRecord = %2")
                              .arg(sets.join(QStringLiteral(", ")), Placeholder(ResultFieldCount)));
    }
    return *update_;
}

// Adds one row from computed values; nothing here looks for an earlier row of the same animal, so
// repeated calls insert again.
void ResultRecordWriter::AppendProjection(qlonglong animalRecord, int penId, const QVariant &ownerRecord,
                                          const QVariant &sex, bool metric, const ResultValues &values)
{
    db::Statement &insert = Insert();
    Bind(insert, values);
    BindAnimal(insert, animalRecord, penId, ownerRecord, sex, metric);
    Run(insert);
}

// As above for a named list, which must be complete and in order: a wrong list throws before the
// insert is run.
void ResultRecordWriter::AppendProjection(qlonglong animalRecord, int penId, const QVariant &ownerRecord,
                                          const QVariant &sex, bool metric, const ResultFieldList &fields)
{
    db::Statement &insert = Insert();
    Bind(insert, fields);
    BindAnimal(insert, animalRecord, penId, ownerRecord, sex, metric);
    Run(insert);
}

void ResultRecordWriter::WritePeriod(qlonglong periodRecord, const ResultValues &values)
{
    db::Statement &update = Update();
    Bind(update, values);
    update.BindWhole(int(ResultFieldCount) + 1, periodRecord);
    Run(update);
}

// A list that is incomplete or out of order throws before the update runs, and the weighing keeps
// its earlier results.
void ResultRecordWriter::WritePeriod(qlonglong periodRecord, const ResultFieldList &fields)
{
    db::Statement &update = Update();
    Bind(update, fields);
    update.BindWhole(int(ResultFieldCount) + 1, periodRecord);
    Run(update);
}

// Empties the allocation columns as well as the results, so no share computed from the old results
// stays behind. The Nulls are part of the SQL text, which leaves the record's key as the only
// parameter.
void ResultRecordWriter::ClearPeriodResults(qlonglong periodRecord)
{
    if (!clear_) {
        QStringList sets;
        for (const QString &name : ResultFieldNames() + AllocationFieldNames())
            sets << Quoted(name) + QStringLiteral(" = NULL");
        Prepared(clear_, QStringLiteral("UPDATE Period SET %1 WHERE PeriodRecord = ?1").arg(sets.join(QStringLiteral(", "))));
    }
    clear_->BindWhole(1, periodRecord);
    Run(*clear_);
}

} // namespace tarv
