#include "ResultRecord.h"

#include "feeding/UnitConversion.h"

#include <cmath>

namespace tarv {

ResultFieldList ResultRecordFields(const ResultRecordInputs &in)
{
    const DailyResultArrays &d = *in.daily;
    const CumulativeResults &c = *in.cumulative;
    const int t = in.day;
    const QVariant null;
    // Weights, gains and intakes: lb in an English record.
    auto mass = [&](double kg) -> QVariant { return in.metric ? kg : UnitConv(in.settings, kg, 1); };
    // A price per kg as a price per lb.
    auto perMass = [&](double perKg) -> QVariant { return in.metric ? perKg : UnitConv(in.settings, perKg, 0); };

    const double startBw = d.DailySBW(0), endBw = d.DailySBW(t);
    const double gain = endBw - startBw;
    double dmi = 0, ffm = 0, totalDmi = 0, adg = 0, feedCost = 0;
    QVariant feedEfficiency;
    if (in.requirement) {
        dmi = in.modelDmi;
        ffm = in.modelFfm;
        totalDmi = in.modelTotalDmi;
        adg = in.modelAdg;
        feedCost = in.meanBodyWeightMethod ? in.modelFeedCost : c.cumulativeFeedCost(t);
        if (in.modelAdg > 0)
            feedEfficiency = in.feedEfficiencyAsRatio && in.modelDmi > 0 ? 1000 * in.modelAdg / in.modelDmi
                                                                           : in.modelDmi / in.modelAdg;
    } else {
        // The intakes and the gain of days 0 to t, all on the same span.
        double ffmSum = 0;
        for (int i = 0; i <= t; ++i)
            ffmSum += d.DailyFFM(i);
        dmi = c.cumulativeDmi(t) / t;
        ffm = ffmSum / t;
        totalDmi = c.cumulativeDmi(t);
        adg = c.adg(t);
        feedCost = c.cumulativeFeedCost(t);
        const double f = c.feedConversion(t);
        feedEfficiency = in.feedEfficiencyAsRatio && f != 0 ? 1000 / f : f;
    }
    const double kr = 1000 * adg / std::pow((startBw + endBw) / 2, 0.75);

    const SameMaturityResult *m = in.maturity;
    auto maturity = [&](double value, bool isMass) -> QVariant {
        if (!m)
            return null;
        return isMass ? mass(value) : QVariant(value);
    };

    const double totalCost = c.totalCost(t);
    QVariant feedCostPerGain, totalCostPerGain;
    if (gain > 0) {
        const double gainInUnits = mass(gain).toDouble();
        feedCostPerGain = c.cumulativeFeedCost(t) / gainInUnits;
        totalCostPerGain = (totalCost - c.purchaseCost) / gainInUnits;
    }
    const double saleBreakEven = totalCost * 100 / endBw;
    const double purchaseBreakEven = (c.grossSales(t) - (totalCost - c.purchaseCost)) * 100 / in.initialSbw;

    return {
        {QStringLiteral("iEBF"), d.DailyEBF(0)},
        {QStringLiteral("fEBF"), d.DailyEBF(t)},
        {QStringLiteral("PredYG"), d.DailyYG(t)},
        {QStringLiteral("pDMI"), mass(dmi)},
        {QStringLiteral("pFFM"), mass(ffm)},
        {QStringLiteral("pTotalDMI"), mass(totalDmi)},
        {QStringLiteral("pADG"), mass(adg)},
        {QStringLiteral("StartBW"), mass(startBw)},
        {QStringLiteral("EndBW"), mass(endBw)},
        {QStringLiteral("SRu Body ADG"), maturity(m ? m->adg[0] : 0, true)},
        {QStringLiteral("SRu Carcass ADG"), maturity(m ? m->adg[1] : 0, true)},
        {QStringLiteral("SRu pDMI"), maturity(m ? m->meanDmi : 0, true)},
        {QStringLiteral("SRu Body feed efficiency"), maturity(m ? m->feedEfficiency[0] : 0, false)},
        {QStringLiteral("SRu Carcass feed efficiency"), maturity(m ? m->feedEfficiency[1] : 0, false)},
        {QStringLiteral("SRu StartBW"), maturity(m ? m->initial.shrunkWeight : 0, true)},
        {QStringLiteral("SRu EndBW"), maturity(m ? m->final.shrunkWeight : 0, true)},
        {QStringLiteral("B"), maturity(m ? m->feedForGainPerGain : 0, false)},
        {QStringLiteral("pFeedEff"), feedEfficiency},
        {QStringLiteral("pKR"), kr},
        {QStringLiteral("SRu KR"), maturity(m ? m->kr : 0, false)},
        {QStringLiteral("k"), in.requirement ? in.growthRateK : 0.0},
        {QStringLiteral("pFeedCost"), feedCost},
        {QStringLiteral("DOF"), t},
        {QStringLiteral("PurchaseCost"), c.purchaseCost},
        {QStringLiteral("VetMedProcCost"), in.vetMed + in.processing},
        {QStringLiteral("OtherCost"), in.other},
        {QStringLiteral("FreightSaleCost"), in.freightSale},
        {QStringLiteral("YardageCost"), c.yardage(t)},
        {QStringLiteral("IntAnimal"), c.cattleInterest(t)},
        {QStringLiteral("IntFeed"), c.feedInterest(t)},
        {QStringLiteral("TotalCost"), totalCost},
        {QStringLiteral("CarcassDisc"), c.carcassWeightDiscount(t)},
        {QStringLiteral("YGDisc"), c.yieldGradeDiscount(t)},
        {QStringLiteral("grosssale"), c.grossSales(t)},
        {QStringLiteral("NetReturn"), c.netReturn(t)},
        {QStringLiteral("FeedCostperGain"), feedCostPerGain},
        {QStringLiteral("TotalCostperGain"), totalCostPerGain},
        {QStringLiteral("BrkEven"), c.breakEvenDay},
        {QStringLiteral("SaleBrkEven"), perMass(saleBreakEven)},
        {QStringLiteral("PurchaseBrkEven"), perMass(purchaseBreakEven)},
        // The run's own economics, which the allocation update of the results step starts from.
        {QStringLiteral("RunIntFeed"), c.feedInterest(t)},
        {QStringLiteral("RunTotalCost"), totalCost},
        {QStringLiteral("RunNetReturn"), c.netReturn(t)},
        {QStringLiteral("RunBrkEven"), c.breakEvenDay},
    };
}

const QStringList &ResultFieldNames()
{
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
    static const QStringList names{QStringLiteral("pPercentDMI"), QStringLiteral("cTotalDMI"),
                                   QStringLiteral("pPercentFeedCost"), QStringLiteral("cFeedCost")};
    return names;
}

namespace {

QString Quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
QString Placeholder(size_t i) { return QStringLiteral(":f%1").arg(i); }

db::Params FieldParams(const ResultFieldList &fields)
{
    db::Params params;
    params.reserve(fields.size() + 6);
    for (size_t i = 0; i < fields.size(); ++i)
        params.emplace_back(Placeholder(i).mid(1), fields[i].second);
    return params;
}

} // namespace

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

void ResultRecordWriter::AppendProjection(qlonglong animalRecord, int penId, const QVariant &ownerRecord,
                                          const QVariant &sex, bool metric, const ResultFieldList &fields)
{
    if (!insert_) {
        // The placeholders in the order of the values given.
        QStringList names, values;
        for (size_t i = 0; i < fields.size(); ++i) {
            names << Quoted(fields[i].first);
            values << Placeholder(i);
        }
        names << QStringLiteral("AnimalRecord") << QStringLiteral("PenID") << QStringLiteral("OwnerRecord")
              << QStringLiteral("Sex") << QStringLiteral("Metric");
        values << QStringLiteral(":AnimalRecord") << QStringLiteral(":PenID") << QStringLiteral(":OwnerRecord")
               << QStringLiteral(":Sex") << QStringLiteral(":Metric");
        Prepared(insert_, QStringLiteral("INSERT INTO Projection (%1) VALUES (%2)")
                              .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    }
    db::Params params = FieldParams(fields);
    params.emplace_back(QStringLiteral("AnimalRecord"), animalRecord);
    params.emplace_back(QStringLiteral("PenID"), penId);
    params.emplace_back(QStringLiteral("OwnerRecord"), ownerRecord);
    params.emplace_back(QStringLiteral("Sex"), sex);
    params.emplace_back(QStringLiteral("Metric"), metric ? 1 : 0);
    db::Error e;
    if (!insert_->Execute(params, &e))
        throw e;
}

void ResultRecordWriter::WritePeriod(qlonglong periodRecord, const ResultFieldList &fields)
{
    if (!update_) {
        QStringList sets;
        for (size_t i = 0; i < fields.size(); ++i)
            sets << Quoted(fields[i].first) + QStringLiteral(" = ") + Placeholder(i);
        Prepared(update_, QStringLiteral("UPDATE Period SET %1 WHERE PeriodRecord = :PeriodRecord")
                              .arg(sets.join(QStringLiteral(", "))));
    }
    db::Params params = FieldParams(fields);
    params.emplace_back(QStringLiteral("PeriodRecord"), periodRecord);
    db::Error e;
    if (!update_->Execute(params, &e))
        throw e;
}

void ResultRecordWriter::ClearPeriodResults(qlonglong periodRecord)
{
    if (!clear_) {
        QStringList sets;
        for (const QString &name : ResultFieldNames() + AllocationFieldNames())
            sets << Quoted(name) + QStringLiteral(" = NULL");
        Prepared(clear_, QStringLiteral("UPDATE Period SET %1 WHERE PeriodRecord = :PeriodRecord")
                             .arg(sets.join(QStringLiteral(", "))));
    }
    db::Error e;
    if (!clear_->Execute({{QStringLiteral("PeriodRecord"), periodRecord}}, &e))
        throw e;
}

} // namespace tarv
