// "Pr&int" of the scenario window on a recording printer: which tab prints what, the inputs printout line
// by line, the common ending and the error path.

#include "GroupScenario.h"
#include "RecordingPrinter.h"

#include "group_projection/PrintScenario.h"

#include "VbDate.h"

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// Dec/15/2026 06:27.
const double PrintTime = rt::MakeDate({2026, 12, 15, 6, 27, 0});

struct PrintScenario : GroupScenario {
    RecordingPrinter printer;

    void Print(int tab1, int tab2 = 0, bool batch = false)
    {
        state.SSTab1 = tab1;
        state.SSTab2 = tab2;
        PrintRequest request;
        request.batchPrinting = batch;
        request.now = PrintTime;
        PrintScenarioWindow(controller, request);
    }
    QStringList Lines(int document = 0) const { return printer.documents.at(document).lines(); }
};

// Every control's text and value, to see that printing changes nothing.
QStringList ControlTexts(const GrowState &s)
{
    QStringList out;
    for (const auto &[name, c] : s.controls)
        out << name + QLatin1Char('=') + c.text + QLatin1Char('/') + QString::number(c.value);
    return out;
}

const QStringList MetricInputs = {
    "                                    GROWING/FINISHING ANIMALS                  Dec/15/2026 06:27",
    "",
    "***** BASIC INPUTS *****",
    "-----------------------------------------------",
    "Initial Date                      : Mar/01/2024",
    "Initial Age, months               :       12.0",
    "Initial Full Body Weight, kg             :     300.00",
    "Final Full Body Weight, kg        :     550.00",
    "Minimum Carcass Weight, kg        :     270.00",
    "Maximum Carcass Weight, kg        :     380.00",
    "Minimum Shrunk Body Weight, kg    :     450.00",
    "Maximum Shrunk Body Weight, kg    :     550.00",
    "Number of Growth Periods          : 2",
    "Implants ?: No",
    "Holstein breed ?: No",
    "Diet ionophore ?: No",
    "-----------------------------------------------",
    "",
    "***** DIET *****",
    "------------------------------------------------------------------------------------",
    "Period   Days Fed  Animals     Cost        ME         NEm        NEg    Relative DMI",
    "                             ($/Kg DM)  (Mcal/kg)  (Mcal/kg)  (Mcal/kg)      (%)",
    "------------------------------------------------------------------------------------",
    "  1           5        50      0.18        2.60       1.69       1.08      100.00",
    "  2          10        48      0.20        2.90       1.95       1.30      100.00",
    "------------------------------------------------------------------------------------",
    "",
    "***** ANIMAL *****",
    "----------------------------------------------",
    "Period   BCS  Activity   Hide Code Comp Growth",
    "----------------------------------------------",
    "  1     5.00    1.10          2    No",
    "  2     5.00    1.10          2    No",
    "----------------------------------------------",
    "",
    "",
};

} // namespace

TEST(PrintInputs, FixtureScenarioLineByLineAfterARun)
{
    PrintScenario g;
    g.Calculate();   // the run expands its own copy of the periods: the typed days print
    ASSERT_EQ(g.Run().SimulationDays, 16);
    g.Print(0, 0);
    ASSERT_EQ(g.printer.documents.size(), 1);
    EXPECT_FALSE(g.printer.documentOpen);
    const PrintedDocument &doc = g.printer.documents[0];
    EXPECT_EQ(doc.orientation, PageOrientation::Portrait);
    EXPECT_EQ(doc.lines(), MetricInputs);
    // The heading blocks are bold, everything in Courier New 10.
    const QList<PrintedLine> &page = doc.pages.at(0);
    for (const PrintedLine &line : page) {
        EXPECT_EQ(line.fontName, QStringLiteral("Courier New"));
        EXPECT_EQ(line.fontSize, 10.0);
        const bool heading = line.text.contains(QStringLiteral("GROWING/FINISHING")) || line.text.startsWith(QStringLiteral("*****"));
        if (!line.text.isEmpty()) {
            EXPECT_EQ(line.bold, heading) << line.text.toStdString();
        }
    }
}

TEST(PrintInputs, EnglishUnitsShrunkLabelsAndTypedValues)
{
    PrintScenario g;
    g.controller.SelectOption(QStringLiteral("Unit"), 1);
    g.Tick(QStringLiteral("Check5(3)"));   // "iBW Shrunk?"
    g.Tick(QStringLiteral("Check5(4)"));   // "AFBW Shrunk?"
    g.Box(1, QStringLiteral("123456789"));   // too wide for its field
    g.Box(3, QString());
    g.Print(0, 0);
    const QStringList lines = g.Lines();
    EXPECT_EQ(lines.at(4).left(36), QStringLiteral("Initial date                      : "));
    EXPECT_EQ(lines.at(6), QStringLiteral("Initial Shrunk Body Weight, lb    :        n/a"));
    EXPECT_TRUE(lines.at(7).startsWith(QStringLiteral("Final Shrunk Body Weight, lb      : ")));
    EXPECT_EQ(lines.at(8), QStringLiteral("Minimum Carcass Weight, lb        :           "));
    EXPECT_TRUE(lines.at(9).startsWith(QStringLiteral("Maximum Carcass Weight, lb")));
    EXPECT_EQ(lines.at(10).left(36), QStringLiteral("Number of Growth Periods          : "));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Shrunk Body Weight, kg")));
    EXPECT_TRUE(lines.contains(QStringLiteral("                             ($/lb DM)  (Mcal/lb)  (Mcal/lb)  (Mcal/lb)      (%)")));
}

TEST(PrintInputs, PeriodWithZerosPrintsBlanksAndAnEmptyCountPrintsNoRows)
{
    PrintScenario g;
    g.Period(2, 0, 0, 0, 0, 5, 1.1, 0);
    g.Print(0, 0);
    const QStringList lines = g.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("  2                            0.00        0.00       0.00       0.00      100.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  2     5.00    1.10               No")));

    g.state.InputCell(5).text.clear();
    g.Print(0, 0);
    const QStringList empty = g.Lines(1);
    const qsizetype diet = empty.indexOf(QStringLiteral("***** DIET *****"));
    ASSERT_GE(diet, 0);
    EXPECT_EQ(empty.at(diet + 4), empty.at(diet + 1));   // the closing rule right after the headings
    EXPECT_EQ(empty.at(diet + 4), QString(84, QLatin1Char('-')));
}

TEST(PrintDispatch, TabsWithoutAPrintoutPrintNothing)
{
    const struct {
        int tab1, tab2;
    } cases[] = {{4, 0}, {1, 0}, {1, 1}, {0, 3}};
    for (const auto &c : cases) {
        PrintScenario g;
        g.state.SSTab3 = c.tab2;
        g.Print(c.tab1, c.tab2);
        EXPECT_TRUE(g.printer.documents.isEmpty()) << c.tab1 << "/" << c.tab2;
        EXPECT_FALSE(g.printer.documentOpen) << c.tab1 << "/" << c.tab2;
        EXPECT_TRUE(g.ui.prompts.isEmpty());
    }
}

TEST(PrintDispatch, OpenPeriodCellEditorIsCommittedBeforePrinting)
{
    PrintScenario g;
    g.state.FG1.row = 1;
    g.state.FG1.col = PeriodColumn::Days;
    CellEditor *editor = g.controller.Editor(QStringLiteral("FG1"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Open(u'7'));
    ASSERT_TRUE(g.state.TxtEditBox.visible);
    g.Print(0, 0);
    EXPECT_FALSE(g.state.TxtEditBox.visible);
    EXPECT_TRUE(g.Lines().contains(QStringLiteral("  1           7        50      0.18        2.60       1.69       1.08      100.00")));
}

TEST(PrintErrors, FailureMidDocumentShowsItsDescriptionAndEndsTheDocument)
{
    for (const bool batch : {false, true}) {
        PrintScenario g;
        g.Calculate();
        const QStringList before = ControlTexts(g.state);
        const std::vector<int> days = g.state.PeriodDays;
        g.printer.failWith = QStringLiteral("The printer is out of paper");
        g.printer.writesBeforeFailure = 2;   // the title and the basic inputs go through
        g.ui.prompts.clear();
        g.Print(0, 0, batch);
        ASSERT_EQ(g.ui.messages(), QStringList{QStringLiteral("The printer is out of paper")}) << batch;
        EXPECT_EQ(g.ui.prompts.at(0).buttons, MsgButtons::OK);
        EXPECT_EQ(g.ui.prompts.at(0).title, ProgramTitle());
        // What was sent is printed, also inside a batch.
        ASSERT_EQ(g.printer.documents.size(), 1) << batch;
        EXPECT_FALSE(g.printer.documentOpen);
        EXPECT_EQ(g.Lines().size(), 18);
        EXPECT_EQ(g.Lines().at(16), QString(47, QLatin1Char('-')));
        EXPECT_EQ(ControlTexts(g.state), before);
        EXPECT_EQ(g.state.PeriodDays, days);
    }
}

TEST(PrintErrors, PeriodCountThatIsNoNumberTakesTheErrorPath)
{
    PrintScenario g;
    g.state.InputCell(5).text = QStringLiteral("2x");
    g.Print(0, 0);
    EXPECT_EQ(g.ui.messages(), QStringList{QStringLiteral("Type mismatch")});
    ASSERT_EQ(g.printer.documents.size(), 1);
    EXPECT_TRUE(g.Lines().contains(QStringLiteral("Number of Growth Periods          : 2x")));
    EXPECT_FALSE(g.Lines().contains(QStringLiteral("***** DIET *****")));
}
