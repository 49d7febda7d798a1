/*
 * Makes database files for the editor tests and looks into them from outside the editor. Each
 * reading helper opens a connection of its own and closes it on return, so it sees what is stored
 * in the file rather than what an editor still holds as pending. The connections share no state;
 * the path is what ties the calls together.
 */
#include "support_TabDatabase.h"

#include "TestApplication.h"
#include "individual_db/DatabaseFiles.h"

#include <gtest/gtest.h>

namespace tarv::test::tab {

void MakeEmptyDatabase(const QString &path)
{
    EnsureCoreApplication();
    db::Error error;
    const bool made = CreateDatabaseFromTemplate(path, &error);
    ASSERT_TRUE(made) << error.description.toStdString();
}

void MakeFixtureDatabase(const QString &path)
{
    MakeEmptyDatabase(path);
    auto c = Connect(path);
    ASSERT_TRUE(c);
    db::Error error;
    // Feeds are inserted out of diet order (3, 1, 2, 1, 2), so a listing by diet differs from one
    // by feed record. Animals, diets and weighings refer to the record numbers that result from
    // the order here.
    const bool filled = c->Execute(QStringLiteral(R"(
        INSERT INTO Pen (PenID, PenName, Capacity) VALUES (1, 'North', 40), (2, 'South', 30);
        INSERT INTO Owner (OwnerName) VALUES ('Hill Ranch');
        INSERT INTO Diet (PenRecord, iDate, Days, Metric, Me) VALUES
            (1, '2024-01-10', 60, 1, 2.8), (1, '2024-03-10', 90, 1, 3.0), (2, '2024-01-15', 120, 0, 1.3);
        INSERT INTO Feed (DietRecord, FeedName, DMPct, Price) VALUES
            (3, 'Hay', 88, 0.05), (1, 'Corn', 86, 0.20), (2, 'Silage', 35, 0.04), (1, 'Soybean meal', 89, 0.40),
            (2, 'Corn', 86, 0.21);
        INSERT INTO Animal (AnimalID, PenID, OwnerRecord, Sex, Metric, iDate, iBW, Age) VALUES
            ('A1', 1, 1, 'Steer', 1, '2024-01-10', 300, 10), ('A2', 1, 1, 'Heifer', 1, '2024-01-10', 280, 11),
            ('B1', 2, 1, 'Steer', 0, '2024-01-15', 650, 9), ('B2', 2, 1, 'Bull', 0, '2024-01-15', 700, 12);
        INSERT INTO Period (AnimalRecord, PerDate, PerBW, Metric) VALUES
            (1, '2024-02-10', 340, 1), (1, '2024-03-10', 380, 1), (2, '2024-02-10', 310, 1),
            (3, '2024-02-15', 720, 0), (4, '2024-02-15', 780, 0), (4, '2024-03-15', 850, 0);
    )"), {}, &error);
    ASSERT_TRUE(filled) << error.description.toStdString();
}

// A failed open is recorded and null is returned, so callers check the pointer.
std::unique_ptr<db::Connection> Connect(const QString &path)
{
    EnsureCoreApplication();
    db::Error error;
    auto c = db::Connection::Open(path, &error);
    EXPECT_TRUE(c) << error.description.toStdString();
    return c;
}

// The SQL is run as given. A failed select fails the test; a select without rows just gives an
// invalid QVariant, which reads as 0 or an empty text.
QVariant ValueOf(const QString &path, const QString &sql)
{
    auto c = Connect(path);
    if (!c)
        return {};
    db::Error error;
    const auto rows = c->Select(sql, {}, &error);
    EXPECT_TRUE(rows) << error.description.toStdString();
    return rows && !rows->Empty() ? rows->At(0).Value(0) : QVariant();
}

qlonglong CountOf(const QString &path, const QString &table)
{
    return ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

QStringList Dump(const QString &path, const QString &table)
{
    QStringList lines;
    auto c = Connect(path);
    if (!c)
        return lines;
    // Ordering by the first column gives key order where that column is the key; records that tie
    // on it come in no fixed order.
    const auto rows = c->Select(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
    EXPECT_TRUE(rows);
    if (!rows)
        return lines;
    for (const QVariantList &row : rows->rows) {
        QStringList values;
        // Null shows as "<null>", which keeps it apart from an empty text, shown as nothing
        // between two bars.
        for (const QVariant &v : row)
            values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace tarv::test::tab
