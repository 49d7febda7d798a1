/*
 * Builds the databases the exchange tests export, runs the export command against scripted answers
 * and lets outside programs read or write workbooks. A test has a database made from the template
 * and may then fill it; the fixture counts on tables that are still empty, because its later rows
 * name earlier ones by record number. Python and LibreOffice run as child processes with a bounded
 * wait. Trouble with Python comes back as a fault text, trouble with LibreOffice as false, which
 * the CSV reader turns into an empty map.
 */
#include "support_Exchange.h"

#include "EventWait.h"
#include "ScriptedUi.h"
#include "TestApplication.h"
#include "exchange/ExportCommand.h"
#include "individual_db/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>


namespace tarv::test {

// Both failures throw, so the pointer returned is never null and callers use it unchecked.
std::unique_ptr<db::Connection> NewExchangeDatabase(const QString &path)
{
    EnsureCoreApplication();
    db::Error e;
    if (!CreateDatabaseFromTemplate(path, &e))
        throw std::runtime_error("the database cannot be made: " + e.description.toStdString());
    auto c = db::Connection::Open(path, &e);
    if (!c)
        throw std::runtime_error("the database cannot be opened: " + e.description.toStdString());
    return c;
}

namespace {

// The statement is added to the database's message, because several inserts pass through here and
// the message alone need not tell which one failed.
void Run(db::Connection &c, const QString &sql)
{
    db::Error e;
    if (!c.Execute(sql, {}, &e))
        throw std::runtime_error(e.description.toStdString() + "\n" + sql.toStdString());
}

} // namespace

// Parents go in before children: diets name pens by PenRecord, feeds name diets, weighings name
// animals. Those numbers are right when each table starts counting at 1.
void FillExchangeFixture(db::Connection &c)
{
    // The quotes and the line break are passed as bound values, so they reach the table without
    // any escaping in the SQL.
    c.Execute(QStringLiteral("INSERT INTO Owner (OwnerName, Address, Phone) VALUES (:n, :a, '+41 22 555'), ('Bela Farm', NULL, NULL)"),
              {{QStringLiteral("n"), QStringLiteral("Ana \"Ranch\"")}, {QStringLiteral("a"), QStringLiteral("Line one\r\nLine two")}});
    Run(c, QStringLiteral("INSERT INTO Pen (PenID, PenName, Location, Capacity) VALUES (101, 'North', '-3', 40), (202, 'South', NULL, NULL)"));
    // The second diet of pen 1 starts as the first ends: 2024-03-05 plus 60 days is 2024-05-04.
    Run(c, QStringLiteral("INSERT INTO Diet (PenRecord, iDate, Days, Animals, Metric, Me, NEm, NEg, Ionophore, DietCost) VALUES "
                          "(1, '2024-03-05', 60, 2, 1, 2.8, 1.9, 1.25, 1, NULL), "
                          "(1, '2024-05-04', 90, 2, 1, 3.0, 2.0, 1.35, 0, 0.3), "
                          "(2, '2024-01-15', 120, 1, 0, 1.3, 0.9, 0.6, 0, NULL)"));
    // The feeds are out of diet order on purpose of the sort: by diet and then record they come as
    // 2, 3, 1, 4, by record alone as 1, 2, 3, 4.
    Run(c, QStringLiteral("INSERT INTO Feed (DietRecord, FeedName, DMPct, Price, AsFed) VALUES "
                          "(2, 'Corn', 88, 0.22, 2000), (1, 'Corn', 88, 0.2, 1000), (1, 'Hay', 90, 0.1, 500), (3, '@x', NULL, 0.09, 3000)"));
    // An animal names its pen by PenID (101, 202), not by PenRecord as a diet does.
    Run(c, QStringLiteral("INSERT INTO Animal (AnimalID, PenID, OwnerRecord, Sex, Metric, iDate, iBW, Age, Beef, cAFSBW, "
                          "cMarblingDegree) VALUES "
                          "(' Steer 12 ', 101, 1, '=1+1', 1, '2024-03-05', 41.5, 12, 1, 560.25, '+41'), "
                          "(NULL, 101, NULL, NULL, 0, NULL, NULL, NULL, 0, NULL, NULL), "
                          "('E-3', 202, 2, 'Heifer', 0, '2024-01-15', 650, 11.5, 0, NULL, '-3')"));
    Run(c, QStringLiteral("INSERT INTO Period (AnimalRecord, PerDate, PerBW, Metric, oADG, pTotalDMI) VALUES "
                          "(1, '2024-04-04', 80.5, 1, 1.3, NULL), (1, '2024-05-04', 120, 1, NULL, NULL), "
                          "(3, '2024-02-15', 700, 0, 1.6, NULL), (3, '2024-03-15', 745.25, 0, 1.5, NULL)"));
}

QString LogicalDump(db::Connection &c)
{
    QString dump;
    for (const char *table : {"Owner", "Pen", "Diet", "Feed", "Animal", "Period"}) {
        const auto rows = c.Select(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" ORDER BY 1"));
        dump += QLatin1String(table) + QLatin1Char('\n');
        // A table that cannot be read adds its name and no rows, just as an empty one does.
        for (size_t r = 0; rows && r < rows->Count(); ++r) {
            QStringList values;
            // The type name keeps a text "1" apart from a number 1, and "<null>" keeps a Null
            // apart from an empty text.
            for (const QVariant &v : rows->rows[r])
                values << (v.isNull() ? QStringLiteral("<null>") : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
            dump += values.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return dump;
}

QString LogicalDump(const QString &path)
{
    auto c = db::Connection::Open(path);
    // A dump holds at least the six table names, so an empty string means the database did not
    // open.
    return c ? LogicalDump(*c) : QString();
}

QStringList RunExportCommand(const exchange::ExchangeOptions &options, exchange::ExchangeProgress &progress,
                             const QString &chosenFile,
                             const QList<MsgResult> &answers)
{
    // The command is not handed this object, yet takes its answers from it, so it must live until
    // the command returns. Its messages include the questions asked, not just the closing notice.
    ScriptedUi ui;
    ui.files.enqueue(chosenFile);
    for (MsgResult a : answers)
        ui.answers.enqueue(a);
    exchange::ExportCommand(options, progress);
    return ui.messages();
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray PythonWithOpenpyxl(const QStringList &arguments, QString *fault)
{
    // The distribution's interpreter first: a python3 earlier on the PATH may lack the Debian module.
    static const QString python = [] {
        // Runs once per process; the choice, even an empty one, is kept for later calls.
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (p.waitForFinished(tarv::test::EventWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    if (python.isEmpty()) {
        *fault = QStringLiteral("no python3 with openpyxl (scripts/install-deps installs python3-openpyxl)");
        return {};
    }
    QProcess p;
    p.start(python, arguments);
    // The exit code counts only after a normal exit, so a timeout and a crash are tested first. On
    // success *fault is left untouched, so callers pass in an empty string.
    if (!p.waitForFinished(tarv::test::EventWaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *fault = QStringLiteral("python3 ") + arguments.value(0) + QStringLiteral(" failed: ") +
                 QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return p.readAllStandardOutput();
}

QByteArray Openpyxl(const QString &command, const QString &path, QString *fault)
{
    // The macro is joined to the path at compile time and so must be a string literal.
    return PythonWithOpenpyxl({QStringLiteral(TARV_TEST_DATA_DIR "/workbook_merge/openpyxl_workbook.py"), command, path}, fault);
}

QString Soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool LibreOfficeConvert(const QString &soffice, const QString &workbook, const QString &format, const QString &folder)
{
    // The profile's place is a URL: a blank or a '%' in the folder's path is written as an escape.
    const QString profile = QString::fromUtf8(QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toEncoded());
    QProcess p;
    p.setProgram(soffice);
    p.setArguments({QStringLiteral("--headless"), QStringLiteral("--norestore"),
                    QStringLiteral("-env:UserInstallation=") + profile,
                    QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), folder, workbook});
    p.start();
    // True means soffice ended in time; whether it produced a file shows when the file is read.
    return p.waitForFinished(tarv::test::EventWaitMs);
}

std::map<QString, QStringList> LibreOfficeSheetsAsCsv(const QString &soffice, const QString &workbook, const QString &folder)
{
    std::map<QString, QStringList> sheets;
    if (!LibreOfficeConvert(soffice, workbook,
                            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"), folder))
        return sheets;
    // For export.xlsx the base is "export-", and "export-Animal.csv" yields "Animal" once the base
    // and the four characters ".csv" are cut. CSV files left in the folder by an earlier
    // conversion of the same name would be read too, so two looks at one workbook need two
    // folders.
    const QString base = QFileInfo(workbook).completeBaseName() + QLatin1Char('-');
    for (const QString &name : QDir(folder).entryList({base + QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::ReadOnly);
        // Blank lines are dropped, and a cell with a line break spreads over two entries, so an
        // index is a row number only where no cell above holds a break.
        sheets[name.mid(base.size()).chopped(4)] =
            QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    }
    return sheets;
}

} // namespace tarv::test
