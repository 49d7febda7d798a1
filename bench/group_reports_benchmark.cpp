// The group-management "Calculate" of a 365-day scenario with every report (growth, adjusted feed
// efficiency, summary with its sensitivity page and profit table) and the quick summary in the shared text
// window, next to the same run without reports and to the bare model call; and the reports alone, written
// from the run state that the calculation left.
#include "GroupBenchmarkScenario.h"

#include "group_projection/Report.h"
#include "scenario/GrowController.h"
#include "windows/QuickSummary.h"

#include "UiServices.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

using namespace tarv;
using namespace tarv::bench;

// Answers every question with Yes (an end point the periods do not reach: go on) and counts them.
class AnsweringUi final : public UiServices {
public:
    int questions = 0;
    MsgResult Message(const QString &, MsgButtons, MsgIcon, const QString &, int) override
    {
        ++questions;
        return MsgResult::Yes;
    }
    QString InputBox(const QString &, const QString &, const QString &, bool) override { return {}; }
    QString OpenFileName(const FileDialogRequest &) override { return {}; }
    QStringList OpenFileNames(const FileDialogRequest &) override { return {}; }
    QString SaveFileName(const FileDialogRequest &) override { return {}; }
    QString FolderName(const QString &, const QString &) override { return {}; }
    void OpenWith(const QString &, std::function<void()> noProgram) override
    {
        if (noProgram)
            noProgram();
    }
    bool SetClipboardText(const QString &) override { return true; }
    QString ClipboardText() override { return {}; }
    void ProcessEvents() override {}
};

// The 365-day scenario with every end point, both sensitivity columns and Select as the breakeven end point;
// or without reports.
void Prepare(GrowState &s, GrowController &c, const QString &environmentFile, bool reports)
{
    Prepare365Days(s, c, environmentFile, 0.05);
    c.SetInputText(9, QStringLiteral("0012"));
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
        GroupRun run = WindowGroupRun(w.c, ProcessGrowthModel());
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

void BareModelCall365Days(benchmark::State &state)
{
    Window w(true);
    BareModelCalls(state, w.c);
}

// The three reports and the quick-summary lines alone, from the run state of a 365-day calculation.
void EveryReportFromA365DayRun(benchmark::State &state)
{
    Window w(true);
    WindowGroupRun(w.c, ProcessGrowthModel()).CalculateGroupManagement();
    const std::vector<GroupReport> reports = ScenarioReports(&rt::Now, [](const QuickSummaryLines &lines) {
        benchmark::DoNotOptimize(lines.line.size());
    });
    const ScenarioSheet sheet = ScenarioSheetOf(w.s);
    qsizetype size = 0;
    for (auto _ : state) {
        QString text;
        ReportContext context{sheet, w.s.Run, text};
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
