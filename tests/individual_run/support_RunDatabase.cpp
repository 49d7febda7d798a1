/*
 * Builds a small SQLite file for tests and gives them ways to change it and read it back. The
 * fixture is a database created from the template and then filled through the same helper that
 * tests use for their own edits. Each helper takes a path and opens its own connection, so the
 * file is the only state they share. The writing helpers report failures to GoogleTest, while the
 * reading ones return an empty result instead.
 */
#include "support_RunDatabase.h"

#include "TestApplication.h"
#include "individual_db/DatabaseFiles.h"

#include <gtest/gtest.h>

namespace tarv::test {

void MakeRunDatabase(const QString &path)
{
    EnsureCoreApplication();
    db::Error error;
    ASSERT_TRUE(CreateDatabaseFromTemplate(path, &error)) << error.description.toStdString();
    // The figures depend on each other: A1 goes from 300 to 380 in the 60 days to 2024-03-10,
    // which gives its oADG of 80 / 60 = 1.33, and its second diet starts as the first one's 60
    // days end. Change weights, dates and gains together.
    ChangeDatabase(path, QStringLiteral(R"(
        INSERT INTO Pen (PenRecord, PenID, PenName) VALUES (1, 1, 'North'), (2, 2, 'South'), (3, 3, 'Empty');
        INSERT INTO Diet (DietRecord, PenRecord, iDate, Days, Animals, Metric, Me, BCS, Activity, HideCode, Ionophore,
                          RDMI, DietCost) VALUES
            (1, 1, '2024-01-10', 60, 20, 1, 2.6, 5, 1, 1, 0, 95, 0.22),
            (2, 1, '2024-03-10', 140, 25, 1, 3.0, 5, 1, 1, 1, 100, 0.28),
            (3, 2, '2024-01-15', 200, NULL, 0, 1.3, 6, 1.1, 2, 0, NULL, 0.11);
        INSERT INTO Feed (DietRecord, FeedName, DMPct, Price, AsFed) VALUES
            (1, 'Hay', 88, 0.12, 1000), (1, 'Corn', 86, 0.20, 2000),
            (2, 'Corn', 86, 0.20, 5000), (2, 'Supplement', 90, 0.45, 500);
        INSERT INTO Animal (AnimalRecord, AnimalID, PenID, Sex, Metric, iDate, iBW, IsiBWShrunk, Age, Beef, Implants,
                            Holstein, Purchase, VetMed, Other, FreightSale, Flag1, oDOF, FinalBW, IsFinalBWShrunk) VALUES
            (1, 'A1', 1, 'Steer', 1, '2024-01-10', 300, 0, 10, 1, 1, 0, 2.1, 15, 25, 12, 0, 150, 600, 0),
            (2, 'A2', 1, 'Heifer', 1, '2024-01-10', 280, 0, 10, 1, 0, 0, 2.0, 15, 25, 12, 0, 150, NULL, 0),
            (3, 'A3', 1, 'Bull', 1, '2024-01-10', 320, 0, 10, 1, 1, 0, 2.2, 15, 25, 12, 0, 150, NULL, 0),
            (4, 'B1', 2, 'Heifer', 0, '2024-01-15', 600, 0, 9, 1, 0, 0, 0.95, 15, 25, 12, 0, NULL, 1150, 0);
        INSERT INTO Period (AnimalRecord, PerDate, PerBW, IspBWShrunk, Metric, oADG, oDMI) VALUES
            (1, '2024-03-10', 380, 0, 1, 1.33, 8.2), (1, '2024-05-09', 460, 0, 1, 1.33, 9.4),
            (4, '2024-03-15', 700, 0, 0, 1.67, 17), (4, '2024-05-14', 800, 0, 0, 1.67, 19);
        INSERT INTO Projection (AnimalRecord, PenID, pADG) VALUES (1, 1, 9.99);
    )"));
}

void ChangeDatabase(const QString &path, const QString &sql)
{
    EnsureCoreApplication();
    db::Error error;
    auto c = db::Connection::Open(path, &error);
    // A fatal assertion only leaves this function; the caller runs on unless it checks for the
    // failure itself.
    ASSERT_TRUE(c) << error.description.toStdString();
    ASSERT_TRUE(c->Execute(sql, {}, &error)) << error.description.toStdString();
}

QVariant ValueOf(const QString &path, const QString &sql)
{
    EnsureCoreApplication();
    auto c = db::Connection::Open(path);
    if (!c)
        return {};
    const auto rows = c->Select(sql);
    // An invalid QVariant stands for a failed open, a failed select or no rows alike.
    return rows && !rows->Empty() ? rows->At(0).Value(0) : QVariant();
}

QStringList DumpDatabase(const QString &path)
{
    EnsureCoreApplication();
    QStringList lines;
    auto c = db::Connection::Open(path);
    if (!c)
        return lines;
    const auto tables = c->Select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    if (!tables)
        return lines;
    for (const QVariantList &table : tables->rows) {
        const QString name = table.value(0).toString();
        lines << QStringLiteral("* ") + name;
        // Sorting on the first column keeps the dump from relying on storage order; the quotes
        // allow table names that are SQL keywords.
        const auto rows = c->Select(QStringLiteral("SELECT * FROM \"") + name + QStringLiteral("\" ORDER BY 1"));
        // A table that can't be read leaves just its heading line.
        if (!rows)
            continue;
        for (const QVariantList &row : rows->rows) {
            QStringList values;
            for (const QVariant &v : row)
                values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            lines << values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

} // namespace tarv::test
