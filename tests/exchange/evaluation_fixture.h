#pragma once
// Databases for the evaluation tests: Period records holding observed values and the results of a
// requirement pass, as the individual-management run leaves them.

#include "Database.h"
#include "EventWait.h"
#include "TestApplication.h"
#include "individual_db/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarv::test::evaluation {

// One Period record's evaluated fields; an invalid QVariant is Null.
struct PeriodValues {
    QVariant pDMI, oDMI, pTotalDMI, DOF, pADG, oADG;
    bool metric = true;
};

inline const QVariant Null;

// A working database made from the template at path, holding the periods (one animal).
inline void MakeEvaluationDatabase(const QString &path, const std::vector<PeriodValues> &periods)
{
    EnsureCoreApplication();
    db::Error e;
    ASSERT_TRUE(CreateDatabaseFromTemplate(path, &e)) << e.description.toStdString();
    auto c = db::Connection::Open(path, &e);
    ASSERT_TRUE(c) << e.description.toStdString();
    ASSERT_TRUE(c->Begin(&e));
    for (const PeriodValues &p : periods) {
        ASSERT_TRUE(c->Execute(QStringLiteral("INSERT INTO Period (AnimalRecord, Metric, pDMI, oDMI, pTotalDMI, DOF, pADG, oADG) "
                                              "VALUES (1, :metric, :pDMI, :oDMI, :pTotalDMI, :DOF, :pADG, :oADG)"),
                               {{QStringLiteral("metric"), p.metric ? 1 : 0},
                                {QStringLiteral("pDMI"), p.pDMI},
                                {QStringLiteral("oDMI"), p.oDMI},
                                {QStringLiteral("pTotalDMI"), p.pTotalDMI},
                                {QStringLiteral("DOF"), p.DOF},
                                {QStringLiteral("pADG"), p.pADG},
                                {QStringLiteral("oADG"), p.oADG}},
                               &e))
            << e.description.toStdString();
    }
    ASSERT_TRUE(c->Commit(&e));
}

// Ten weighings with gains, seven of them usable for "ADG" (and for "Daily DMI"): a Null, a zero and a
// negative predicted or observed value leave the other three out.
inline std::vector<PeriodValues> TenPeriodsSevenUsable()
{
    return {
        {8.1, 8.0, 900, 90, 1.3, 1.5},     // 1.3 / 1.44 on the shrunk basis
        {9.0, 9.5, 1000, 100, 1.2, 1.25},
        {7.5, 7.0, 700, 100, 1.1, 1.0},
        {Null, 9.0, Null, Null, Null, 1.4},
        {10.2, 11.0, 1200, 120, 1.45, 1.6},
        {8.8, 0.0, 800, 90, 1.25, 0.0},
        {9.9, 9.1, 1100, 110, 1.35, 1.375},
        {8.4, -1.0, 800, 95, -0.2, 1.1},
        {11.0, 10.0, 1300, 120, 1.5, 1.75},
        {6.6, 6.9, 600, 80, 0.9, 0.8},
    };
}

inline std::string FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

inline void WriteBytes(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

// The stand-in evaluation program copied to path (made executable); what it writes goes to the file
// named by TARV_EVALUATION_STUB_OUT.
inline void InstallStubProgram(const QString &path)
{
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(EVALUATION_STUB_PROGRAM), path)) << path.toStdString();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
}

// What the stand-in program wrote: the folder it ran in, then its arguments; empty when it has not
// written within EventWaitMs.
inline QStringList WaitForStubRun(const QString &out)
{
    if (!QTest::qWaitFor([&] { return QFile::exists(out); }, tarv::test::EventWaitMs))
        return {};
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace tarv::test::evaluation
