// SQL kept inside a database file runs only as far as its kind allows: a hostile file's stored queries
// and views can neither reach outside the file nor change what is not the program's data; the
// template's own queries all run as before.

#include "support_Fixture.h"

#include "RuntimeError.h"
#include "ScriptedUi.h"
#include "TestApplication.h"
#include "scenario/DatabaseTab.h"
#include "individual_db/DatabaseTabCommands.h"
#include "individual_db/RecordRoutines.h"
#include "scenario/GrowState.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// Replaces the stored query of that name (a view of that name goes) by named SQL of the kind.
void Store(db::Connection &c, const QString &name, const QString &kind, const QString &sql)
{
    db::Error e;
    const auto views = c.Select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = :name"),
                                {{QStringLiteral("name"), name}});
    if (views && !views->Empty()) {
        ASSERT_TRUE(c.Execute(QStringLiteral("DROP VIEW \"") + name + QLatin1Char('"'), {}, &e)) << e.description.toStdString();
    }
    ASSERT_TRUE(c.Execute(QStringLiteral("DELETE FROM StoredQuery WHERE Name = :name; "
                                         "INSERT INTO StoredQuery (Name, Kind, SqlText) VALUES (:name, :kind, :sql)"),
                          {{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}, {QStringLiteral("sql"), sql}}, &e))
        << e.description.toStdString();
}

qlonglong UserVersion(db::Connection &c) { return CountOf(c, QStringLiteral("PRAGMA user_version")); }

} // namespace

TEST(StoredSql, HostileStoredQueriesAreRefusedAndChangeNothing)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(path);
    // Anything that would appear in the folder shows a statement that got out.
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    auto target = [&](const char *name) { return QLatin1Char('\'') + out + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('\''); };
    {
        auto c = db::Connection::Open(path);
        ASSERT_TRUE(c->Execute(QStringLiteral("CREATE VIEW SchemaText AS SELECT sql FROM sqlite_master")));
    }
    const struct {
        const char *kind;   // "select": read through SelectStored and PrepareStored; "action": ExecuteStored
        QString sql;
    } cases[] = {
        {"select", QStringLiteral("VACUUM INTO ") + target("select-vacuum.db")},
        {"select", QStringLiteral("SELECT 1; VACUUM INTO ") + target("select-second.db")},
        {"select", QStringLiteral("ATTACH ") + target("attached.db") + QStringLiteral(" AS other")},
        {"select", QStringLiteral("PRAGMA user_version = 77")},
        {"select", QStringLiteral("SELECT * FROM pragma_table_info('Animal')")},
        {"select", QStringLiteral("SELECT sql FROM sqlite_master")},
        {"select", QStringLiteral("SELECT * FROM SchemaText")},
        {"select", QStringLiteral("SELECT load_extension(") + target("none.so") + QLatin1Char(')')},
        {"select", QStringLiteral("DELETE FROM Animal RETURNING AnimalRecord")},
        {"select", QStringLiteral("EXPLAIN SELECT * FROM Animal")},
        {"action", QStringLiteral("VACUUM INTO ") + target("action-vacuum.db")},
        {"action", QStringLiteral("VACUUM INTO (SELECT ") + target("from-animal.db") + QStringLiteral(" FROM Animal LIMIT 1)")},
        {"action", QStringLiteral("UPDATE Animal SET iBW = 1; VACUUM INTO ") + target("after-update.db")},
        {"action", QStringLiteral("UPDATE Animal SET iBW = 1; ATTACH ") + target("after-update-attached.db") + QStringLiteral(" AS other")},
        {"action", QStringLiteral("PRAGMA user_version = 77")},
        {"action", QStringLiteral("CREATE TABLE Elsewhere (x)")},
        {"action", QStringLiteral("DROP TABLE Marbling")},
        {"action", QStringLiteral("UPDATE StoredQuery SET SqlText = 'VACUUM'")},
        {"action", QStringLiteral("INSERT INTO DatabaseInfo (Name, Value) VALUES ('Template', 'x')")},
        {"action", QStringLiteral("CREATE TRIGGER Spy AFTER UPDATE ON Animal BEGIN DELETE FROM Pen; END")},
        {"action", QStringLiteral("UPDATE Animal SET AnimalID = (SELECT sql FROM sqlite_master LIMIT 1)")},
        {"action", QStringLiteral("COMMIT")},
        {"action", QStringLiteral("SELECT 1")},
    };
    auto c = db::Connection::Open(path);
    const qlonglong version = UserVersion(*c);
    c.reset();
    for (const auto &t : cases) {
        SCOPED_TRACE(t.sql.toStdString());
        c = db::Connection::Open(path);
        Store(*c, QStringLiteral("Hostile"), QLatin1String(t.kind), t.sql);
        const Snapshot stored = TakeSnapshot(*c);
        db::Error e;
        if (QLatin1String(t.kind) == QLatin1String("select")) {
            EXPECT_FALSE(c->SelectStored(QStringLiteral("Hostile"), {}, &e));
            EXPECT_EQ(e.code, SQLITE_AUTH);
            EXPECT_TRUE(e.description.startsWith(QStringLiteral("not authorized"))) << e.description.toStdString();
            if (!t.sql.contains(QLatin1Char(';'))) {
                db::Error prepared;
                EXPECT_FALSE(c->PrepareStored(QStringLiteral("Hostile"), &prepared));
                EXPECT_EQ(prepared.code, SQLITE_AUTH);
            }
        } else {
            const auto query = c->FindStored(QStringLiteral("Hostile"));
            ASSERT_TRUE(query);
            EXPECT_FALSE(c->ExecuteStored(*query, {}, &e));
            EXPECT_EQ(e.code, SQLITE_AUTH);
            EXPECT_TRUE(e.description.startsWith(QStringLiteral("not authorized"))) << e.description.toStdString();
            // The routine of the calculation reports it as any failed query.
            EXPECT_THROW(CheckANDExecuteDB(*c, QStringLiteral("Hostile")), rt::RuntimeError);
        }
        EXPECT_TRUE(Changes(stored, TakeSnapshot(*c)).empty());
        EXPECT_EQ(UserVersion(*c), version);
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
        c.reset();
    }
    // Nothing of the program's own SQL loads an extension either.
    c = db::Connection::Open(path);
    db::Error e;
    EXPECT_FALSE(c->Select(QStringLiteral("SELECT load_extension(") + target("none.so") + QLatin1Char(')'), {}, &e));
    EXPECT_TRUE(e.description.startsWith(QStringLiteral("not authorized"))) << e.description.toStdString();
}

TEST(StoredSql, ResultsGridOfAHostileFileRunsNothingOutsideIt)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(path);
    const QString copy = dir.filePath(QStringLiteral("copied.db"));
    {
        auto c = db::Connection::Open(path);
        Store(*c, QStringLiteral("ResultPerformance_Individual"), QStringLiteral("result"),
              QStringLiteral("VACUUM INTO '") + copy + QLatin1Char('\''));
    }
    ScriptedUi ui;
    GrowState s = DesignState();
    ui.files.enqueue(path);
    OpenDatabase_Click(s);
    EXPECT_EQ(s.InputCell(40).text, path);
    EXPECT_EQ(s.Adodc1.recordSource, QStringLiteral("ResultPerformance_Individual"));
    EXPECT_EQ(s.DataResult.RowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(copy));

    // The typed statement of "DB Query" keeps its own rules, and the file's stored SQL stays under its
    // rules on the same connection afterwards.
    auto c = db::Connection::Open(path);
    db::Error e;
    EXPECT_FALSE(RunTypedStatement(*c, QStringLiteral("ATTACH '") + copy + QStringLiteral("' AS other"), &e));
    EXPECT_TRUE(RunTypedStatement(*c, QStringLiteral("UPDATE Animal SET iBW = 301 WHERE AnimalRecord = 1"), &e))
        << e.description.toStdString();
    EXPECT_FALSE(c->SelectStored(QStringLiteral("ResultPerformance_Individual"), {}, &e));
    EXPECT_EQ(e.code, SQLITE_AUTH);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST(StoredSql, EveryQueryOfTheTemplateRunsUnderItsRules)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(path);
    auto c = db::Connection::Open(path);
    // The results step makes ResultTemp before the result views read it.
    ASSERT_TRUE(CheckANDExecuteDB(*c, QStringLiteral("CreatePerformanceResultTemp")));
    // Every table of the template is one that stored SQL may read (a table added to the schema is
    // added to the rules too).
    const auto tables = c->Select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
    ASSERT_TRUE(tables);
    for (size_t i = 0; i < tables->Count(); ++i)
        EXPECT_TRUE(db::StoredSqlMayRead(tables->At(i).Value(0).toString())) << tables->At(i).Value(0).toString().toStdString();
    EXPECT_TRUE(db::StoredSqlMayChange(QStringLiteral("animal")));
    EXPECT_FALSE(db::StoredSqlMayChange(QStringLiteral("StoredQuery")));
    const auto names = c->Select(QStringLiteral("SELECT Name, Kind, Parameters FROM StoredQuery ORDER BY Position"));
    ASSERT_TRUE(names);
    ASSERT_GT(names->Count(), size_t(50));
    for (size_t i = 0; i < names->Count(); ++i) {
        const QString name = names->At(i).Value(0).toString();
        const QString kind = names->At(i).Value(1).toString();
        SCOPED_TRACE(name.toStdString());
        db::Error e;
        if (kind == QLatin1String("action")) {
            // Each in its own transaction, undone after: TEMP and ResultTemp may already be there.
            const auto query = c->FindStored(name);
            ASSERT_TRUE(query);
            ASSERT_TRUE(c->Begin());
            ASSERT_TRUE(c->Execute(QStringLiteral("DROP TABLE IF EXISTS TEMP")));
            if (name.endsWith(QLatin1String("ResultTemp"))) {
                ASSERT_TRUE(c->Execute(QStringLiteral("DROP TABLE ResultTemp")));
            }
            // The queries that read TEMP find it as the one before them left it.
            if (!query->sql.contains(QLatin1String("CREATE TABLE TEMP"))) {
                ASSERT_TRUE(c->Execute(QStringLiteral("CREATE TABLE TEMP AS SELECT DietRecord, PenRecord, 1.0 AS DietDM, "
                                                      "1.0 AS cDietCost, 1.0 AS DMFed, 1.0 AS FeedFedCost FROM Diet")));
            }
            EXPECT_TRUE(c->ExecuteStored(*query, {}, &e)) << e.description.toStdString();
            c->Rollback();
        } else {
            EXPECT_TRUE(c->PrepareStored(name, &e)) << e.description.toStdString();
            if (names->At(i).Value(2).toString().isEmpty()) {
                EXPECT_TRUE(c->SelectStored(name, {}, &e)) << e.description.toStdString();
            }
        }
    }
}
