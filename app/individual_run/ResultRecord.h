#pragma once
// The result fields of one model pass, in the order a record takes them: a Projection record of the gain
// projections or the weighing's Period record of the feed-requirement pass. Values come in metric; an
// English record stores weights, gains and intakes in lb. A field the pass does not give is Null, so that
// no earlier run's value stays behind.

#include "RunState.h"

#include "Database.h"

#include "common/CumulativeResults.h"
#include "individual_db/GrowthAnalysis.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <utility>
#include <vector>

namespace tarv {

struct ResultRecordInputs {
    bool requirement = false;       // the feed-requirement pass, else a gain projection
    bool metric = false;            // the record's units
    int day = 0;                    // the record day t
    const DailyResultArrays *daily = nullptr;
    const CumulativeResults *cumulative = nullptr;
    // The model's values of the pass's last call (OutVar 1, 4, 5, 6 and 7).
    double modelAdg = 0, modelDmi = 0, modelTotalDmi = 0, modelFeedCost = 0, modelFfm = 0;
    const SameMaturityResult *maturity = nullptr;   // null while same-maturity values are off
    bool feedEfficiencyAsRatio = false;             // "Feed efficiency as Output to Input ratio format?"
    bool meanBodyWeightMethod = false;              // requirement by mean body weight
    double growthRateK = 0;         // requirement pass
    double vetMed = 0, processing = 0, other = 0, freightSale = 0;   // $/head
    double initialSbw = 0;          // kg
    ModelSettingsArray settings{};
};

// A result field's value as the record takes it: Null, a whole number or a number.
struct ResultValue {
    enum class Kind : unsigned char { Null, Whole, Number };
    Kind kind = Kind::Null;
    double number = 0;
};
inline constexpr size_t ResultFieldCount = 44;
// The values of the fields of ResultFieldNames, in their order.
using ResultValues = std::array<ResultValue, ResultFieldCount>;

// Every result field's value (Null where nothing is written), the run's own economics included.
ResultValues ResultRecordValues(const ResultRecordInputs &in);

using ResultFieldList = std::vector<std::pair<QString, QVariant>>;

// The same values with their field names.
ResultFieldList ResultRecordFields(const ResultRecordInputs &in);

// The names of the fields of ResultRecordFields, in their order.
const QStringList &ResultFieldNames();
// The feed-allocation fields that the results step writes into the same records.
const QStringList &AllocationFieldNames();

// Writes result records into the run's database with statements prepared once, their values bound by
// position. Failures raise db::Error.
class ResultRecordWriter {
public:
    explicit ResultRecordWriter(db::Connection &database) : database_(database) {}
    // Appends one Projection record.
    void AppendProjection(qlonglong animalRecord, int penId, const QVariant &ownerRecord, const QVariant &sex,
                          bool metric, const ResultValues &values);
    // Writes the results into the weighing's Period record.
    void WritePeriod(qlonglong periodRecord, const ResultValues &values);
    // The same with the fields of ResultRecordFields (every one, in their order).
    void AppendProjection(qlonglong animalRecord, int penId, const QVariant &ownerRecord, const QVariant &sex,
                          bool metric, const ResultFieldList &fields);
    void WritePeriod(qlonglong periodRecord, const ResultFieldList &fields);
    // Empties every result and feed-allocation field of a Period record the run passed over, so that no
    // earlier run's values stay behind in it.
    void ClearPeriodResults(qlonglong periodRecord);

private:
    db::Statement &Prepared(std::unique_ptr<db::Statement> &statement, const QString &sql);
    db::Statement &Insert();
    db::Statement &Update();
    static void Run(db::Statement &statement);
    db::Connection &database_;
    std::unique_ptr<db::Statement> insert_, update_, clear_;
};

} // namespace tarv
