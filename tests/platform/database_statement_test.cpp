// Statements prepared once: each run sees its own parameter values, stored queries and views are found
// by name, and a statement whose connection has closed fails instead of touching freed memory.

#include "Database.h"
#include "ShortLockWait.h"
#include "TestApplication.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tarv;

namespace {

// An empty SQLite file with one table and a stored query as the program's databases keep them.
QString SmallDatabase(const QTemporaryDir &dir)
{
    test::EnsureCoreApplication();
    const QString path = dir.filePath(QStringLiteral("Small.MDB"));
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE Pen (PenRecord INTEGER PRIMARY KEY, PenID INTEGER, PenName TEXT);"
                 "INSERT INTO Pen VALUES (1, 7, 'North'), (2, 8, 'South'), (3, 8, 'Annex');"
                 "CREATE VIEW PenNames AS SELECT PenName FROM Pen ORDER BY PenName;"
                 "CREATE TABLE StoredQuery (Position INTEGER PRIMARY KEY, Name TEXT, Kind TEXT, Parameters TEXT,"
                 " RowOrder TEXT, SqlText TEXT);"
                 "INSERT INTO StoredQuery VALUES (1, 'PensOf', 'select', 'PenNumber INTEGER', '',"
                 " 'SELECT PenName FROM Pen WHERE PenID = :PenNumber ORDER BY PenRecord');"
                 "INSERT INTO StoredQuery VALUES (2, 'PenNames', 'select', '', '', NULL);"
                 "INSERT INTO StoredQuery VALUES (3, 'ClearPens', 'action', '', '', 'DELETE FROM Pen');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

QStringList Names(const std::optional<db::Rows> &rows)
{
    QStringList names;
    if (rows)
        for (size_t i = 0; i < rows->Count(); ++i)
            names << rows->At(i).Value(QStringLiteral("PenName")).toString();
    return names;
}

TEST(PreparedStatement, RunsAgainWithNewValuesAndFindsStoredQueries)
{
    QTemporaryDir dir;
    auto c = db::Connection::Open(SmallDatabase(dir));
    ASSERT_TRUE(c);
    db::Error error;
    auto pens = c->PrepareStored(QStringLiteral("pensof"), &error);
    ASSERT_TRUE(pens) << error.description.toStdString();
    EXPECT_EQ(Names(pens->Select({{QStringLiteral("PenNumber"), 8}})), QStringList({"South", "Annex"}));
    EXPECT_EQ(Names(pens->Select({{QStringLiteral(":PenNumber"), 7}})), QStringList({"North"}));
    EXPECT_TRUE(Names(pens->Select({{QStringLiteral("PenNumber"), 9}})).isEmpty());
    // A value left out is an error, not the previous run's value.
    EXPECT_FALSE(pens->Select({}, &error));
    EXPECT_TRUE(error.description.contains(QLatin1String("PenNumber")));

    auto view = c->PrepareStored(QStringLiteral("PenNames"));
    ASSERT_TRUE(view);
    EXPECT_EQ(Names(view->Select()), QStringList({"Annex", "North", "South"}));

    // Writing statements run as often as asked.
    auto rename = c->Prepare(QStringLiteral("UPDATE Pen SET PenName = :name WHERE PenRecord = :key"));
    ASSERT_TRUE(rename);
    EXPECT_TRUE(rename->Execute({{QStringLiteral("name"), QStringLiteral("East")}, {QStringLiteral("key"), 1}}));
    EXPECT_TRUE(rename->Execute({{QStringLiteral("name"), QStringLiteral("West")}, {QStringLiteral("key"), 2}}));
    EXPECT_EQ(Names(view->Select()), QStringList({"Annex", "East", "West"}));
}

TEST(PreparedStatement, RefusesWhatCannotBePreparedAndOutlivesItsConnection)
{
    QTemporaryDir dir;
    auto c = db::Connection::Open(SmallDatabase(dir));
    ASSERT_TRUE(c);
    db::Error error;
    EXPECT_FALSE(c->PrepareStored(QStringLiteral("ClearPens"), &error));   // an action query
    EXPECT_FALSE(c->PrepareStored(QStringLiteral("NoSuchQuery"), &error));
    EXPECT_TRUE(error.description.contains(QLatin1String("NoSuchQuery")));
    EXPECT_FALSE(c->Prepare(QStringLiteral("SELECT 1; SELECT 2"), &error));
    EXPECT_FALSE(c->Prepare(QStringLiteral("SELECT FROM"), &error));

    auto pens = c->PrepareStored(QStringLiteral("PensOf"));
    ASSERT_TRUE(pens);
    c.reset();
    EXPECT_FALSE(pens->Select({{QStringLiteral("PenNumber"), 7}}, &error));
    EXPECT_FALSE(error.description.isEmpty());
}

// Values bound by position keep their kind (a whole number, a number, a text, Null), a parameter left
// unbound is Null, nothing stays bound for the next run, and a position the statement lacks fails the run
// without writing anything.
TEST(PreparedStatement, BindsByPositionWithPlainValues)
{
    QTemporaryDir dir;
    auto c = db::Connection::Open(SmallDatabase(dir));
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->Execute(QStringLiteral("CREATE TABLE Mixed (Key INTEGER PRIMARY KEY, A, B, C, D)")));
    auto insert = c->Prepare(QStringLiteral("INSERT INTO Mixed (Key, A, B, C, D) VALUES (?1, ?2, ?3, ?4, ?5)"));
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->ParameterCount(), 5);
    db::Error error;
    insert->BindWhole(1, 1);
    insert->BindNumber(2, 2.0);
    insert->BindWhole(3, 3);
    insert->BindValue(4, QStringLiteral("text"));
    insert->BindNull(5);
    ASSERT_TRUE(insert->ExecuteBound(&error)) << error.description.toStdString();
    insert->BindWhole(1, 2);
    insert->BindValue(4, QVariant());
    ASSERT_TRUE(insert->ExecuteBound(&error)) << error.description.toStdString();
    const auto rows = c->Select(QStringLiteral("SELECT Key, typeof(A) || typeof(B) || typeof(C) || typeof(D) AS kinds "
                                               "FROM Mixed ORDER BY Key"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Count(), 2u);
    EXPECT_EQ(rows->At(0).Value(QStringLiteral("kinds")).toString(), QStringLiteral("realintegertextnull"));
    EXPECT_EQ(rows->At(1).Value(QStringLiteral("kinds")).toString(), QStringLiteral("nullnullnullnull"));

    insert->BindWhole(1, 3);
    insert->BindNumber(6, 1.5);
    EXPECT_FALSE(insert->ExecuteBound(&error));
    EXPECT_EQ(error.code, SQLITE_RANGE);
    EXPECT_EQ(c->Select(QStringLiteral("SELECT COUNT(*) AS n FROM Mixed"))->At(0).Value(0).toInt(), 2);
    // The failure is forgotten with it: the next run goes through.
    insert->BindWhole(1, 3);
    EXPECT_TRUE(insert->ExecuteBound(&error)) << error.description.toStdString();

    // A statement whose connection is closed fails instead of running.
    c.reset();
    insert->BindWhole(1, 4);
    EXPECT_FALSE(insert->ExecuteBound(&error));
}

TEST(Transactions, WhatIsKeptSurvivesTheRollbackAndTheLockIsHeldThroughout)
{
    QTemporaryDir dir;
    const QString path = SmallDatabase(dir);
    auto pens = [&] {
        auto reader = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
        return Names(reader->Select(QStringLiteral("SELECT PenName FROM Pen ORDER BY PenRecord")));
    };
    const QStringList before = pens();
    const struct {
        bool commit;
        QStringList after;
    } cases[] = {
        {false, before + QStringList{QStringLiteral("kept")}},
        {true, before + QStringList{QStringLiteral("kept"), QStringLiteral("after")}},
    };
    test::ShortLockWait wait(100);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.commit ? "commit" : "rollback");
        auto writer = db::Connection::Open(path);
        ASSERT_TRUE(writer->Begin());
        ASSERT_TRUE(writer->Execute(QStringLiteral("INSERT INTO Pen (PenID, PenName) VALUES (9, 'kept')")));
        ASSERT_TRUE(writer->KeepSoFar());
        // Nobody else writes between what is kept and the rest.
        auto other = db::Connection::Open(path);
        db::Error error;
        EXPECT_FALSE(other->Execute(QStringLiteral("INSERT INTO Pen (PenID, PenName) VALUES (9, 'between')"), {}, &error));
        EXPECT_TRUE(db::IsBusy(error));
        ASSERT_TRUE(writer->Execute(QStringLiteral("INSERT INTO Pen (PenID, PenName) VALUES (9, 'after')")));
        if (c.commit)
            EXPECT_TRUE(writer->Commit());
        else
            writer->Rollback();
        EXPECT_EQ(pens(), c.after);
        // The transaction is over: the next one begins afresh and its rollback keeps nothing.
        ASSERT_TRUE(writer->Begin());
        ASSERT_TRUE(writer->Execute(QStringLiteral("DELETE FROM Pen WHERE PenName IN ('kept', 'after')")));
        writer->Rollback();
        EXPECT_EQ(pens(), c.after);
        ASSERT_TRUE(writer->Execute(QStringLiteral("DELETE FROM Pen WHERE PenName IN ('kept', 'after')")));
    }
}

TEST(Transactions, AReadTransactionSeesOneStateAndHoldsWritersOff)
{
    QTemporaryDir dir;
    const QString path = SmallDatabase(dir);
    auto reader = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
    ASSERT_TRUE(reader->BeginRead());
    test::ShortLockWait wait(100);
    auto writer = db::Connection::Open(path);
    // One statement, and several, which take effect whole or not at all.
    for (const char *sql : {"UPDATE Pen SET PenName = 'changed'",
                            "UPDATE Pen SET PenName = 'changed'; DELETE FROM Pen WHERE PenRecord = 3"}) {
        db::Error error;
        EXPECT_FALSE(writer->Execute(QString::fromLatin1(sql), {}, &error)) << sql;
        EXPECT_TRUE(db::IsBusy(error)) << sql << ": " << error.description.toStdString();
    }
    EXPECT_GT(wait.looks, 0);
    EXPECT_GT(wait.ended, 0);
    EXPECT_EQ(Names(reader->Select(QStringLiteral("SELECT PenName FROM Pen ORDER BY PenRecord"))),
              (QStringList{"North", "South", "Annex"}));
    reader->EndRead();
    EXPECT_TRUE(writer->Execute(QStringLiteral("UPDATE Pen SET PenName = 'changed'")));
    // Nothing of the refused statements is left pending on the writer: its next one is committed alone.
    auto other = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
    EXPECT_EQ(Names(other->Select(QStringLiteral("SELECT PenName FROM Pen ORDER BY PenRecord"))),
              (QStringList{"changed", "changed", "changed"}));
    // An engine failure is busy by its code; the program's own number 5 is not.
    EXPECT_FALSE(db::IsBusy({5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("TARV")}));
}

} // namespace
