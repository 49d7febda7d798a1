// The group-management "Calculate" of a 365-day scenario with every report (growth, adjusted feed
// efficiency, summary with its sensitivity page and profit table) and the quick summary in the shared text
// window, next to the same run without reports and to the bare model call; and the reports alone, written
// from the run state that the calculation left.
#include "group_projection/GroupRun.h"
#include "group_projection/Report.h"
#include "scenario/GrowController.h"
#include "shell/ShellState.h"
#include "windows/QuickSummary.h"

#include "UiServices.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tarv;

const ModelSettingsArray Settings = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 478, 0.6, 0.2, 0.96, 0.891, 0.4536, 2.54, 1.609, 0.05};

// Answers every question with Yes (an end point the periods do not reach: go on) and counts them.
class AnsweringUi final : public UiServices {
public:
    int questions = 0;
    MsgResult Message(const QString &, MsgButtons, MsgIcon, const QString &, int) override
    {
        ++questions;
        return MsgResult::Yes;
    }
    QString InputBox(const QString &, const QString &, const QString &) override { return {}; }
    QString OpenFileName(const FileDialogRequest &) override { return {}; }
    QStringList OpenFileNames(const FileDialogRequest &) override { return {}; }
    QString SaveFileName(const FileDialogRequest &) override { return {}; }
    QString FolderName(const QString &, const QString &) override { return {}; }
    bool OpenWith(const QString &) override { return false; }
    bool SetClipboardText(const QString &) override { return true; }
    QString ClipboardText() override { return {}; }
    void ProcessEvents() override {}
};

// A steer of 300 kg on two diets for 30 and 334 days (365 simulated days with day 0) in a monthly
// environment with both stress adjustments; every end point, both sensitivity columns, Select as the
// breakeven end point.
void Prepare(GrowState &s, GrowController &c, const QString &environmentFile, bool reports)
{
    Shell().PendingFileName.clear();
    Shell().CommandLine.clear();
    c.Form_Load();
    s.ModelSettings = Settings;
    c.SetInputText(0, QStringLiteral("Mar/01/2024"));
    c.SetInputText(1, QStringLiteral("300"));
    c.SetInputText(2, QStringLiteral("580"));
    c.SetInputText(9, QStringLiteral("0012"));
    c.SetInputText(38, QStringLiteral("60"));
    c.SetInputText(5, QStringLiteral("2"));
    c.SetInputText(21, environmentFile);
    const char *rows[2][8] = {{"30", "100", "5", "1.1", "2", "100", "2.6", "0.18"},
                              {"334", "100", "5", "1.1", "2", "100", "2.9", "0.20"}};
    for (int r = 0; r < 2; ++r)
        for (int col = 1; col <= 8; ++col)
            c.SetGridCell(s.FG1, r + 1, col, QString::fromLatin1(rows[r][col - 1]));
    for (int m = 1; m <= 12; ++m) {
        const double values[8] = {m * 2.0 - 8, m * 2.0 - 9, 60, 10, 15, 2, 1, 2};
        for (int col = 1; col <= 8; ++col)
            s.Fg2.Cell(m, col) = QString::number(values[col - 1]);
    }
    c.SetCheck(QStringLiteral("Check9"), 1);
    c.SetCheck(QStringLiteral("Check10"), 1);
    c.SetCheck(QStringLiteral("Check28"), 0);
    const int ticked = reports ? 1 : 0;
    for (int k = 0; k < 5; ++k)
        c.SetCheck(QStringLiteral("Check7(%1)").arg(k), ticked);
    for (int k = 3; k <= 5; ++k)
        c.SetCheck(QStringLiteral("Check6(%1)").arg(k), ticked);
    c.SetCheck(QStringLiteral("Check14(0)"), ticked);
    c.SetCheck(QStringLiteral("Check14(1)"), ticked);
    c.SetCheck(QStringLiteral("Check27"), ticked);
    c.SelectOption(QStringLiteral("Option4"), reports ? 0 : 5);
}

QString EnvironmentFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Monthly.Dat"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#TRUE#\r\n");
    return path;
}

struct Window {
    QTemporaryDir dir;
    AnsweringUi ui;
    UiServices *previous = SetUi(&ui);
    GrowState s = DesignState();
    GrowController c{s};
    explicit Window(bool reports) { Prepare(s, c, EnvironmentFile(dir), reports); }
    ~Window() { SetUi(previous); }
    QString Report() const { return s.controls.at(QStringLiteral("ResultReport")).text; }
};

void Calculate(benchmark::State &state, bool reports)
{
    Window w(reports);
    for (auto _ : state) {
        // Each run writes the quick summary's header into an empty text window and shows it.
        state.PauseTiming();
        SetQuickSummaryText(QString());
        state.ResumeTiming();
        GroupRun run(w.c, ProcessGrowthModel());
        run.CalculateGroupManagement();
        benchmark::DoNotOptimize(w.s.Run.SimulationDays);
    }
    if (w.s.Run.SimulationDays != 365)
        state.SkipWithError("the run did not fill 365 days");
    else if (reports && (!w.Report().contains(QStringLiteral("PROFIT ANALYSIS")) ||
                         !w.Report().contains(QStringLiteral("SENSITIVITY")) || QuickSummaryText().isEmpty()))
        state.SkipWithError("the run did not write every report");
    state.counters["report_chars"] = double(w.Report().size());
    state.counters["questions"] = double(w.ui.questions);
}

void CalculateWithEveryReport365Days(benchmark::State &state) { Calculate(state, true); }
void CalculateWithoutReports365Days(benchmark::State &state) { Calculate(state, false); }

// Keeps the arrays of the run's model call, so that the bare call gets the same.
class CapturingModel final : public GrowthModel {
public:
    rt::DoubleArray InVar, DataInArray, OutVar, DataOutArray, BWMatrix;
    rt::BoolArray blnSettings;
    void QuendalModel(rt::DoubleArray &inVar, rt::DoubleArray &dataIn, rt::BoolArray &settings, rt::DoubleArray &outVar,
                      rt::DoubleArray &dataOut, rt::DoubleArray &bw, std::string &msg) override
    {
        InVar = inVar;
        DataInArray = dataIn;
        blnSettings = settings;
        OutVar = outVar;
        DataOutArray = dataOut;
        ProcessGrowthModel().QuendalModel(inVar, dataIn, settings, outVar, dataOut, bw, msg);
    }
};

void BareModelCall365Days(benchmark::State &state)
{
    Window w(true);
    CapturingModel captured;
    GroupRun(w.c, captured).CalculateGroupManagement();
    GrowthModel &model = ProcessGrowthModel();
    const double initial = captured.DataOutArray(1, 0);
    rt::DoubleArray bw;
    std::string msg;
    for (auto _ : state) {
        captured.DataOutArray(1, 0) = initial;
        msg.clear();
        model.QuendalModel(captured.InVar, captured.DataInArray, captured.blnSettings, captured.OutVar,
                           captured.DataOutArray, bw, msg);
        benchmark::DoNotOptimize(captured.DataOutArray(1, 365));
    }
}

// The three reports and the quick-summary lines alone, from the run state of a 365-day calculation.
void EveryReportFromA365DayRun(benchmark::State &state)
{
    Window w(true);
    GroupRun(w.c, ProcessGrowthModel()).CalculateGroupManagement();
    const std::vector<GroupReport> reports = ScenarioReports(&rt::Now, [](const QuickSummaryLines &lines) {
        benchmark::DoNotOptimize(lines.line.size());
    });
    qsizetype size = 0;
    for (auto _ : state) {
        QString text;
        ReportContext context{w.s, w.s.Run, text};
        for (const GroupReport &report : reports)
            report.write(context);
        size = text.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["report_chars"] = double(size);
}

} // namespace

BENCHMARK(CalculateWithEveryReport365Days)->Unit(benchmark::kMillisecond);
BENCHMARK(CalculateWithoutReports365Days)->Unit(benchmark::kMillisecond);
BENCHMARK(BareModelCall365Days)->Unit(benchmark::kMillisecond);
BENCHMARK(EveryReportFromA365DayRun)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing of the benchmark reaches the user's own files.
    QTemporaryDir documents;
    qputenv("TARV_DOCUMENTS_FOLDER", documents.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
