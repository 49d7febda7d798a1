/*
 * Turns the Period records of an open database into the data file of one evaluation.
 * WriteEvaluationData runs the steps in order: it selects the variable's columns, tests the record
 * count, lets EvaluationPairs reduce the rows to predicted and observed pairs, picks a path and
 * writes the bytes laid out by EvaluationFileBytes. The columns named in EvaluationQuery and the
 * fields read by PairOf have to agree for each variable. The file is touched last, so a refusal in
 * an earlier step leaves the folder as it was.
 */
#include "EvaluationDataFile.h"

#include "RuntimeError.h"
#include "SeqFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace tarv {
namespace {

// The value when it is a number above 0.
std::optional<double> Positive(const QVariant &value)
{
    // A null field must stop here: converted to a number it could pass for a plain 0 and not for a
    // missing value.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Written as !(number > 0) so that NaN, which fails every comparison, is refused too; isfinite
    // then refuses infinity.
    if (!ok || !(number > 0) || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool IsMetricRecord(const db::Record &record)
{
    // Just the value 1 marks a metric record; a missing or null flag, like any other number, makes
    // the record count as English.
    const QVariant flag = record.Value(QStringLiteral("Metric"));
    return flag.isValid() && !flag.isNull() && flag.toInt() == 1;
}

// Whether PairOf will read oADG for this request, and so whether the shrink factor matters. It has
// to follow the cases in PairOf that call shrunk.
bool UsesObservedAdg(const EvaluationRequest &r)
{
    switch (r.variable) {
    case EvaluationVariable::Adg: return true;
    case EvaluationVariable::FeedConversion:
    case EvaluationVariable::FeedEfficiency: return !r.alwaysPredictedAdg;
    default: return false;
    }
}

// Intakes and gains carry the record's unit; FC and FE are ratios of like units.
bool CarriesWeightUnit(EvaluationVariable v)
{
    // A conversion factor would cancel out in a ratio: (20 * k) / (4 * k) is 5 for every k.
    return v == EvaluationVariable::DailyDmi || v == EvaluationVariable::TotalDmi || v == EvaluationVariable::Adg;
}

// Gives one record's pair in the record's own unit, or nothing when a needed field is not above 0.
// The shrink factor is not tested here; EvaluationPairs does that before the first call.
std::optional<EvaluationPair> PairOf(const db::Record &record, const EvaluationRequest &r)
{
    auto field = [&](const char *name) { return Positive(record.Value(QString::fromLatin1(name))); };
    // The observed gain on the shrunk-weight basis.
    auto shrunk = [&](double observedAdg) { return r.observedAdgIsShrunk ? observedAdg : observedAdg * r.shrinkFactor; };

    switch (r.variable) {
    case EvaluationVariable::DailyDmi: {
        const auto p = field("pDMI"), o = field("oDMI");
        if (!p || !o)
            return std::nullopt;
        return EvaluationPair{*p, *o};
    }
    case EvaluationVariable::TotalDmi: {
        // The observed intake of the period: the observed daily intake over its days.
        const auto p = field("pTotalDMI"), o = field("oDMI"), days = field("DOF");
        if (!p || !o || !days)
            return std::nullopt;
        // With 9 a day observed over 100 days, the observed total is 900.
        return EvaluationPair{*p, *o * *days};
    }
    case EvaluationVariable::Adg: {
        const auto p = field("pADG"), o = field("oADG");
        if (!p || !o)
            return std::nullopt;
        // With the factor 0.96, a stored full-weight gain of 1.5 becomes 1.44; a gain stored as
        // shrunk passes unchanged.
        return EvaluationPair{*p, shrunk(*o)};
    }
    case EvaluationVariable::FeedConversion:
    case EvaluationVariable::FeedEfficiency: {
        const auto pDmi = field("pDMI"), pAdg = field("pADG"), oDmi = field("oDMI");
        if (!pDmi || !pAdg || !oDmi)
            return std::nullopt;
        // With the predicted gain on both sides, the two ratios differ by their intakes alone, and
        // a record without oADG stays usable.
        double observedAdg = *pAdg;
        if (!r.alwaysPredictedAdg) {
            const auto oAdg = field("oADG");
            if (!oAdg)
                return std::nullopt;
            observedAdg = shrunk(*oAdg);
        }
        // Intake 9 and gain 1.5 give a conversion of 6, and below an efficiency of about 0.167. No
        // divisor can be 0, as each field passed Positive.
        if (r.variable == EvaluationVariable::FeedConversion)
            return EvaluationPair{*pDmi / *pAdg, *oDmi / observedAdg};
        return EvaluationPair{*pAdg / *pDmi, observedAdg / *oDmi};
    }
    }
    return std::nullopt;
}

} // namespace

QString EvaluationQuery(EvaluationVariable variable)
{
    // Metric is part of each select because EvaluationPairs reads the unit flag whatever the
    // variable is.
    switch (variable) {
    case EvaluationVariable::DailyDmi: return QStringLiteral("SELECT pDMI, oDMI, Metric FROM Period");
    case EvaluationVariable::TotalDmi: return QStringLiteral("SELECT pTotalDMI, oDMI, DOF, Metric FROM Period");
    case EvaluationVariable::Adg: return QStringLiteral("SELECT pADG, oADG, Metric FROM Period");
    case EvaluationVariable::FeedConversion:
    case EvaluationVariable::FeedEfficiency: return QStringLiteral("SELECT pDMI, pADG, oDMI, oADG, Metric FROM Period");
    }
    return {};
}

std::vector<EvaluationPair> EvaluationPairs(const db::Rows &rows, const EvaluationRequest &request, QString *problem)
{
    // An empty result alone does not mean a refusal, since all records may have been unusable. The
    // text in problem tells the two apart; it is not cleared on success, so the caller passes an
    // empty one.
    auto refuse = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return std::vector<EvaluationPair>{};
    };
    if (UsesObservedAdg(request) && !request.observedAdgIsShrunk && !(request.shrinkFactor > 0))
        return refuse(QStringLiteral("The full to shrunk body weight factor of the model settings is not above 0."));

    // Whether to convert depends on the whole set, so the units are gathered before any pair is
    // made. Records that turn out unusable count here as well.
    bool anyMetric = false, anyEnglish = false;
    for (size_t i = 0; i < rows.Count(); ++i)
        (IsMetricRecord(rows.At(i)) ? anyMetric : anyEnglish) = true;
    const bool toKilograms = anyMetric && anyEnglish && CarriesWeightUnit(request.variable);
    if (toKilograms && !(request.poundsToKilograms > 0))
        return refuse(QStringLiteral("The records mix metric and English units, and the lb to kg factor of the model "
                                     "settings is not above 0."));

    std::vector<EvaluationPair> pairs;
    pairs.reserve(rows.Count());
    for (size_t i = 0; i < rows.Count(); ++i) {
        const db::Record record = rows.At(i);
        auto pair = PairOf(record, request);
        if (!pair)
            continue;
        // Both sides are scaled, so the pair stays comparable: 20 lb becomes 9.072 kg with the
        // factor 0.4536. A set that is all English stays in pounds.
        if (toKilograms && !IsMetricRecord(record)) {
            pair->predicted *= request.poundsToKilograms;
            pair->observed *= request.poundsToKilograms;
        }
        pairs.push_back(*pair);
    }
    return pairs;
}

std::string EvaluationFileBytes(EvaluationProgram program, const std::vector<EvaluationPair> &pairs)
{
    // The writer gets an empty path and is not committed: it serves to format the records, which
    // are taken out through Bytes.
    rt::SeqWriter out{std::filesystem::path()};
    const auto count = static_cast<double>(pairs.size());
    if (program == EvaluationProgram::Perclar) {
        out.Number(1).Number(0).Number(35).EndRecord();
        out.Number(count).EndRecord();
    } else {
        // This header carries the count in a text line, where the Perclar one has it as a record
        // of its own.
        out.Number(2).Number(0).Number(0).EndRecord();
        out.PrintLine("N= " + std::to_string(pairs.size()));
        out.PrintLine("Data:");
    }
    for (const EvaluationPair &pair : pairs) {
        // A row has seven fields in both layouts: predicted, an empty text, observed and four more
        // empty texts.
        out.Number(pair.predicted).String("").Number(pair.observed);
        for (int i = 0; i < 4; ++i)
            out.String("");
        out.EndRecord();
    }
    return out.Bytes();
}

QString EvaluationFileName(qint32 number)
{
    // Four is a minimum width: 7 gives TARV0007.DAT and 12345 gives TARV12345.DAT.
    return QStringLiteral("TARV%1.DAT").arg(number, 4, 10, QLatin1Char('0'));
}

QString NextEvaluationFilePath(const QString &folder, bool saveFiles)
{
    const QDir dir(folder);
    if (!saveFiles)
        return dir.filePath(EvaluationFileName(0));
    // The search starts at 0 on each call, so gaps are filled: with 0000 and 0002 present the
    // result is 0001. Stopping below the largest qint32 keeps the increment from overflowing.
    for (qint32 number = 0; number < std::numeric_limits<qint32>::max(); ++number) {
        const QString path = dir.filePath(EvaluationFileName(number));
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}

EvaluationDataResult WriteEvaluationData(db::Connection &database, const EvaluationRequest &request)
{
    // The outcome starts as Failed, so the error returns below need to set just the failure text.
    EvaluationDataResult result;
    db::Error error;
    const auto rows = database.Select(EvaluationQuery(request.variable), {}, &error);
    if (!rows) {
        result.failure = QStringLiteral("The Period table could not be read: ") + error.description;
        return result;
    }
    // Counts the rows as read, usable or not.
    result.records = static_cast<int>(rows->Count());
    if (result.records < MinimumEvaluationPoints) {
        result.outcome = EvaluationDataResult::Outcome::TooFewRecords;
        return result;
    }
    QString problem;
    const std::vector<EvaluationPair> pairs = EvaluationPairs(*rows, request, &problem);
    if (!problem.isEmpty()) {
        result.failure = problem;
        return result;
    }
    const QString path = NextEvaluationFilePath(request.folder, request.saveFiles);
    if (path.isEmpty()) {
        result.failure = QStringLiteral("Every data file number is taken in '") + request.folder + QStringLiteral("'.");
        return result;
    }
    try {
        rt::SeqWriter out(std::filesystem::path(QFile::encodeName(path).toStdString()));
        out.Print(EvaluationFileBytes(request.program, pairs));
        out.Commit();
    } catch (const rt::RuntimeError &e) {
        result.failure = QStringLiteral("The data file '") + path + QStringLiteral("' could not be written: ") +
                         QString::fromStdString(e.description());
        return result;
    } catch (const std::exception &e) {
        result.failure = QStringLiteral("The data file '") + path + QStringLiteral("' could not be written: ") +
                         QString::fromLocal8Bit(e.what());
        return result;
    }
    result.outcome = EvaluationDataResult::Outcome::Written;
    result.path = path;
    // Skipped records can leave fewer points than MinimumEvaluationPoints, even 0, in a file
    // reported as Written; the caller has to test dataPoints.
    result.dataPoints = static_cast<int>(pairs.size());
    return result;
}

} // namespace tarv
