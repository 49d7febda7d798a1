// The evaluation data file: its bytes in both layouts, which records give a row and what values they
// give, the file numbering, and files that cannot be read or written.

#include "evaluation_fixture.h"

#include "exchange/EvaluationDataFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarv;
using namespace tarv::test::evaluation;

namespace {

// Checks evaluation data files by two routes. The fixture tests make a real database in a
// temporary folder, have WriteEvaluationData read it through a read-only connection, and compare
// the result and the bytes on disk with text built by Row. The EvaluationVariables tests need no
// database: RowsOf builds the query result in memory and EvaluationPairs turns it into predicted
// and observed pairs, so selection, shrinking and units are checked apart from file handling.
// Expected numbers are spelled as text on the file side and compared as doubles on the pair side.
const std::string Empties = ",\"\",\"\",\"\",\"\"\r\n";

// Takes numbers already spelled as the file should hold them, so a test pins the formatting as
// well as the value. Row("1.3", "1.44") gives 1.3,"",1.44,"","","","" and a CR LF: seven fields,
// with values in the first and third.
std::string Row(const char *predicted, const char *observed)
{
    return std::string(predicted) + ",\"\"," + observed + Empties;
}

// The seven usable rows of TenPeriodsSevenUsable for "ADG", observed gains shrunk by 0.96.
std::string SevenAdgRows()
{
    // 1.375 x 0.96 is 1.3199999999999998, which 15 digits would not give back.
    return Row("1.3", "1.44") + Row("1.2", "1.2") + Row("1.1", ".96") + Row("1.45", "1.536") +
           Row("1.35", "1.3199999999999998") +
           Row("1.5", "1.68") + Row(".9", ".768");
}

// Fields not set here keep their defaults. The expected rows rely on observedAdgIsShrunk being off
// by default, as 1.5 is expected to come out as 1.5 x 0.96 = 1.44.
EvaluationRequest AdgRequest(const QString &folder, EvaluationProgram program)
{
    EvaluationRequest r;
    r.variable = EvaluationVariable::Adg;
    r.program = program;
    r.saveFiles = false;
    r.shrinkFactor = 0.96;
    r.folder = folder;
    return r;
}

// Keeps the database in the temporary folder itself and the data files in its "out" subfolder, so
// a listing of "out" shows just what the writer left there.
class EvaluationDataFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // usable temporary folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Uses the same path on every call, so a second call in one test replaces the first database.
    // Removing the old file first keeps its records out of the new one.
    QString Database(const std::vector<PeriodValues> &periods)
    {
        const QString path = dir.filePath(QStringLiteral("Herd.MDB"));
        QFile::remove(path);
        MakeEvaluationDatabase(path, periods);
        return path;
    }
    // Opens the database read-only, so writing the data file must work without changing the
    // database. A failed open is recorded with EXPECT because ASSERT cannot be used in a function
    // that returns a value; the caller then gets a default result.
    EvaluationDataResult Write(const QString &database, const EvaluationRequest &request)
    {
        db::Error e;
        auto c = db::Connection::Open(database, &e, db::Connection::Access::ReadOnly);
        EXPECT_TRUE(c) << e.description.toStdString();
        return c ? WriteEvaluationData(*c, request) : EvaluationDataResult{};
    }
    // Forms the path as folder, slash and name. Tests compare it as a string with the path in the
    // result, so the two must be spelled alike.
    QString Out(const QString &name) const { return dir.filePath(QStringLiteral("out/") + name); }

    // Must stay declared before folder: members are initialised in declaration order, and the
    // initialiser of folder uses dir.
    QTemporaryDir dir;
    // Creates the subfolder while the fixture is constructed, so tests can put earlier files there
    // before the first Write.
    QString folder = [this] {
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        return dir.filePath(QStringLiteral("out"));
    }();
};

// Three of the ten records drop out for different reasons: the fourth has a Null predicted gain,
// the sixth an observed gain of 0 and the eighth a predicted gain of -0.2.
TEST_F(EvaluationDataFile, BothLayoutsCountTheRowsOfTheUsableRecords)
{
    const QString database = Database(TenPeriodsSevenUsable());

    EvaluationDataResult perclar = Write(database, AdgRequest(folder, EvaluationProgram::Perclar));
    ASSERT_EQ(perclar.outcome, EvaluationDataResult::Outcome::Written) << perclar.failure.toStdString();
    EXPECT_EQ(perclar.path, Out(QStringLiteral("TARV0000.DAT")));
    // records counts what was read, dataPoints the rows written, so 10 and 7 differ by the three
    // left out.
    EXPECT_EQ(perclar.records, 10);
    EXPECT_EQ(perclar.dataPoints, 7);
    EXPECT_EQ(FileBytes(perclar.path), "1,0,35\r\n7\r\n" + SevenAdgRows());

    // With saveFiles off this second run takes the same path as the first and replaces its file,
    // which the path comparison below confirms.
    EvaluationDataResult qor = Write(database, AdgRequest(folder, EvaluationProgram::Qor));
    ASSERT_EQ(qor.outcome, EvaluationDataResult::Outcome::Written) << qor.failure.toStdString();
    EXPECT_EQ(qor.path, perclar.path);
    EXPECT_EQ(qor.dataPoints, 7);
    // Only the lines ahead of the rows differ between the layouts; here the count stands after "N=
    // " and a "Data:" line follows. The rows are byte for byte the same.
    EXPECT_EQ(FileBytes(qor.path), "2,0,0\r\nN= 7\r\nData:\r\n" + SevenAdgRows());
    // Nothing but the data file is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TARV0000.DAT")});
}

// The minimum of four applies to the records read, not to the rows they give.
TEST_F(EvaluationDataFile, FewerThanFourRecordsWriteNothingAndFewerThanFourRowsAreKept)
{
    const std::string old = "earlier content\r\n";
    WriteBytes(Out(QStringLiteral("TARV0000.DAT")), old);

    auto periods = TenPeriodsSevenUsable();
    // The first three records are all usable, so the refusal can come only from the number of
    // records. The earlier file must survive it.
    periods.resize(3);
    EvaluationDataResult three = Write(Database(periods), AdgRequest(folder, EvaluationProgram::Perclar));
    EXPECT_EQ(three.outcome, EvaluationDataResult::Outcome::TooFewRecords);
    EXPECT_EQ(three.records, 3);
    EXPECT_EQ(FileBytes(Out(QStringLiteral("TARV0000.DAT"))), old);

    // Four records of which three are usable: the file is written all the same.
    periods = TenPeriodsSevenUsable();
    // The fourth record has no predicted gain, so four records pass the minimum but give three
    // rows.
    periods.resize(4);
    EvaluationDataResult four = Write(Database(periods), AdgRequest(folder, EvaluationProgram::Perclar));
    ASSERT_EQ(four.outcome, EvaluationDataResult::Outcome::Written);
    EXPECT_EQ(four.dataPoints, 3);
    EXPECT_EQ(FileBytes(four.path), "1,0,35\r\n3\r\n" + Row("1.3", "1.44") + Row("1.2", "1.2") + Row("1.1", ".96"));
}

TEST_F(EvaluationDataFile, SavedFilesTakeTheFirstFreeNumberOtherwiseNumberZeroIsReplaced)
{
    const QString database = Database(TenPeriodsSevenUsable());
    WriteBytes(Out(QStringLiteral("TARV0000.DAT")), "zero");
    WriteBytes(Out(QStringLiteral("TARV0001.DAT")), "one");
    // Leaves a gap at 2 below a taken 3. The first free number is then 2, while one past the
    // highest would be 4.
    WriteBytes(Out(QStringLiteral("TARV0003.DAT")), "three");

    EvaluationRequest request = AdgRequest(folder, EvaluationProgram::Perclar);
    request.saveFiles = true;
    EvaluationDataResult saved = Write(database, request);
    EXPECT_EQ(saved.path, Out(QStringLiteral("TARV0002.DAT")));
    EXPECT_EQ(FileBytes(Out(QStringLiteral("TARV0000.DAT"))), "zero");
    EXPECT_EQ(FileBytes(Out(QStringLiteral("TARV0001.DAT"))), "one");

    // Numbers 0 to 3 are all taken by now, yet without saving the file goes to number zero and
    // "zero" is overwritten. Nothing else in the request changed, so the bytes equal those of the
    // saved file.
    request.saveFiles = false;
    EvaluationDataResult replaced = Write(database, request);
    EXPECT_EQ(replaced.path, Out(QStringLiteral("TARV0000.DAT")));
    EXPECT_EQ(FileBytes(replaced.path), FileBytes(saved.path));

    // The number is padded to at least four digits but not cut: 7 becomes 0007, and 10000 keeps
    // its five digits.
    EXPECT_EQ(EvaluationFileName(7), QStringLiteral("TARV0007.DAT"));
    EXPECT_EQ(EvaluationFileName(10000), QStringLiteral("TARV10000.DAT"));
}

TEST_F(EvaluationDataFile, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays)
{
    const QString database = Database(TenPeriodsSevenUsable());
    const QString target = Out(QStringLiteral("TARV0000.DAT"));
    WriteBytes(target, "kept");
    // Only the file is made read-only; its folder still accepts new files. The write must fail all
    // the same, not succeed by putting a new file in the old one's place.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    EvaluationDataResult result = Write(database, AdgRequest(folder, EvaluationProgram::Perclar));
    EXPECT_EQ(result.outcome, EvaluationDataResult::Outcome::Failed);
    EXPECT_TRUE(result.failure.startsWith(QStringLiteral("The data file '") + target + QStringLiteral("' could not be written: ")))
        << result.failure.toStdString();
    EXPECT_EQ(FileBytes(target), "kept");
    // A failed write must not leave a temporary file beside the old one, hidden files included.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TARV0000.DAT")});

    EvaluationRequest missingFolder = AdgRequest(dir.filePath(QStringLiteral("no such folder")), EvaluationProgram::Qor);
    EXPECT_EQ(Write(database, missingFolder).outcome, EvaluationDataResult::Outcome::Failed);
}

// A failed read yields no records either, so it must be told apart from a short table by its
// outcome and text.
TEST_F(EvaluationDataFile, APeriodTableThatCannotBeReadIsAFailureNotTooFewRecords)
{
    const QString database = Database(TenPeriodsSevenUsable());
    {
        // Opened with the default access, since dropping a table needs write access. The block
        // closes this connection before Write opens its own.
        auto c = db::Connection::Open(database);
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->Execute(QStringLiteral("DROP TABLE Period")));
    }
    EvaluationRequest request = AdgRequest(folder, EvaluationProgram::Perclar);
    request.variable = EvaluationVariable::DailyDmi;
    EvaluationDataResult result = Write(database, request);
    EXPECT_EQ(result.outcome, EvaluationDataResult::Outcome::Failed);
    EXPECT_TRUE(result.failure.startsWith(QStringLiteral("The Period table could not be read: "))) << result.failure.toStdString();
    EXPECT_TRUE(result.failure.contains(QStringLiteral("no such table"))) << result.failure.toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// ---- which records give a row, and their values ----

db::Rows RowsOf(const std::vector<PeriodValues> &periods)
{
    db::Rows rows;
    auto columns = std::make_shared<db::Columns>();
    // The names must stay in the same order as the values pushed for each record below, because a
    // row holds its values by position.
    columns->names = {QStringLiteral("pDMI"), QStringLiteral("oDMI"), QStringLiteral("pTotalDMI"), QStringLiteral("DOF"),
                      QStringLiteral("pADG"), QStringLiteral("oADG"), QStringLiteral("Metric")};
    rows.columns = columns;
    for (const PeriodValues &p : periods)
        rows.rows.push_back({p.pDMI, p.oDMI, p.pTotalDMI, p.DOF, p.pADG, p.oADG, p.metric ? 1 : 0});
    return rows;
}

// One record, the settings it is read with and the pair it should give. Unusable cases leave
// predicted and observed at 0, which are then not compared. The records list six values and so
// keep metric at true, which leaves unit conversion out of this table.
struct VariableCase {
    const char *what;
    EvaluationVariable variable;
    bool alwaysPredictedAdg;
    bool observedAdgIsShrunk;
    PeriodValues record;
    bool usable;
    double predicted = 0, observed = 0;
};

TEST(EvaluationVariables, WhichRecordsGiveARowAndWhatTheyGive)
{
    using V = EvaluationVariable;
    // Record values run pDMI, oDMI, pTotalDMI, DOF, pADG, oADG. Total DMI compares the stored 1200
    // with 9.5 x 120 = 1140. FC divides intake by gain and FE gain by intake; with
    // alwaysPredictedAdg the predicted gain serves both sides, otherwise the observed side uses
    // 1.5 x 0.96 = 1.44, or 1.5 when it is stored shrunk.
    const VariableCase cases[] = {
        {"daily DMI", V::DailyDmi, true, false, {9.7, 9.0, Null, Null, Null, Null}, true, 9.7, 9.0},
        {"daily DMI, no observed intake", V::DailyDmi, true, false, {9.7, Null, Null, Null, 1.2, 1.1}, false},
        {"total DMI: observed daily intake over the days", V::TotalDmi, true, false, {Null, 9.5, 1200, 120, Null, Null}, true, 1200, 1140},
        {"total DMI without days", V::TotalDmi, true, false, {Null, 9.5, 1200, Null, Null, Null}, false},
        {"total DMI, zero days", V::TotalDmi, true, false, {Null, 9.5, 1200, 0, Null, Null}, false},
        {"ADG, full-weight gain shrunk", V::Adg, true, false, {Null, Null, Null, Null, 1.3, 1.5}, true, 1.3, 1.44},
        {"ADG, shrunk gain as stored", V::Adg, true, true, {Null, Null, Null, Null, 1.3, 1.5}, true, 1.3, 1.5},
        {"ADG, negative predicted", V::Adg, true, false, {Null, Null, Null, Null, -1.3, 1.5}, false},
        {"ADG, negative observed", V::Adg, true, false, {Null, Null, Null, Null, 1.3, -1.5}, false},
        {"FC, predicted ADG, no observed ADG", V::FeedConversion, true, false, {8.1, 9.0, Null, Null, 1.3, Null}, true, 8.1 / 1.3, 9.0 / 1.3},
        {"FC, observed ADG, none stored", V::FeedConversion, false, false, {8.1, 9.0, Null, Null, 1.3, Null}, false},
        {"FC, observed ADG shrunk", V::FeedConversion, false, false, {8.1, 9.0, Null, Null, 1.3, 1.5}, true, 8.1 / 1.3, 9.0 / 1.44},
        {"FC, zero predicted ADG", V::FeedConversion, true, false, {8.1, 9.0, Null, Null, 0.0, 1.5}, false},
        {"FC, negative predicted ADG, observed ADG", V::FeedConversion, false, false, {8.1, 9.0, Null, Null, -1.3, 1.5}, false},
        {"FE, predicted ADG", V::FeedEfficiency, true, false, {8.1, 9.0, Null, Null, 1.3, 1.5}, true, 1.3 / 8.1, 1.3 / 9.0},
        {"FE, observed ADG as stored", V::FeedEfficiency, false, true, {8.1, 9.0, Null, Null, 1.3, 1.5}, true, 1.3 / 8.1, 1.5 / 9.0},
        {"FE, zero predicted ADG", V::FeedEfficiency, false, true, {8.1, 9.0, Null, Null, 0.0, 1.5}, false},
        {"FE, no predicted intake", V::FeedEfficiency, true, false, {Null, 9.0, Null, Null, 1.3, 1.5}, false},
    };
    for (const VariableCase &c : cases) {
        EvaluationRequest request;
        request.variable = c.variable;
        request.alwaysPredictedAdg = c.alwaysPredictedAdg;
        request.observedAdgIsShrunk = c.observedAdgIsShrunk;
        request.shrinkFactor = 0.96;
        QString problem;
        const auto pairs = EvaluationPairs(RowsOf({c.record}), request, &problem);
        // Leaving out an unusable record is normal, so it must not set a problem text.
        EXPECT_TRUE(problem.isEmpty()) << c.what;
        // Has to be an ASSERT: pairs[0] is read below and does not exist if the list is empty.
        ASSERT_EQ(pairs.size(), c.usable ? 1u : 0u) << c.what;
        if (c.usable) {
            EXPECT_DOUBLE_EQ(pairs[0].predicted, c.predicted) << c.what;
            EXPECT_DOUBLE_EQ(pairs[0].observed, c.observed) << c.what;
        }
    }
    // The written forms: 15 significant digits where they read back to the value, else the 16 or 17 that do.
    const std::string fc = EvaluationFileBytes(EvaluationProgram::Perclar, {{8.1 / 1.3, 9.0 / 1.3}, {1.3 / 8.1, 1.2}});
    // A value below 1 is written without its leading zero. 8.1 / 1.3 is spelled with 15 digits,
    // while 9.0 / 1.3 and 1.3 / 8.1 need 17.
    EXPECT_EQ(fc, "1,0,35\r\n2\r\n" + Row("6.23076923076923", "6.9230769230769225") + Row(".16049382716049385", "1.2"));
}

TEST(EvaluationVariables, MixedUnitsCompareEnglishPairsInKilograms)
{
    // One metric and one English record. Conversion depends on both kinds being present, and then
    // only the English one changes: its 22.0 becomes 22.0 x 0.4536 = 9.9792, while 10.0 stays.
    const std::vector<PeriodValues> mixed = {
        {10.0, 9.0, 1200, 120, 1.5, 1.6, true},
        {22.0, 20.0, 2640, 120, 3.3, 3.5, false},
    };
    EvaluationRequest request;
    request.poundsToKilograms = 0.4536;
    request.shrinkFactor = 0.96;

    request.variable = EvaluationVariable::DailyDmi;
    auto pairs = EvaluationPairs(RowsOf(mixed), request);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_DOUBLE_EQ(pairs[0].predicted, 10.0);
    EXPECT_DOUBLE_EQ(pairs[1].predicted, 22.0 * 0.4536);
    EXPECT_DOUBLE_EQ(pairs[1].observed, 20.0 * 0.4536);

    request.variable = EvaluationVariable::TotalDmi;
    pairs = EvaluationPairs(RowsOf(mixed), request);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_DOUBLE_EQ(pairs[1].predicted, 2640 * 0.4536);
    // Days carry no weight unit, so the factor applies once: 20.0 x 120 = 2400, and x 0.4536 gives
    // 1088.64.
    EXPECT_DOUBLE_EQ(pairs[1].observed, 20.0 * 120 * 0.4536);

    request.variable = EvaluationVariable::Adg;
    pairs = EvaluationPairs(RowsOf(mixed), request);
    ASSERT_EQ(pairs.size(), 2u);
    // Shrinking and conversion both apply to an observed gain: 3.5 x 0.96 = 3.36, and x 0.4536
    // gives 1.524096.
    EXPECT_DOUBLE_EQ(pairs[1].observed, 3.5 * 0.96 * 0.4536);

    // Ratios of like units are the same in either unit.
    request.variable = EvaluationVariable::FeedConversion;
    pairs = EvaluationPairs(RowsOf(mixed), request);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_DOUBLE_EQ(pairs[1].predicted, 22.0 / 3.3);

    // A database in English units alone keeps its unit.
    request.variable = EvaluationVariable::DailyDmi;
    pairs = EvaluationPairs(RowsOf({mixed[1], mixed[1]}), request);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_DOUBLE_EQ(pairs[0].predicted, 22.0);

    // Without a conversion factor mixed records are refused, not compared.
    request.poundsToKilograms = 0;
    QString problem;
    // The whole set is refused, including the metric record that needs no conversion.
    EXPECT_TRUE(EvaluationPairs(RowsOf(mixed), request, &problem).empty());
    EXPECT_FALSE(problem.isEmpty());
}

TEST(EvaluationVariables, AShrinkFactorNotAboveZeroIsRefusedWhereObservedGainsAreShrunk)
{
    const std::vector<PeriodValues> one = {{8.1, 9.0, Null, Null, 1.3, 1.5}};
    EvaluationRequest request;
    request.shrinkFactor = 0;
    QString problem;
    for (const auto variable : {EvaluationVariable::Adg, EvaluationVariable::FeedConversion}) {
        request.variable = variable;
        // Makes feed conversion use the observed gain, and with it the factor. Daily gain needs
        // the observed value whatever this flag says.
        request.alwaysPredictedAdg = false;
        EXPECT_TRUE(EvaluationPairs(RowsOf(one), request, &problem).empty());
        EXPECT_EQ(problem, QStringLiteral("The full to shrunk body weight factor of the model settings is not above 0."));
    }
    // Where no observed gain is used, the factor does not matter.
    problem.clear();
    // The variable is still FeedConversion from the last turn of the loop, so the predicted gain
    // now serves both sides and the factor of 0 is not used.
    request.alwaysPredictedAdg = true;
    EXPECT_EQ(EvaluationPairs(RowsOf(one), request, &problem).size(), 1u);
    // A gain stored as shrunk is taken as it is, so even the daily gain comparison passes with a
    // factor of 0.
    request.observedAdgIsShrunk = true;
    request.variable = EvaluationVariable::Adg;
    EXPECT_EQ(EvaluationPairs(RowsOf(one), request, &problem).size(), 1u);
    EXPECT_TRUE(problem.isEmpty());
}

} // namespace
