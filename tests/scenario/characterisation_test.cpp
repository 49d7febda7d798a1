// What the scenario window shows and prints for a few whole scenarios, byte for byte against recorded
// files in tests/data/characterisation/: the report text, every cell of the result grid, the window's
// controls, the printout lines of every printable page, and for a pen database the records a run leaves.
// Everything runs through the growth library itself.
//
// Regenerate the recorded files only for a deliberate change of behaviour, in the commit that makes it:
//     TARV_RECORD=1 build/normal/tests/test_scenario --gtest_filter='Characterisation*'

#include "PenDatabaseGenerator.h"
#include "RecordingPrinter.h"
#include "ScenarioWindow.h"
#include "ScriptedUi.h"
#include "TestApplication.h"

#include "Database.h"
#include "group_projection/GroupRun.h"
#include "scenario/ScenarioInputs.h"
#include "scenario/ScenarioPrint.h"
#include "group_projection/Report.h"
#include "individual_run/IndividualRun.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"

#include "VbDate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// Dec/15/2026 06:27: the time stamp of every report and printout.
const double Stamp = rt::MakeDate({2026, 12, 15, 6, 27, 0});

QString ExpectedPath(const QString &name)
{
    return QStringLiteral(TARV_TEST_DATA_DIR "/characterisation/") + name + QStringLiteral(".txt");
}

// Compares `actual` with the recorded file, or rewrites the file under TARV_RECORD=1.
void Check(const QString &name, const QStringList &actual)
{
    const QByteArray text = actual.join(QLatin1Char('\n')).toUtf8() + '\n';
    const QString path = ExpectedPath(name);
    if (qEnvironmentVariableIntValue("TARV_RECORD") == 1) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(text);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no recorded file " << path.toStdString();
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList got = QString::fromUtf8(text).split(QLatin1Char('\n'));
    // The first differing line, with its neighbours, says more than two whole files.
    const qsizetype n = std::min(expected.size(), got.size());
    for (qsizetype i = 0; i < n; ++i) {
        ASSERT_EQ(got[i], expected[i]) << name.toStdString() << " line " << i + 1;
    }
    ASSERT_EQ(got.size(), expected.size()) << name.toStdString();
}

// Every control whose state differs from a fresh one, in name order.
void AddControls(QStringList &out, const GrowState &s)
{
    out << QStringLiteral("== controls");
    for (const auto &[name, c] : s.controls) {
        if (c.text.isEmpty() && c.value == 0 && c.enabled && c.visible)
            continue;
        QString text = c.text;
        text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        out << QStringLiteral("%1=%2|%3%4%5").arg(name, text).arg(c.value).arg(c.enabled ? "" : "|disabled",
                                                                               c.visible ? "" : "|hidden");
    }
}

void AddGrid(QStringList &out, const QString &title, const GridState &g)
{
    out << QStringLiteral("== grid %1 %2x%3").arg(title).arg(g.rows).arg(g.cols);
    for (const auto &row : g.cells)
        out << QStringList(row.begin(), row.end()).join(QLatin1Char('\t'));
}

void AddDocuments(QStringList &out, const QString &title, const RecordingPrinter &printer)
{
    out << QStringLiteral("== printout %1: %2 document(s)").arg(title).arg(printer.documents.size());
    for (const PrintedDocument &doc : printer.documents) {
        out << QStringLiteral("orientation %1").arg(int(doc.orientation));
        for (qsizetype p = 0; p < doc.pages.size(); ++p) {
            out << QStringLiteral("-- page %1").arg(p + 1);
            for (const PrintedLine &line : doc.pages[p])
                out << QStringLiteral("[%1 %2%3] %4")
                           .arg(line.fontName)
                           .arg(line.fontSize)
                           .arg(line.bold ? " bold" : "", line.text);
        }
    }
}

// The test's temporary folder as "<folder>": the printouts write paths with their own capitals, and shorten a
// long path to its first 3 characters, "..." and its end, which with a long temporary folder ends inside the
// folder's name ("/tm...der/test-x/Monthly.Dat"). Either way the picture shows "<folder>/Monthly.Dat".
void HideFolder(QStringList &lines, const QString &folder)
{
    const QRegularExpression path(QRegularExpression::escape(folder), QRegularExpression::CaseInsensitiveOption);
    const QString shortened = folder.left(3) + QStringLiteral("...");
    for (QString &line : lines) {
        line.replace(path, QStringLiteral("<folder>"));
        if (!line.contains(shortened, Qt::CaseInsensitive))
            continue;
        // The longest end of the folder's name that follows "...", then the separator before the file's name.
        for (qsizetype kept = folder.size() - 4; kept > 0; --kept) {
            const QString text = QRegularExpression::escape(shortened + folder.right(kept)) + QStringLiteral("(?=/)");
            const QRegularExpression end(text, QRegularExpression::CaseInsensitiveOption);
            if (line.contains(end)) {
                line.replace(end, QStringLiteral("<folder>"));
                break;
            }
        }
    }
}

struct Scenario {
    ScriptedUi ui;
    GrowState state = DesignState();
    GrowController controller{state};
    QStringList quickSummaries;
    QTemporaryDir dir;

    Scenario()
    {
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        controller.settingsFiles = InstalledSettingsOnly();
        controller.Form_Load();
        controller.SetCheck(QStringLiteral("Check28"), 0);
    }

    void Box(int index, const QString &text) { controller.SetInputText(index, text); }
    void Tick(const QString &name, int value = 1) { controller.SetCheck(name, value); }
    void Period(int row, const QStringList &cells)
    {
        for (int c = 1; c <= 8; ++c)
            controller.SetGridCell(state.FG1, row, c, cells.at(c - 1));
    }
    void EveryReport()
    {
        for (int k = 3; k <= 5; ++k)
            Tick(QStringLiteral("Check6(%1)").arg(k));
        Tick(QStringLiteral("Check27"));
        Tick(QStringLiteral("Check14(0)"));
        Tick(QStringLiteral("Check14(1)"));
    }

    void Calculate()
    {
        GroupRun run = WindowGroupRun(controller, ProcessGrowthModel());
        run.showModelMessages = [this](const QString &text) { quickSummaries << QStringLiteral("model: ") + text; };
        run.reports = ScenarioReports([] { return Stamp; }, [this](const QuickSummaryLines &lines) {
            quickSummaries << lines.header << lines.line;
        });
        run.CalculateGroupManagement();
    }

    // Prints the page of the given tabs; the result grid with every column and day.
    void Print(QStringList &out, const QString &title, int tab1, int tab2 = 0, int tab3 = 0)
    {
        RecordingPrinter printer;
        state.SSTab1 = tab1;
        state.SSTab2 = tab2;
        state.SSTab3 = tab3;
        PrintRequest request;
        request.now = Stamp;
        request.chooseGridPrint = [](const QStringList &headings, long lastRow) {
            PrintGrowthSelection all;
            all.print = true;
            all.firstDay = 1;
            all.lastDay = lastRow;
            for (int c = 0; c < headings.size(); ++c)
                all.columns << c;
            return all;
        };
        PrintScenarioWindow(controller, request);
        AddDocuments(out, title, printer);
    }

    // The whole picture after a run: prompts, report, grids, controls, quick summaries and printouts.
    QStringList Picture()
    {
        QStringList out;
        out << QStringLiteral("== prompts") << ui.messages();
        out << QStringLiteral("== quick summaries") << quickSummaries;
        out << QStringLiteral("== report") << state.Control(QStringLiteral("ResultReport")).text.split(QLatin1Char('\n'));
        AddGrid(out, QStringLiteral("ResultGrid"), state.ResultGrid);
        AddGrid(out, QStringLiteral("FG1"), state.FG1);
        AddGrid(out, QStringLiteral("Fg2"), state.Fg2);
        AddControls(out, state);
        Print(out, QStringLiteral("inputs"), 0, 0);
        Print(out, QStringLiteral("result grid"), 0, 1);
        Print(out, QStringLiteral("report"), 0, 2);
        Print(out, QStringLiteral("economics"), 2);
        Print(out, QStringLiteral("environment"), 3);
        out << QStringLiteral("== prompts after printing") << ui.messages();
        return out;
    }

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

// Tc, Tp, RH, sunshine, wind, mud, hair depth, hair coat of each month, English units.
const char *const EnglishMonths[12] = {
    "18,14,72,9,11,4,0.8,3",  "23,18,70,10,11,4,0.8,3", "36,30,65,12,10,3,0.6,2", "48,43,60,13,9,2,0.4,2",
    "59,54,58,14,8,1,0.3,1",  "70,66,55,15,7,0,0.2,1",  "77,75,55,15,6,0,0.2,1",  "75,75,57,14,6,0,0.2,1",
    "66,70,60,12,7,1,0.3,1",  "52,57,63,11,9,2,0.4,2",  "37,43,68,9,10,3,0.6,2",  "25,28,72,8,11,4,0.8,3",
};

QByteArray MonthlyFile(bool metric)
{
    QByteArray text = metric ? "#TRUE#\r\n" : "#FALSE#\r\n";
    for (const char *month : EnglishMonths) {
        QByteArrayList items;
        for (const QByteArray &v : QByteArray(month).split(','))
            items << '"' + v + '"';
        text += items.join(',') + "\r\n";
    }
    return text;
}

// Three ration groups of three feeds: a grower, a step-up and a finisher.
QByteArray RationList()
{
    QByteArrayList items = {"3", "3", "#TRUE#"};
    const char *groups[3][10] = {
        {"\"Grower\"", "\"GR\"", "60", "80", "0.19", "100", "2.55", "5", "1.1", "2"},
        {"\"Step-up\"", "\"SU\"", "30", "80", "0.21", "98", "2.8", "5.5", "1.1", "2"},
        {"\"Finisher\"", "\"FN\"", "120", "78", "0.23", "95", "3.05", "6", "1", "3"},
    };
    for (const auto &g : groups)
        for (const char *item : g)
            items << item;
    items << "\"Corn silage\"" << "\"Rolled corn\"" << "\"Supplement\"";
    const char *shares[3][6] = {
        {"\"60\"", "\"0.05\"", "\"30\"", "\"0.14\"", "\"10\"", "\"0.40\""},
        {"\"35\"", "\"0.05\"", "\"55\"", "\"0.14\"", "\"10\"", "\"0.40\""},
        {"\"15\"", "\"0.05\"", "\"77\"", "\"0.14\"", "\"8\"", "\"0.40\""},
    };
    for (const auto &g : shares)
        for (const char *item : g)
            items << item;
    return items.join(',') + "\r\n";
}

TEST(Characterisation, MetricSteerOf365Days)
{
    Scenario g;
    g.controller.SelectOption(QStringLiteral("Option13"), 1);   // steer
    g.Box(0, QStringLiteral("Mar/01/2024"));
    g.Box(1, QStringLiteral("300"));
    g.Box(2, QStringLiteral("580"));
    g.Box(10, QStringLiteral("122"));
    g.Box(38, QStringLiteral("120"));
    g.Box(5, QStringLiteral("2"));
    g.Period(1, {"120", "100", "5", "1.1", "2", "100", "2.6", "0.18"});
    g.Period(2, {"244", "98", "5.5", "1", "2", "100", "2.95", "0.21"});
    g.EveryReport();
    g.Tick(QStringLiteral("Check7(4)"));   // the sale-weight end point
    g.Calculate();
    ASSERT_EQ(g.state.Run.SimulationDays, 365);
    Check(QStringLiteral("metric-steer-365"), g.Picture());
}

TEST(Characterisation, EnglishHeiferWithTheMonthlyEnvironment)
{
    Scenario g;
    g.controller.SelectOption(QStringLiteral("Unit"), 1);
    g.controller.SelectOption(QStringLiteral("Option13"), 2);   // heifer
    g.controller.SelectOption(QStringLiteral("Option5"), 1);    // the environment table in English units
    g.Box(0, QStringLiteral("Oct/15/2023"));
    g.Box(1, QStringLiteral("600"));
    g.Box(2, QStringLiteral("1150"));
    g.Box(5, QStringLiteral("2"));
    g.Period(1, {"90", "60", "5", "1.2", "3", "100", "1.2", "0.09"});
    g.Period(2, {"200", "60", "6", "1", "2", "97", "1.36", "0.1"});
    const QString environment = g.WriteFile(QStringLiteral("Monthly.Dat"), MonthlyFile(false));
    g.Box(21, environment);
    ASSERT_TRUE(g.controller.OpenEnvironmentFile(environment)) << g.ui.messages().join(QLatin1Char('|')).toStdString();
    g.Tick(QStringLiteral("Check9"));
    g.Tick(QStringLiteral("Check10"));
    g.EveryReport();
    g.ui.prompts.clear();
    g.ui.answers.enqueue(MsgResult::Yes);   // go on when an end point is not met
    g.Calculate();
    ASSERT_EQ(g.state.Run.SimulationDays, 291) << g.ui.messages().join(QLatin1Char('|')).toStdString();
    QStringList picture = g.Picture();
    // The environment file's own name changes with each temporary folder.
    HideFolder(picture, g.dir.path());
    Check(QStringLiteral("english-heifer-monthly-environment"), picture);
}

TEST(Characterisation, ThreePeriodsOnThreeRationsWithImplants)
{
    Scenario g;
    g.controller.SelectOption(QStringLiteral("Option13"), 1);   // steer
    g.Box(0, QStringLiteral("Jan/10/2025"));
    g.Box(1, QStringLiteral("280"));
    g.Box(2, QStringLiteral("600"));
    g.Box(5, QStringLiteral("3"));
    g.Tick(QStringLiteral("Check5(0)"));   // implants
    g.Tick(QStringLiteral("Check5(2)"));   // ionophore
    ASSERT_TRUE(g.controller.LoadRationGroupList(g.WriteFile(QStringLiteral("rations.Lst"), RationList()), false));
    for (int period = 1; period <= 3; ++period) {
        g.state.KVESTListIndex = period - 1;
        g.state.FG1.row = period;
        g.ui.answers.enqueue(MsgResult::Yes);
        g.controller.Command12_Click();
    }
    g.EveryReport();
    g.ui.prompts.clear();
    g.ui.answers.enqueue(MsgResult::Yes);   // go on when an end point is not met
    g.Calculate();
    ASSERT_EQ(g.state.Run.SimulationDays, 211) << g.ui.messages().join(QLatin1Char('|')).toStdString();
    QStringList picture = g.Picture();
    HideFolder(picture, g.dir.path());
    Check(QStringLiteral("three-rations-implants"), picture);
}

// Every row of every table the run writes or reads, table by table in key order.
QStringList DumpTables(const QString &path)
{
    QStringList lines;
    auto c = db::Connection::Open(path);
    if (!c)
        return {QStringLiteral("database not opened")};
    const auto tables = c->Select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (const QVariantList &table : tables->rows) {
        const QString name = table.value(0).toString();
        lines << QStringLiteral("== table ") + name;
        const auto rows = c->Select(QStringLiteral("SELECT * FROM \"") + name + QStringLiteral("\" ORDER BY 1"));
        if (!rows)
            continue;
        for (const QVariantList &row : rows->rows) {
            QStringList values;
            for (const QVariant &v : row)
                values << (v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("<null>"));
            lines << values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

TEST(Characterisation, PenDatabaseRunRecordsAndPrintout)
{
    EnsureCoreApplication();
    const struct {
        const char *name;
        int runType;   // Option1: 0 gain projection, 1 feed requirement
    } runs[] = {{"pen-database-gain-projection", 0}, {"pen-database-feed-requirement", 1}};
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        Scenario g;
        const QString path = g.dir.filePath(QStringLiteral("Pens.MDB"));
        PenDatabaseShape shape;
        shape.pens = 2;
        shape.animalsPerPen = 4;
        shape.daysOnFeed = 150;
        QString error;
        ASSERT_TRUE(GeneratePenDatabase(path, shape, nullptr, &error)) << error.toStdString();
        g.state.InputCell(40).text = path;
        g.controller.SelectOption(QStringLiteral("Option1"), r.runType);
        g.controller.SelectOption(QStringLiteral("Option10"), 2);   // AFSBW from the user's final weight
        g.Tick(QStringLiteral("Check15(1)"), 0);                    // no compaction: the file stays comparable
        g.state.Control(QStringLiteral("Text3")).text = QStringLiteral("0");
        QStringList log;
        IndividualRun run(IndividualRunWindowOf(g.controller), ProcessGrowthModel());
        run.today = [] { return rt::DateSerial(2024, 9, 1); };
        run.showLog = [&log](const QString &text) { log << text.split(QLatin1Char('\n')); };
        run.CalculateIndividualManagement();
        ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished) << g.ui.messages().join(QLatin1Char('|')).toStdString();

        QStringList out;
        out << QStringLiteral("== prompts") << g.ui.messages();
        out << DumpTables(path);
        out << QStringLiteral("== log") << log;
        g.ui.answers.enqueue(MsgResult::Yes);   // print all of the pages
        g.Print(out, QStringLiteral("individual results"), 1, 0, 0);
        out << QStringLiteral("== prompts after printing") << g.ui.messages();
        HideFolder(out, g.dir.path());
        Check(QString::fromLatin1(r.name), out);
    }
}

} // namespace
