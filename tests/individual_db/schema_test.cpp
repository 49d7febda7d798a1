// The database that New makes, as its readers rely on it: tables, fields, kinds, computed positions,
// descriptions, and every stored query with its parameters, columns and row order.

#include "support_Fixture.h"

#include "individual_db/DatabaseFiles.h"

#include <QDate>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// What one table is expected to look like. Positions count from 0 in the order of SQLite's column
// ids, so 0 is the key field.
struct Layout {
    const char *table;
    // Not a full list: positions left out here are not checked by name.
    std::vector<std::pair<int, const char *>> named;   // position -> field
    // Checked against the table's length: position 38 in Animal, for example, needs at least 39
    // fields.
    std::vector<int> computed;                          // positions of the computed fields
    // Both ends are included. For Diet, 1 to 10 covers ten inputs and stops before the first
    // computed position, 11.
    int inputsFrom, inputsTo;                           // the inputs before them
};

// Returns the field names so that an index in the list equals the field's position in the table.
// An unknown table gives no rows and so an empty list. The select itself must succeed, because its
// result is used unchecked.
QStringList FieldsOf(db::Connection &c, const QString &table)
{
    QStringList names;
    const auto rows = c.Select(QStringLiteral("SELECT name FROM pragma_table_info(:t) ORDER BY cid"), {{QStringLiteral("t"), table}});
    for (size_t i = 0; i < rows->Count(); ++i)
        names << rows->At(i).Value(0).toString();
    return names;
}

// Returns the type as written in the table's declaration, not the storage class of a stored value.
// A field that does not exist, or a select that fails, gives an empty string, so the caller's
// comparison fails with a message instead of a crash.
QString TypeOf(db::Connection &c, const QString &table, const QString &field)
{
    const auto rows = c.Select(QStringLiteral("SELECT type FROM pragma_table_info(:t) WHERE name = :f"),
                               {{QStringLiteral("t"), table}, {QStringLiteral("f"), field}});
    return rows && !rows->Empty() ? rows->At(0).Value(0).toString() : QString();
}

} // namespace

// Readers address fields by position as well as by name, so inserting or moving a field in one of
// these tables must show up here.
TEST(Schema, TablesFieldsPositionsAndDescriptions)
{
    // Declared before the connection so that it is destroyed after it: the connection goes first,
    // then the directory and the file in it are removed.
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("New.MDB")));
    // ASSERT leaves the test at once; the code below dereferences c.
    ASSERT_TRUE(c);
    const Layout layouts[] = {
        {"Pen", {{0, "PenRecord"}, {1, "PenID"}}, {5, 6}, 1, 4},
        {"Owner", {{0, "OwnerRecord"}}, {}, 1, 4},
        {"Diet", {{0, "DietRecord"}, {1, "PenRecord"}, {2, "iDate"}, {3, "Days"}, {4, "Animals"}, {5, "Metric"}, {14, "DietCost"}},
         {11, 12, 13, 14, 15, 16, 17}, 1, 10},
        {"Feed", {{0, "FeedRecord"}, {1, "DietRecord"}}, {6, 7, 8, 9}, 1, 5},
        {"Animal",
         {{0, "AnimalRecord"}, {1, "AnimalID"}, {2, "PenID"}, {5, "Metric"}, {28, "cAFSBW"}, {29, "HCW"}, {30, "EBF"}, {31, "CF"}, {32, "rFAT"}},
         {28, 30, 31, 34, 35, 36, 37, 38}, 1, 27},
        {"Period", {{0, "PeriodRecord"}, {1, "AnimalRecord"}, {2, "PerDate"}, {3, "PerBW"}, {4, "IspBWShrunk"}, {5, "Metric"}, {7, "oDMI"}},
         {7, 8, 9, 10}, 1, 6},
    };
    for (const Layout &l : layouts) {
        const QString table = QString::fromLatin1(l.table);
        const QStringList fields = FieldsOf(*c, table);
        // value() gives an empty string for a position past the end, so a table that is too short
        // fails the comparison instead of reading outside the list.
        for (const auto &[position, name] : l.named)
            EXPECT_EQ(fields.value(position), QString::fromLatin1(name)) << l.table << " " << position;
        for (int p : l.computed)
            EXPECT_LT(p, fields.size()) << l.table;
        // The key is numbered by the database and never given again.
        EXPECT_EQ(TypeOf(*c, table, fields.first()), QStringLiteral("INTEGER"));
        // Every field has a description.
        for (const QString &field : fields) {
            // The count must be exactly 1, which catches a duplicated description as well as a
            // missing one.
            const auto d = c->Select(QStringLiteral("SELECT Description FROM FieldDescription WHERE TableName = :t AND FieldName = :f"),
                                     {{QStringLiteral("t"), table}, {QStringLiteral("f"), field}});
            EXPECT_TRUE(d && d->Count() == 1 && !d->At(0).Value(0).toString().isEmpty()) << l.table << "." << field.toStdString();
        }
        // Computed positions are described as computed; the inputs before them are not (Diet and Period
        // carry inputs among the computed ones, as their descriptions say).
        for (int p = l.inputsFrom; p <= l.inputsTo && p < fields.size(); ++p) {
            // The loop's second bound keeps fields.at(p) inside the list when a table has fewer
            // fields than its layout says.
            const auto d = c->Select(QStringLiteral("SELECT Description FROM FieldDescription WHERE TableName = :t AND FieldName = :f"),
                                     {{QStringLiteral("t"), table}, {QStringLiteral("f"), fields.at(p)}});
            // The match is on the start of the text and respects letter case, so "Computed"
            // further inside an input's description does no harm.
            EXPECT_FALSE(d->At(0).Value(0).toString().startsWith(QLatin1String("Computed"))) << l.table << " " << p;
        }
    }
    // Field kinds that the readers tell apart.
    const struct { const char *table, *field, *type; } kinds[] = {
        {"Animal", "iEBFo", "DOUBLE"}, {"Animal", "Metric", "BOOLEAN"}, {"Animal", "iDate", "DATE"}, {"Animal", "oDOF", "FLOAT"},
        {"Animal", "AnimalID", "TEXT"}, {"Animal", "Flag1", "BOOLEAN"}, {"Projection", "DOF", "INTEGER"},
        {"Projection", "BrkEven", "INTEGER"}, {"Projection", "SRu Body ADG", "DOUBLE"}, {"Period", "grosssale", "DOUBLE"},
        {"Period", "RunTotalCost", "DOUBLE"}, {"Projection", "RunBrkEven", "INTEGER"},
    };
    // The declared name is compared, not how SQLite treats it: FLOAT and DOUBLE both get REAL
    // affinity, yet exchanging them fails here.
    for (const auto &k : kinds)
        EXPECT_EQ(TypeOf(*c, QString::fromLatin1(k.table), QString::fromLatin1(k.field)), QString::fromLatin1(k.type))
            << k.table << "." << k.field;
    // Projection and Period carry the same result fields.
    QStringList periodResults = FieldsOf(*c, QStringLiteral("Period")).mid(8);
    // The first 8 fields of Period and the first 6 of Projection are their own; what follows must
    // match. With 48 shared results, Period has 56 fields and Projection 54.
    QStringList projectionResults = FieldsOf(*c, QStringLiteral("Projection")).mid(6);
    // List equality covers order as well as names, so the same fields in another order fail.
    EXPECT_EQ(periodResults, projectionResults);
    // Catches a result field added to or dropped from both tables alike, which the comparison
    // above would let through.
    EXPECT_EQ(projectionResults.size(), 48);
}

// SQLite's type affinity alone converts what it can and stores the rest as it is, so 'heavy' would
// fit into a DOUBLE field. These cases need the tables themselves to refuse such values, whichever
// program writes them.
TEST(Schema, NoWriterStoresAValueOfTheWrongKind)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("New.MDB")));
    ASSERT_TRUE(c);
    // Each statement sets a single field, so a refusal can be traced to that field. The dates test
    // the calendar as well as the form: '2024-02-30' is well formed but names no real day.
    const struct { const char *sql; bool accepted; } cases[] = {
        {"INSERT INTO Animal (iBW) VALUES (450.5)", true},
        {"INSERT INTO Animal (iBW) VALUES ('heavy')", false},
        {"INSERT INTO Animal (iBW) VALUES ('450.5')", true},   // a number written as text is a number
        {"INSERT INTO Animal (Metric) VALUES (1)", true},
        {"INSERT INTO Animal (Metric) VALUES (2)", false},
        {"INSERT INTO Animal (Metric) VALUES ('True')", false},
        {"INSERT INTO Animal (iDate) VALUES ('2024-05-01')", true},
        {"INSERT INTO Animal (iDate) VALUES ('05/01/2024')", false},
        {"INSERT INTO Animal (iDate) VALUES ('2024-02-30')", false},
        {"INSERT INTO Animal (iDate) VALUES (45000)", false},
        {"INSERT INTO Animal (PenID) VALUES (1.5)", false},
        {"INSERT INTO Animal (PenID) VALUES (NULL)", true},
        {"INSERT INTO Projection (DOF) VALUES ('ten')", false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(c->Execute(QString::fromLatin1(k.sql)), k.accepted) << k.sql;
    // A date from the program is stored as an ISO date.
    EXPECT_TRUE(c->Execute(QStringLiteral("INSERT INTO Period (PerDate) VALUES (:d)"), {{QStringLiteral("d"), QDate(2024, 7, 9)}}));
    // Keys are never given again.
    ASSERT_TRUE(c->Execute(QStringLiteral("INSERT INTO Pen (PenID) VALUES (1); INSERT INTO Pen (PenID) VALUES (2); "
                                          "DELETE FROM Pen WHERE PenID = 2; INSERT INTO Pen (PenID) VALUES (3)")));
    // The first two pens get keys 1 and 2, and 2 is then deleted. A plain integer key would take
    // the highest key left plus one, which is 2 again; 3 shows that the used number is remembered.
    EXPECT_EQ(CountOf(*c, QStringLiteral("SELECT PenRecord FROM Pen WHERE PenID = 3")), 3);
}

// A new database starts from the template but must not pass for it: the mark is gone from the copy
// and still present in the template.
TEST(Schema, TemplateMarkAndVersion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("New.MDB"));
    auto c = NewDatabase(path);
    ASSERT_TRUE(c);
    EXPECT_EQ(CountOf(*c, QStringLiteral("SELECT COUNT(*) FROM DatabaseInfo WHERE Name = 'Template'")), 0);
    // The version is held twice, in SQLite's file header and as a row of DatabaseInfo (next
    // check). Both must say 1. CountOf serves here to read a single number, not a count.
    EXPECT_EQ(CountOf(*c, QStringLiteral("PRAGMA user_version")), 1);
    EXPECT_EQ(CountOf(*c, QStringLiteral("SELECT Value FROM DatabaseInfo WHERE Name = 'SchemaVersion'")), 1);
    // Opened for reading, since the template carries no write permission, as the last check of
    // this test requires.
    auto t = db::Connection::Open(TemplatePath(), nullptr, db::Connection::Access::ReadOnly);
    ASSERT_TRUE(t);
    EXPECT_EQ(CountOf(*t, QStringLiteral("SELECT COUNT(*) FROM DatabaseInfo WHERE Name = 'Template'")), 1);
    EXPECT_TRUE(IsTemplateFile(TemplatePath()));
    EXPECT_FALSE(IsTemplateFile(path));
    EXPECT_TRUE(IsWorkingDatabase(path));
    // The mask is nonzero if any one of the three write bits is set, so all of them must be clear.
    EXPECT_FALSE(QFileInfo(TemplatePath()).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

namespace {

// Spelled exactly as stored: the lookup accepts any letter case, but the name it returns is
// compared with these.
const char *const SelectNames[] = {"SelectPen", "SelectPenAnimal", "SelectPenAnimalPeriod", "SelectPenAnimalDiet",
                                   "SelectPenAnimalPeriodDiet", "SelectDistinctPenAnimalPeriodDiet", "DietFedCostSummary"};
const char *const ActionNames[] = {
    "ComputeDietCost1", "ComputeDietCost2", "ComputeDietCost3", "ComputeDietCost4", "UpdateDietCost",
    "UpdateDietCostConditional", "DeleteProjection", "DeletepADG", "DeleteEBFandCF", "ComputeMarblingScores",
    "ComputeMrbfromIMF", "UpdateEBFCarcassEnglish", "UpdateEBFCarcassEnglishBulls", "UpdateEBFUSEnglishBulls",
    "UpdateEBFCarcassEnglish_noLMA", "UpdateEBFCarcassMetric", "UpdateEBFCarcassMetricBulls", "UpdateEBFUSMetricBulls",
    "UpdateEBFCarcassMetric_noLMA", "UpdateEBFfromHCWandYGEnglish", "UpdateEBFfromHCWandYGMetric", "UpdateAFSBWUserShrunk",
    "UpdateAFSBWUserNotShrunk", "UpdateAFSBWCarcassMetricConditional", "UpdateAFSBWCarcassEnglishConditional",
    "UpdateAFSBWHipHeightMaleEnglishConditional", "UpdateAFSBWHipHeightFemaleEnglishConditional",
    "UpdateAFSBWHipHeightMaleMetricConditional", "UpdateAFSBWHipHeightFemaleMetricConditional",
    "UpdateAFSBWHipHeightMaleEnglish", "UpdateAFSBWHipHeightFemaleEnglish", "UpdateAFSBWHipHeightMaleMetric",
    "UpdateAFSBWHipHeightFemaleMetric", "UpdateAFSBWCarcassMetric", "UpdateAFSBWCarcassEnglish",
    "UpdateEBFandCFfromAFSBWEnglish", "UpdateEBFandCFfromAFSBWMetric", "CreateProjectionResultTemp",
    "CreatePerformanceResultTemp", "UpdateFeedFedAndCost", "UpdateFeedFedCost", "UpdateFeedFed"};

// Builds the names of the result queries: 3 fixed ones plus 2 modes x 7 groupings x 2 aggregates,
// 31 in all. One of them is ResultProjection_PenOwnerSexSum.
QStringList ResultNames()
{
    QStringList names = {QStringLiteral("ResultProjection_Individual"), QStringLiteral("ResultPerformance_Individual"),
                         QStringLiteral("ResultPerformance_Individual_AllPeriods")};
    for (const char *mode : {"Projection", "Performance"})
        for (const char *g : {"PenOwnerSex", "PenOwner", "PenSex", "Pen", "OwnerSex", "Owner", "Sex"})
            for (const char *agg : {"Sum", "Avg"})
                names << QStringLiteral("Result%1_%2%3").arg(QLatin1String(mode), QLatin1String(g), QLatin1String(agg));
    return names;
}

} // namespace

// Goes through the expected names one by one and also compares the total, so a missing query, a
// surplus one and a wrong kind each fail.
TEST(Schema, EveryStoredQueryByNameInAnyLetterCase)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("New.MDB")));
    ASSERT_TRUE(c);
    std::vector<std::pair<QString, QString>> expected;
    for (const char *n : SelectNames)
        expected.push_back({QString::fromLatin1(n), QStringLiteral("select")});
    for (const char *n : ActionNames)
        expected.push_back({QString::fromLatin1(n), QStringLiteral("action")});
    for (const QString &n : ResultNames())
        expected.push_back({n, QStringLiteral("result")});
    // Guards the lists above: 7 selects, 42 actions and 31 results. Adding a stored query means
    // adding its name to a list and raising both numbers.
    ASSERT_EQ(expected.size(), 80u);
    // The loop below finds queries that are missing; this count finds ones that nobody listed.
    EXPECT_EQ(CountOf(*c, QStringLiteral("SELECT COUNT(*) FROM StoredQuery")), 80);
    for (const auto &[name, kind] : expected) {
        for (const QString &spelling : {name, name.toLower(), name.toUpper()}) {
            const auto q = c->FindStored(spelling);
            // Has to be an ASSERT, as q is dereferenced next.
            ASSERT_TRUE(q) << spelling.toStdString();
            EXPECT_EQ(q->name, name);
            EXPECT_EQ(q->kind, kind) << name.toStdString();
        }
        // Parameterless selects are views that any SQLite tool reads; the rest is named SQL.
        const auto q = c->FindStored(name);
        // Asks SQLite's own catalogue, so that IsView is checked against what the file really
        // holds. The name is joined into the text, which works because none of the listed names
        // contains a quote.
        const bool view = CountOf(*c, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view' AND name = '") + name + "'") == 1;
        EXPECT_EQ(q->IsView(), view) << name.toStdString();
        // Holds in both directions: a select or result without parameters must be a view, and a
        // query with parameters, or an action, must not be one.
        EXPECT_EQ(view, q->parameters.isEmpty() && kind != QLatin1String("action")) << name.toStdString();
    }
    // An unknown name gives an empty result that callers can test.
    EXPECT_FALSE(c->FindStored(QStringLiteral("NoSuchQuery")));
    // Compared as lists, so the order of the parameters counts too.
    const struct { const char *name; QStringList parameters; } params[] = {
        {"SelectPenAnimal", {"PenRecordID"}},
        {"SelectPenAnimalPeriod", {"PenRecordID", "AnimalRecordID"}},
        {"SelectPenAnimalDiet", {"PenRecordID", "AnimalRecordID"}},
        {"SelectPenAnimalPeriodDiet", {"PenRecordID", "AnimalRecordID", "PeriodDate"}},
        {"SelectDistinctPenAnimalPeriodDiet", {"PenRecordID"}},
        {"DietFedCostSummary", {"PenRecordID"}},
    };
    // Dereferenced without a test because the loop above has already found each of these names.
    for (const auto &p : params)
        EXPECT_EQ(c->FindStored(QString::fromLatin1(p.name))->parameters, p.parameters) << p.name;
}

// Runs the selects on the fixture's rows and checks the columns, row counts and row order, then
// the date limits of the diet queries and the error for a missing parameter.
TEST(Schema, SelectsGiveTheColumnsReadersUseInTheirOrder)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("New.MDB")));
    ASSERT_TRUE(c);
    FillFixture(*c);
    // Despite the parameter's name, 101 is not the record key: the diets inserted further down
    // reach this same pen through PenRecord 1.
    const db::Params pen101 = {{QStringLiteral("PenRecordID"), 101}};
    const db::Params steer = {{QStringLiteral("PenRecordID"), 101}, {QStringLiteral("AnimalRecordID"), qlonglong(MetricSteer)}};
    const db::Params weighing = {{QStringLiteral("PenRecordID"), 101}, {QStringLiteral("AnimalRecordID"), qlonglong(MetricSteer)},
                                 {QStringLiteral("PeriodDate"), QDate(2024, 3, 15)}};
    const struct {
        const char *name;
        db::Params params;
        // Names such as "Diet.iDate" and "Animal.iDate" are whole column names; the prefix keeps
        // apart fields that two joined tables share.
        QStringList columns;
        const char *orderColumn;   // ascending over the rows
        size_t rows;
    } cases[] = {
        {"SelectPen", {}, {"PenID"}, "PenID", 2},
        {"SelectPenAnimal", pen101, {"AnimalRecord", "AnimalID", "iDate", "Sex", "Metric", "iBW", "cAFSBW", "oDOF", "Flag1", "iEBFo"}, "AnimalRecord", 4},
        {"SelectPenAnimalPeriod", steer, {"PerDate", "PeriodRecord", "PerBW", "IspBWShrunk", "Period.Metric", "OwnerRecord", "Sex", "animal.metric"}, "PerDate", 2},
        {"SelectPenAnimalDiet", steer,
         {"Days", "Animal.iDate", "Ionophore", "Diet.iDate", "BCS", "Activity", "HideCode", "Diet.Metric", "Me", "NEm", "NEg",
          "DietCost", "OwnerRecord", "Sex", "animal.metric"},
         "Diet.iDate", 2},
        {"SelectPenAnimalPeriodDiet", weighing,
         {"Days", "Animal.iDate", "Ionophore", "Diet.iDate", "RDMI", "BCS", "Activity", "HideCode", "Diet.Metric", "Me", "NEm", "NEg",
          "DietCost", "PerDate", "oDMI", "oADG", "PerBW", "IspBWShrunk", "Period.Metric", "HCW", "animal.metric"},
         "Diet.iDate", 2},
        {"SelectDistinctPenAnimalPeriodDiet", pen101,
         {"animal.metric", "pTotalDMI", "pFeedCost", "PeriodRecord", "Animal.AnimalRecord", "Animal.AnimalID"}, "Animal.AnimalRecord", 3},
    };
    for (const auto &k : cases) {
        db::Error e;
        const auto rows = c->SelectStored(QString::fromLatin1(k.name), k.params, &e);
        ASSERT_TRUE(rows) << k.name << ": " << e.description.toStdString();
        EXPECT_EQ(rows->Count(), k.rows) << k.name;
        // Tests that a column is present, not where it stands, so a query may return more columns
        // than are listed.
        for (const QString &column : k.columns)
            EXPECT_GE(rows->columns->IndexOf(column), 0) << k.name << " lacks " << column.toStdString();
        // Values are compared as text, which is right for ISO dates but for numbers only while
        // they have equally many digits ("10" sorts before "9"). Equal neighbours are allowed.
        for (size_t i = 1; i < rows->Count(); ++i)
            EXPECT_LE(rows->At(i - 1).Value(QString::fromLatin1(k.orderColumn)).toString(),
                      rows->At(i).Value(QString::fromLatin1(k.orderColumn)).toString())
                << k.name;
    }
    // The period's values and the animal's unit travel with each diet row; the diet of March 1st comes second.
    const auto diets = c->SelectStored(QStringLiteral("SelectPenAnimalPeriodDiet"), weighing);
    // Rows ascend by diet date, so index 1 is the later of the two diets.
    EXPECT_EQ(diets->At(1).Value(QStringLiteral("Diet.iDate")).toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(diets->At(1).Value(QStringLiteral("PerBW")).toDouble(), 400);
    EXPECT_EQ(diets->At(1).Value(QStringLiteral("animal.metric")).toInt(), 1);
    // A diet that ended before the animal came is not its diet; one that starts after the weighing neither.
    ASSERT_TRUE(c->Execute(QStringLiteral("INSERT INTO Diet (PenRecord, iDate, Days, Metric) VALUES (1, '2023-10-01', 30, 1), (1, '2024-04-01', 10, 1)")));
    // The diet of 2023-10-01 ran 30 days and was over before the animal's start, so it stays out.
    // The one of 2024-04-01 counts, which makes 2 + 1 = 3.
    EXPECT_EQ(c->SelectStored(QStringLiteral("SelectPenAnimalDiet"), steer)->Count(), 3u);
    // Here the weighing of 2024-03-15 is a further limit: the April diet starts after it, so the
    // count stays at 2.
    EXPECT_EQ(c->SelectStored(QStringLiteral("SelectPenAnimalPeriodDiet"), weighing)->Count(), 2u);
    // A missing parameter is an error, not a silent Null.
    db::Error e;
    EXPECT_FALSE(c->SelectStored(QStringLiteral("SelectPenAnimal"), {}, &e));
    // The error must name the parameter that was not given.
    EXPECT_TRUE(e.description.contains(QLatin1String("PenRecordID")));
}

// Reads each view to its last row through SQLite alone, so a view that comes to depend on a
// function registered by the program fails here.
TEST(Schema, ViewsReadInAPlainSqliteTool)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("New.MDB"));
    {
        // The inner scope ends the program's own connection before the bare one opens the file.
        auto c = NewDatabase(path);
        ASSERT_TRUE(c);
        FillFixture(*c);
        // Makes the results' work table first. SQLite looks up a view's tables when the view is
        // used, so a view over a missing table would fail at prepare.
        ASSERT_TRUE(c->ExecuteStored(*c->FindStored(QStringLiteral("CreateProjectionResultTemp"))));
    }
    // A bare connection without the program's functions.
    sqlite3 *bare = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    int views = 0;
    sqlite3_stmt *list = nullptr;
    sqlite3_prepare_v2(bare, "SELECT name FROM sqlite_master WHERE type = 'view'", -1, &list, nullptr);
    std::vector<std::string> names;
    // The text is copied into a std::string because SQLite's pointer is valid only until the next
    // step or the finalize.
    while (sqlite3_step(list) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const std::string &name : names) {
        sqlite3_stmt *stmt = nullptr;
        const std::string sql = "SELECT * FROM \"" + name + "\"";
        // If prepare fails, stmt stays null. Stepping it then returns an error code instead of a
        // row, so the loop ends and the check after it fails too; finalizing null does nothing.
        EXPECT_EQ(sqlite3_prepare_v2(bare, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << name << ": " << sqlite3_errmsg(bare);
        int rc;
        // Steps through all rows, because an expression can still fail on a later row after a
        // successful prepare.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        EXPECT_EQ(rc, SQLITE_DONE) << name;
        sqlite3_finalize(stmt);
        ++views;
    }
    // The statements are finalized by now; with one still open, sqlite3_close would refuse and
    // leave the connection open.
    sqlite3_close(bare);
    // Keeps the loop from passing on an empty list. 32 matches the 31 result queries plus
    // SelectPen, the select that runs without parameters.
    EXPECT_GE(views, 32);
}
