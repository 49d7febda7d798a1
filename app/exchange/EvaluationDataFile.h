#pragma once
// The evaluation data file: one pair of predicted and observed values of one variable per usable Period
// record, in the layout of the chosen evaluation program, written as TARV<number>.DAT into the user
// files folder for that program to read.
//
// A record is usable when every value the variable needs is present and above 0. The header's count is
// the number of data rows. Observed gains are taken on the shrunk-weight basis. When the records mix
// metric and English units, the English pairs of intakes and gains are converted to kg; feed conversion
// and efficiency are ratios of like units and stay as they are.

#include "Database.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tarv {

// The variable to evaluate, as the window's "Option1" buttons are indexed.
enum class EvaluationVariable { DailyDmi = 0, TotalDmi = 1, Adg = 2, FeedConversion = 3, FeedEfficiency = 4 };
// The evaluation program, which is also the layout of its data file ("Option2").
enum class EvaluationProgram { Perclar = 0, Qor = 1 };

// The fewest Period records, and the fewest data rows, that an evaluation takes.
inline constexpr int MinimumEvaluationPoints = 4;

struct EvaluationRequest {
    EvaluationVariable variable = EvaluationVariable::DailyDmi;
    EvaluationProgram program = EvaluationProgram::Perclar;
    // "Save files?": the first unused file number; otherwise always 0000, replacing that file.
    bool saveFiles = true;
    // "Always use predicted ADG": FC and FE take the predicted ADG on the observed side too.
    bool alwaysPredictedAdg = true;
    // Full to shrunk body weight (model settings item 13) and whether the stored observed gains are
    // shrunk-weight gains already ("Observed ADG is shrunk BW?").
    double shrinkFactor = 0.96;
    bool observedAdgIsShrunk = false;
    // lb to kg (model settings item 15), for records that mix units.
    double poundsToKilograms = 0.4536;
    // The folder the file is written into (the user files folder).
    QString folder;
};

struct EvaluationPair {
    double predicted = 0;
    double observed = 0;
};

// The select that reads a variable's values (and each record's unit flag) from Period.
QString EvaluationQuery(EvaluationVariable variable);

// The pairs of the usable records, in the order of the rows. Factors that the variable needs and that
// are not above 0 give an empty result and *problem says which.
std::vector<EvaluationPair> EvaluationPairs(const db::Rows &rows, const EvaluationRequest &request,
                                            QString *problem = nullptr);

// The file's bytes: the program's header with the number of pairs, then one row per pair.
std::string EvaluationFileBytes(EvaluationProgram program, const std::vector<EvaluationPair> &pairs);

// "TARV" and the number with at least four digits (zeros in front) and ".DAT".
QString EvaluationFileName(qint32 number);
// The file the next evaluation writes in folder: with saveFiles the first number from 0000 up whose file
// does not exist, else number 0000. Empty when every number is taken.
QString NextEvaluationFilePath(const QString &folder, bool saveFiles);

struct EvaluationDataResult {
    enum class Outcome {
        Written,         // path and dataPoints tell what was written
        TooFewRecords,   // the query gave fewer than four records: nothing written
        Failed,          // failure says why; no file was written or changed
    };
    Outcome outcome = Outcome::Failed;
    QString path;
    int records = 0;
    int dataPoints = 0;
    QString failure;
};

// Reads the variable's records from the open database and writes the data file whole (a temporary file
// renamed over the target), or reports why it wrote nothing.
EvaluationDataResult WriteEvaluationData(db::Connection &database, const EvaluationRequest &request);

} // namespace tarv
