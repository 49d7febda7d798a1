/*
 * Builds a small filled database on disk and reads it back for tests. A path goes through creation
 * from the template, opening and a run of inserts; after that, separate helpers read single
 * fields, counts or whole snapshots, and two snapshots can be compared to see what a step changed.
 * The inserts rely on an empty database, because later rows name earlier ones by the record
 * numbers that start at 1. Failures are reported through gtest, so the helpers belong inside a
 * running test.
 */
#include "support_Fixture.h"

#include "TestApplication.h"
#include "individual_db/DatabaseFiles.h"

#include <gtest/gtest.h>

namespace tarv::test {

// EXPECT is used because gtest's ASSERT macros cannot return a value. When the template copy
// fails, the failure is recorded and the open is still tried, so a caller has to check the pointer
// for null.
std::unique_ptr<db::Connection> NewDatabase(const QString &path)
{
    EnsureCoreApplication();
    db::Error e;
    EXPECT_TRUE(CreateDatabaseFromTemplate(path, &e)) << e.description.toStdString();
    auto c = db::Connection::Open(path, &e);
    EXPECT_TRUE(c) << e.description.toStdString();
    return c;
}

namespace {

// ASSERT_TRUE leaves only this helper: a refused insert fails the test, but FillFixture goes on
// with the next one. The SQL text in the message tells which insert it was.
void Run(db::Connection &c, const QString &sql, const db::Params &params = {})
{
    db::Error e;
    ASSERT_TRUE(c.Execute(sql, params, &e)) << e.description.toStdString() << "\n" << sql.toStdString();
}

} // namespace

// The order of the inserts matters. Diets name pens by record, feeds name diets, animals name
// owners, and weighings and projections name animals, each by a number that follows from the
// position in the lists here.
void FillFixture(db::Connection &c)
{
    Run(c, QStringLiteral("INSERT INTO Owner (OwnerName) VALUES ('Ana Ranch'), ('Bela Farm')"));
    // The two numbers of a pen must be kept apart: the Diet rows name it by record (1, 2), the
    // Animal rows by PenID (101, 202).
    Run(c, QStringLiteral("INSERT INTO Pen (PenID, PenName) VALUES (101, 'North'), (202, 'South')"));
    // Pen 101 (record 1): two metric diets, the second with a cost of its own; pen 202: an English diet.
    Run(c, QStringLiteral(
               "INSERT INTO Diet (PenRecord, iDate, Days, Animals, Metric, Me, NEm, NEg, BCS, Activity, HideCode, "
               "Ionophore, RDMI, DietCost) VALUES "
               "(1, '2024-01-01', 60, 2, 1, 2.8, 1.9, 1.25, 5, 1.1, 2, 1, 100, NULL), "
               "(1, '2024-03-01', 90, 3, 1, 3.0, 2.0, 1.35, 5, 1.1, 2, 0, 95, 0.30), "
               "(2, '2024-01-15', 120, 4, 0, 1.3, 0.9, 0.6, 5, 1.0, 2, 1, 100, NULL)"));
    // DietRecord follows the order of the diets above: 1 and 2 belong to pen 101, 3 to pen 202.
    // The second diet therefore has one feed, Corn at 0.22.
    Run(c, QStringLiteral("INSERT INTO Feed (DietRecord, FeedName, DMPct, Price, AsFed) VALUES "
                          "(1, 'Corn', 88, 0.20, 1000), (1, 'Hay', 90, 0.10, 500), "
                          "(2, 'Corn', 88, 0.22, 2000), (3, 'Corn', 88, 0.09, 3000)"));
    // Animals 1 to 4 metric in pen 101, 5 to 8 English in pen 202.
    Run(c, QStringLiteral(
               "INSERT INTO Animal (AnimalID, PenID, OwnerRecord, Sex, Metric, iDate, iBW, IsiBWShrunk, Age, Beef, "
               "HipHeight, LMA, BackFat, Marbling, IMF, FinalBW, IsFinalBWShrunk, HCW, YG, rFAT, ScanBW, pADG, EBF, CF) VALUES "
               "('M-steer', 101, 1, 'Steer', 1, '2024-01-01', 300, 1, 12, 1, 125, 80, 1.2, 450, NULL, 560, 1, 300, 3.0, 10, NULL, 1.4, 20, 21), "
               "('M-heifer', 101, 2, 'Heifer', 1, '2024-01-01', 280, 0, 12, 1, 121.92, NULL, 1.0, NULL, 4.8, 580, 0, 280, NULL, NULL, NULL, NULL, NULL, NULL), "
               "('M-bull', 101, 1, 'bull', 1, '2024-01-10', 320, 1, 12, 1, 121.92, 90, 0.8, 380, NULL, NULL, 0, 320, 2.5, NULL, NULL, NULL, NULL, NULL), "
               "('M-scan', 101, 2, 'B', 1, '2024-01-10', 330, 1, 12, 1, NULL, 85, 0.7, NULL, 3.9, NULL, 0, NULL, NULL, NULL, 550, NULL, NULL, NULL), "
               "('E-steer', 202, 1, 'Steer', 0, '2024-01-15', 650, 0, 12, 1, 48, 12.5, 0.5, 420, NULL, 1250, 1, 661.38, 2.8, NULL, NULL, 3.1, NULL, NULL), "
               "('E-heifer', 202, 2, 'Heifer', 0, '2024-01-15', 600, 0, 12, 1, 48, NULL, 0.45, 400, NULL, NULL, 0, 620, NULL, NULL, NULL, NULL, NULL, NULL), "
               "('E-bull', 202, 1, 'Bull', 0, '2024-01-20', 700, 0, 12, 1, 50, 14, 0.3, 350, NULL, NULL, 0, 700, NULL, NULL, NULL, NULL, NULL, NULL), "
               "('E-scan', 202, 2, 'Bull', 0, '2024-01-20', 720, 0, 12, 1, NULL, 13, 0.3, NULL, 3.5, NULL, 0, NULL, NULL, NULL, 1200, NULL, NULL, NULL)"));
    // Weighings with the results of a requirement pass (records 1 to 3, 5), one without (4).
    Run(c, QStringLiteral(
               "INSERT INTO Period (AnimalRecord, PerDate, PerBW, IspBWShrunk, Metric, oADG, oDMI, pTotalDMI, DOF, "
               "StartBW, EndBW, pADG, pDMI, pFeedCost, k, TotalCost, PurchaseCost, grosssale, NetReturn, BrkEven, "
               "cTotalDMI, cFeedCost, fEBF, PredYG) VALUES "
               "(1, '2024-02-01', 340, 1, 1, 1.2, 9, 300, 31, 300, 335, 1.13, 9.7, 75, 0.002, 700, 600, 800, 100, 0, 310, 80, 22, 2.1), "
               "(1, '2024-03-15', 400, 1, 1, 1.3, 10, 900, 74, 300, 398, 1.32, 12.2, 225, 1e-99, 1000, 600, 1100, 100, 50, 880, 220, 25, 2.6), "
               "(2, '2024-02-20', 330, 1, 1, 1.0, 8, 500, 50, 280, 330, 1.0, 10, 125, 0.004, 800, 560, 850, 50, 40, 520, 130, 24, 2.4), "
               "(5, '2024-03-01', 750, 0, 0, 2.5, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
               "(6, '2024-03-01', 800, 0, 0, 2.8, 22, 1000, 60, 620, 800, 3.0, 16.7, 100, -1e99, 900, 650, 1000, 100, 99999, 1010, 101, 26, 2.9)"));
    // Projections: two of animal 1, one of animal 2 (metric) and one of animal 5 (English).
    Run(c, QStringLiteral(
               "INSERT INTO Projection (AnimalRecord, PenID, OwnerRecord, Sex, Metric, DOF, StartBW, EndBW, pADG, "
               "pTotalDMI, pFeedCost, cTotalDMI, cFeedCost, PurchaseCost, TotalCost, grosssale, NetReturn, BrkEven, k, "
               "fEBF, PredYG, FeedCostperGain, SaleBrkEven) VALUES "
               "(1, 101, 1, 'Steer', 1, 60, 300, 390, 1.5, 480, 120, 500, 125, 600, 900, 1000, 100, 30, 0, 25, 2.8, 1.33, 230.77), "
               "(1, 101, 1, 'Steer', 1, 120, 300, 480, 1.5, 1000, 250, 1050, 260, 600, 1100, 1300, 200, 99999, 0, 28, 3.2, 1.39, 229.17), "
               "(2, 101, 2, 'Heifer', 1, 100, 280, 380, 1.0, 800, 200, 780, 195, 560, 950, 1000, 50, 80, 0, 27, 3.0, 2.0, 250.0), "
               "(5, 202, 1, 'Steer', 0, 100, 600, 900, 3.0, 1800, 180, 1850, 185, 700, 1000, 1150, 150, 0, 0, 26, 2.9, 0.6, 111.11)"));
}

void MakeFixtureDatabase(const QString &path)
{
    auto c = NewDatabase(path);
    // On a null connection the function returns here, before FillFixture would use it.
    ASSERT_TRUE(c);
    FillFixture(*c);
}

// The key column is taken to be the first column of the table (cid 0), so its name need not be
// passed. Table and field names are pasted into the SQL, since SQLite binds values but not names;
// the key itself is bound.
QVariant FieldOf(db::Connection &c, const QString &table, qlonglong key, const QString &field)
{
    const auto columns = c.Select(QStringLiteral("SELECT name FROM pragma_table_info(:t) WHERE cid = 0"),
                                  {{QStringLiteral("t"), table}});
    const QString keyName = columns->At(0).Value(0).toString();
    db::Error e;
    const auto rows = c.Select(QStringLiteral("SELECT \"") + field + QStringLiteral("\" FROM ") + table +
                                   QStringLiteral(" WHERE ") + keyName + QStringLiteral(" = :k"),
                               {{QStringLiteral("k"), key}}, &e);
    EXPECT_TRUE(rows && !rows->Empty()) << e.description.toStdString();
    // A missing row fails the test and gives an invalid QVariant, which NumberOf turns into 0.
    return rows && !rows->Empty() ? rows->At(0).Value(0) : QVariant();
}

double NumberOf(db::Connection &c, const QString &table, qlonglong key, const QString &field)
{
    return FieldOf(c, table, key, field).toDouble();
}

qlonglong CountOf(db::Connection &c, const QString &sql)
{
    db::Error e;
    const auto rows = c.Select(sql, {}, &e);
    EXPECT_TRUE(rows) << e.description.toStdString();
    // The -1 for a failed or empty select cannot be mistaken for a count of 0.
    return rows && !rows->Empty() ? rows->At(0).Value(0).toLongLong() : -1;
}

// Rows are filed under the text of their first column, so the iBW of animal 1 is found at
// ["Animal"]["1"]["iBW"]. Two rows with the same first value would share one entry.
Snapshot TakeSnapshot(db::Connection &c)
{
    Snapshot s;
    const auto tables = c.Select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    for (size_t t = 0; t < tables->Count(); ++t) {
        const QString table = tables->At(t).Value(0).toString();
        // Taking the reference creates the entry even for a table without rows. Without it,
        // Changes would report an empty table as one that is missing.
        auto &rows = s[table];
        const auto all = c.Select(QStringLiteral("SELECT * FROM \"") + table + QLatin1Char('"'));
        for (size_t r = 0; r < all->Count(); ++r) {
            const db::Record rec = all->At(r);
            auto &row = rows[rec.Value(0).toString()];
            for (int i = 0; i < rec.columns->names.size(); ++i)
                row[rec.columns->names.at(i)] = rec.Value(i);
        }
    }
    return s;
}

namespace {

// Null equals only Null. The first test keeps a Null that became 0 or an empty text from passing
// as unchanged.
bool Same(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    return a.isNull() || a == b;
}

} // namespace

// Walks the later snapshot for new and altered content, then the earlier one for what has gone. An
// iBW that goes from 300 to 301 gives "Animal.iBW" once, however many rows changed, because the
// result is a set.
std::set<QString> Changes(const Snapshot &before, const Snapshot &after)
{
    std::set<QString> out;
    for (const auto &[table, rows] : after) {
        const auto old = before.find(table);
        // A new table is reported by its name alone; there are no earlier rows to compare.
        if (old == before.end()) {
            out.insert(table);
            continue;
        }
        for (const auto &[key, row] : rows) {
            const auto oldRow = old->second.find(key);
            if (oldRow == old->second.end()) {
                out.insert(table + QStringLiteral(".#rows"));
                continue;
            }
            // Both snapshots must have the same columns in a table they share: at() throws for a
            // column that the earlier row lacks.
            for (const auto &[column, value] : row)
                if (!Same(value, oldRow->second.at(column)))
                    out.insert(table + QLatin1Char('.') + column);
        }
        for (const auto &[key, row] : old->second)
            if (!rows.count(key))
                out.insert(table + QStringLiteral(".#rows"));
    }
    for (const auto &[table, rows] : before)
        if (!after.count(table))
            out.insert(table);
    return out;
}

// Only rows present in both snapshots count, so added and deleted rows are left out. The table and
// the column must exist in both, as at() throws otherwise.
std::set<qlonglong> ChangedKeys(const Snapshot &before, const Snapshot &after, const QString &table, const QString &column)
{
    std::set<qlonglong> keys;
    for (const auto &[key, row] : after.at(table)) {
        const auto old = before.at(table).find(key);
        if (old != before.at(table).end() && !Same(row.at(column), old->second.at(column)))
            keys.insert(key.toLongLong());
    }
    return keys;
}

} // namespace tarv::test
