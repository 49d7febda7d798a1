// "Pr&int" of the scenario window on a recording printer: which tab prints what, the inputs printout line
// by line, the common ending and the error path.

#include "GroupScenario.h"
#include "RecordingPrinter.h"
#include "ReportScenario.h"

#include "common/TARVModule.h"
#include "scenario/ScenarioPrint.h"
#include "windows/frmPrintGrowth.h"

#include "VbDate.h"

#include "group_projection/GrowthModel.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// Dec/15/2026 06:27.
const double PrintTime = rt::MakeDate({2026, 12, 15, 6, 27, 0});

// Adds a printer that records documents to the scenario fixture. Documents stay in the printer's
// list from one Print to the next, so a test that prints twice finds the second printout at index
// 1 and size checks count both.
struct PrintScenario : GroupScenario {
    RecordingPrinter printer;

    // The window chooses the printout from its selected tabs, so they are set on the state before
    // the call. With batch true the document stays open after a successful print, and the test has
    // to end it itself before it shows up in printer.documents. The grid page needs a chooser in
    // the request, which this helper does not set; GridScenario::PrintGrid does.
    void Print(int tab1, int tab2 = 0, bool batch = false)
    {
        state.SSTab1 = tab1;
        state.SSTab2 = tab2;
        PrintRequest request;
        request.batchPrinting = batch;
        // A fixed time keeps the heading line of the inputs printout, with its "Dec/15/2026
        // 06:27", the same on each test run.
        request.now = PrintTime;
        PrintScenarioWindow(controller, request);
    }
    // The index counts ended documents from 0. A document that is still open is not among them, so
    // a batch has to be ended before its lines are read.
    QStringList Lines(int document = 0) const { return printer.documents.at(document).lines(); }
};

// Every control's text and value, to see that printing changes nothing.
QStringList ControlTexts(const GrowState &s)
{
    // One "name=text/value" entry per control. Two lists taken from the same state compare equal
    // as long as no control was added, removed or changed, and the name in the entry tells which
    // one differs when they do not.
    QStringList out;
    for (const auto &[name, c] : s.controls)
        out << name + QLatin1Char('=') + c.text + QLatin1Char('/') + QString::number(c.value);
    return out;
}

// The whole inputs printout for the fixture's typed values, compared as one list, so label widths,
// field widths and empty lines all count. The last section closes with one empty line and the
// printout's ending adds the second. The first 18 entries, up to the empty line after the basic
// inputs, are also what the mid-document failure test expects to have been sent.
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

// Compares the printout taken after a calculation with the typed values. A printout that read the
// periods as expanded by the run would show other days in the DIET rows.
TEST(PrintInputs, FixtureScenarioLineByLineAfterARun)
{
    PrintScenario g;
    g.Calculate();   // the run expands its own copy of the periods: the typed days print
    // The fixture's 5 and 10 typed days make 15; the run gives period 1 one day more, hence 16.
    // The DIET rows must still show 5 and 10.
    ASSERT_EQ(g.Run().SimulationDays, 16);
    g.Print(0, 0);
    ASSERT_EQ(g.printer.documents.size(), 1);
    // Outside a batch the print ends its own document, so nothing is left open for a later print
    // to run into.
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
        // Boldness is checked on lines with text; an empty line may carry either setting, since it
        // does not show on paper.
        if (!line.text.isEmpty()) {
            EXPECT_EQ(line.bold, heading) << line.text.toStdString();
        }
    }
}

// Covers the labels that change with the unit and with the two "Shrunk?" boxes, and the two ways a
// weight box can fail to give a number: too wide for its field, and empty.
TEST(PrintInputs, EnglishUnitsShrunkLabelsAndTypedValues)
{
    PrintScenario g;
    // The unit is switched before the boxes are typed, because the switch converts values already
    // in the window. Typed afterwards, box 1 and box 3 keep exactly the texts given here.
    g.controller.SelectOption(QStringLiteral("Unit"), 1);
    g.Tick(QStringLiteral("Check5(3)"));   // "iBW Shrunk?"
    g.Tick(QStringLiteral("Check5(4)"));   // "AFBW Shrunk?"
    g.Box(1, QStringLiteral("123456789"));   // too wide for its field
    g.Box(3, QString());
    g.Print(0, 0);
    const QStringList lines = g.Lines();
    // The English printout spells this label "Initial date" with a small d, where the metric one
    // has "Initial Date". The comparison is exact, so sharing one label between the units would
    // fail one of the two tests.
    EXPECT_EQ(lines.at(4).left(36), QStringLiteral("Initial date                      : "));
    // A number wider than its field is replaced by "n/a" within the field, which keeps the line's
    // length instead of pushing it out.
    EXPECT_EQ(lines.at(6), QStringLiteral("Initial Shrunk Body Weight, lb    :        n/a"));
    EXPECT_TRUE(lines.at(7).startsWith(QStringLiteral("Final Shrunk Body Weight, lb      : ")));
    // An empty box leaves its field blank, unlike the too wide number above, which gives "n/a".
    EXPECT_EQ(lines.at(8), QStringLiteral("Minimum Carcass Weight, lb        :           "));
    EXPECT_TRUE(lines.at(9).startsWith(QStringLiteral("Maximum Carcass Weight, lb")));
    // In the metric printout this line has index 12. Here it follows the two carcass lines
    // directly at index 10, as the minimum and maximum shrunk weight lines are not printed.
    EXPECT_EQ(lines.at(10).left(36), QStringLiteral("Number of Growth Periods          : "));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Shrunk Body Weight, kg")));
    EXPECT_TRUE(lines.contains(QStringLiteral("                             ($/lb DM)  (Mcal/lb)  (Mcal/lb)  (Mcal/lb)      (%)")));
}

TEST(PrintInputs, PeriodWithZerosPrintsBlanksAndAnEmptyCountPrintsNoRows)
{
    PrintScenario g;
    // Zero days, zero animals and hide code 0, with zero energy and cost. The whole-number fields
    // turn blank, while the cost and energy columns keep "0.00".
    g.Period(2, 0, 0, 0, 0, 5, 1.1, 0);
    g.Print(0, 0);
    const QStringList lines = g.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("  2                            0.00        0.00       0.00       0.00      100.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  2     5.00    1.10               No")));

    // An empty period count is taken as no periods, so the printout goes on past the basic inputs.
    // A text such as "2x" takes the error path instead, as
    // PeriodCountThatIsNoNumberTakesTheErrorPath shows.
    g.state.InputCell(5).text.clear();
    g.Print(0, 0);
    // Index 1, since the first print of this test is still kept as document 0.
    const QStringList empty = g.Lines(1);
    const qsizetype diet = empty.indexOf(QStringLiteral("***** DIET *****"));
    ASSERT_GE(diet, 0);
    EXPECT_EQ(empty.at(diet + 4), empty.at(diet + 1));   // the closing rule right after the headings
    EXPECT_EQ(empty.at(diet + 4), QString(84, QLatin1Char('-')));
}

// Two outcomes are told apart: a tab without a printout still yields a named document with one
// empty line, while the results page without its database yields no document at all.
TEST(PrintDispatch, TabsWithoutAPrintoutPrintABlankPage)
{
    const struct {
        int tab1, tab2;
        const char *name;   // the document's name after the window's caption
    } cases[] = {{4, 0, "Settings"}, {1, 1, "Simulation Settings"}, {0, 3, "Group Management"}};
    for (const auto &c : cases) {
        PrintScenario g;
        // The second tab number goes into both sub-tab fields, SSTab2 through Print and SSTab3
        // here, so a single table column serves cases under different main tabs.
        g.state.SSTab3 = c.tab2;
        g.Print(c.tab1, c.tab2);
        ASSERT_EQ(g.printer.documents.size(), 1) << c.tab1 << "/" << c.tab2;
        EXPECT_FALSE(g.printer.documentOpen) << c.tab1 << "/" << c.tab2;
        EXPECT_EQ(g.Lines(), QStringList{QString()}) << c.tab1 << "/" << c.tab2;
        EXPECT_EQ(g.printer.documents[0].name, QStringLiteral("Growing/Finishing Cattle - ") + QString::fromLatin1(c.name));
        EXPECT_TRUE(g.ui.prompts.isEmpty());
    }
    // The results page without its database prints nothing at all.
    PrintScenario g;
    // SSTab3 is the sub-tab that matters under main tab 1: with 1 the table above expects a blank
    // page, with 0 it is the results page, which prints nothing.
    g.state.SSTab3 = 0;
    g.Print(1, 0);
    EXPECT_TRUE(g.printer.documents.isEmpty());
    EXPECT_FALSE(g.printer.documentOpen);
}

// The document's name is the window's caption, then " - ", then the printout's name, so a caption
// changed to a file name must show up in it. In a batch the name set beforehand has to survive
// both prints.
TEST(PrintDispatch, EachDocumentIsNamedByTheWindowAndItsPrintout)
{
    const struct {
        int tab1, tab2;
        const char *name;
    } cases[] = {{0, 0, "Inputs"}, {0, 2, "Report"}, {2, 0, "Economics"}, {3, 0, "Environment"}};
    for (const auto &c : cases) {
        PrintScenario g;
        g.state.Caption = QStringLiteral("Steers 2024.grw");
        g.Print(c.tab1, c.tab2);
        ASSERT_EQ(g.printer.documents.size(), 1) << c.name;
        EXPECT_EQ(g.printer.documents[0].name, QStringLiteral("Steers 2024.grw - ") + QString::fromLatin1(c.name));
    }
    // A batch keeps the name its menu gave the document.
    PrintScenario g;
    // The name is set before the first batch print opens the document. Neither of the two prints
    // may replace it with "Economics" or "Environment".
    g.printer.SetDocumentName(QStringLiteral("Both"));
    g.Print(2, 0, true);
    g.Print(3, 0, true);
    g.printer.EndDoc();
    ASSERT_EQ(g.printer.documents.size(), 1);
    EXPECT_EQ(g.printer.documents[0].name, QStringLiteral("Both"));
}

// A user can choose print while a cell of the period grid is still being edited. The typed text is
// then in the editor and not yet in the grid, so printing has to commit it first or the old value
// would go on paper.
TEST(PrintDispatch, OpenPeriodCellEditorIsCommittedBeforePrinting)
{
    PrintScenario g;
    g.state.FG1.row = 1;
    g.state.FG1.col = PeriodColumn::Days;
    CellEditor *editor = g.controller.Editor(QStringLiteral("FG1"));
    ASSERT_NE(editor, nullptr);
    // Opens the editor on the Days cell of period 1 as if the key 7 had been pressed. The 7
    // replaces the fixture's 5 rather than being added to it, which is why the expected row shows
    // 7 days.
    ASSERT_TRUE(editor->Open(u'7'));
    ASSERT_TRUE(g.state.TxtEditBox.visible);
    g.Print(0, 0);
    EXPECT_FALSE(g.state.TxtEditBox.visible);
    EXPECT_TRUE(g.Lines().contains(QStringLiteral("  1           7        50      0.18        2.60       1.69       1.08      100.00")));
}

// A refusal comes before a document exists, so one message is shown, no document is left, open or
// ended, and the window's controls are as before. The cases include the blank page of tab 4, which
// has to be refused like the real printouts.
TEST(PrintErrors, RefusedJobSaysSoAndCanBePrintedAgain)
{
    const QString refusal = QStringLiteral("The printer \"Office\" does not accept the document: Rejecting Jobs. Nothing was printed.");
    const struct {
        int tab1, tab2;
    } cases[] = {{0, 0}, {0, 2}, {2, 0}, {4, 0}};
    for (const auto &c : cases) {
        PrintScenario g;
        const QStringList before = ControlTexts(g.state);
        // The refusal is set once and not cleared below, yet the second Print of the loop is
        // expected to succeed: the recording printer uses it up on one attempt.
        g.printer.refuseWith = refusal;
        g.Print(c.tab1, c.tab2);
        EXPECT_EQ(g.ui.messages(), QStringList{refusal}) << c.tab1 << "/" << c.tab2;
        EXPECT_TRUE(g.printer.documents.isEmpty());
        EXPECT_FALSE(g.printer.documentOpen);
        EXPECT_EQ(ControlTexts(g.state), before);
        // Once the queue takes jobs again the same click prints it.
        g.Print(c.tab1, c.tab2);
        EXPECT_EQ(g.printer.documents.size(), 1) << c.tab1 << "/" << c.tab2;
        // The count is still 1, the message of the refused try; the successful print adds none.
        EXPECT_EQ(g.ui.messages().size(), 1);
    }
}

// Unlike a refusal, a failure after writing has begun leaves a partial document. It has to be
// ended even in a batch, because an open document would otherwise take in whatever is printed
// next.
TEST(PrintErrors, FailureMidDocumentShowsItsDescriptionAndEndsTheDocument)
{
    for (const bool batch : {false, true}) {
        PrintScenario g;
        g.Calculate();
        const QStringList before = ControlTexts(g.state);
        // The periods' days are compared apart from the controls, since ControlTexts does not
        // cover the PeriodDays vector.
        const std::vector<int> days = g.state.PeriodDays;
        g.printer.failWith = QStringLiteral("The printer is out of paper");
        g.printer.writesBeforeFailure = 2;   // the title and the basic inputs go through
        // Drops prompts that came up before the print, so that the message list and prompts.at(0)
        // below refer to the print alone.
        g.ui.prompts.clear();
        g.Print(0, 0, batch);
        // Fatal on purpose: the next two lines read the first prompt, which must exist.
        ASSERT_EQ(g.ui.messages(), QStringList{QStringLiteral("The printer is out of paper")}) << batch;
        EXPECT_EQ(g.ui.prompts.at(0).buttons, MsgButtons::OK);
        EXPECT_EQ(g.ui.prompts.at(0).title, ProgramTitle());
        // What was sent is printed, also inside a batch.
        ASSERT_EQ(g.printer.documents.size(), 1) << batch;
        EXPECT_FALSE(g.printer.documentOpen);
        // The first write is the title and its empty line (2 lines), the second the basic inputs
        // block (16 lines), 18 together. Index 16 is therefore the rule that closes the block and
        // index 17 its empty line.
        EXPECT_EQ(g.Lines().size(), 18);
        EXPECT_EQ(g.Lines().at(16), QString(47, QLatin1Char('-')));
        EXPECT_EQ(ControlTexts(g.state), before);
        EXPECT_EQ(g.state.PeriodDays, days);
    }
}

// The count's text is printed as typed in the basic inputs and turned into a number later, for the
// rows of the DIET table. So "2x" appears on paper, the conversion then fails, and the document
// ends before that table's heading.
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

namespace {

// The "Growth print selection" as the user answers it: the dialog's own logic without its window.
struct ScriptedSelection {
    // Declared before the dialog, which is built on a reference to it; members are initialised in
    // the order of their declaration.
    PrintGrowthState state;
    PrintGrowthController dialog{state};
    // Runs after the dialog was filled, so what it sets replaces the defaults. An empty function
    // stands for a user who accepts the selection as offered.
    std::function<void(PrintGrowthController &, PrintGrowthState &)> user;   // presses before "&Ok"
    // Counts how often the selection was asked for, which also shows that it comes up when there
    // turns out to be nothing to print.
    int shown = 0;

    // The returned function keeps a pointer to this object, so the ScriptedSelection has to
    // outlive the print call and must not be moved in between. It goes through the dialog's own
    // steps: prepare, let the user act, hand back the selection.
    GridPrintChooser Chooser()
    {
        return [this](const QStringList &headings, long lastRow) {
            // Prepare refills the finishing row from lastRow at each showing but leaves the
            // starting row from the last time, because state and dialog live on between calls.
            dialog.Prepare(headings, lastRow);
            ++shown;
            if (user)
                user(dialog, state);
            return dialog.Selection();
        };
    }
};

// A run of 120 days: 121 rows of days 0 to 120 under the heading row.
struct GridScenario : PrintScenario {
    // Shared by the PrintGrid calls of a test, so a second print meets the dialog as the first one
    // left it.
    ScriptedSelection selection;

    // 19 and 100 typed days and the extra day of period 1 make 120 days. The grid then has the
    // heading in row 0, day 0 in row 1 and day 120 in row 121, so a row's number is its day plus
    // one.
    GridScenario()
    {
        Period(1, 19, 50, 2.6, 0.18);
        Period(2, 100, 48, 2.9, 0.20);
        Calculate();
    }
    // Selects the grid page and passes the scripted dialog in the request. The time is left at its
    // default, as the expected grid pages have no line that shows it.
    void PrintGrid()
    {
        state.SSTab1 = 0;
        state.SSTab2 = 1;
        PrintRequest request;
        request.chooseGridPrint = selection.Chooser();
        PrintScenarioWindow(controller, request);
    }
};

// Each heading is cut to its column's width and followed by two blanks: 4 characters for DOF, 9
// for the date, 8 for the two weights SBW and CW, 6 for the rest. With the gaps that is 6 + 11 + 8
// + 10 + 8 + 8 + 10 = 61 characters, and the rule below has the same length.
const QString DefaultHeading = QStringLiteral("DOF   Date       ME, Mc  SBW, kg   DMI, k  SWG, k  CW, kg    ");

} // namespace

// Without a limit from the printer, the first page takes 50 rows and a following page 49, under a
// heading and a rule. For 121 rows that gives 50 + 49 + 22. The selection is accepted as offered.
TEST(PrintResultGrid, DefaultColumnsOnPagesOf50And49Rows)
{
    GridScenario g;
    // 121 rows of days and the heading row.
    ASSERT_EQ(g.state.ResultGrid.rows, 122);
    g.PrintGrid();
    ASSERT_EQ(g.selection.shown, 1);
    EXPECT_EQ(g.selection.state.inputCell[1].trimmed(), QStringLiteral("121"));
    ASSERT_EQ(g.printer.documents.size(), 1);
    EXPECT_TRUE(g.ui.prompts.isEmpty());
    const PrintedDocument &doc = g.printer.documents[0];
    EXPECT_EQ(doc.orientation, PageOrientation::Landscape);
    const QString rule(DefaultHeading.size(), QLatin1Char('-'));
    const int rowsOnPage[] = {50, 49, 22};
    ASSERT_EQ(doc.pages.size(), 3);
    // Runs on across the pages, so a row lost or printed twice at a page break shifts the numbers
    // and fails the check.
    int day = 0;
    for (int p = 0; p < 3; ++p) {
        const QList<PrintedLine> &page = doc.pages[p];
        // The last page has two lines more, the empty line and the rule that end the printout: 2 +
        // 22 + 2 = 26 lines, with the ending at indices 24 and 25.
        ASSERT_EQ(page.size(), 2 + rowsOnPage[p] + (p == 2 ? 2 : 0)) << p;
        EXPECT_EQ(page[0].text, DefaultHeading);
        EXPECT_EQ(page[1].text, rule);
        EXPECT_EQ(page[0].fontName, QStringLiteral("Courier New"));
        EXPECT_EQ(page[0].fontSize, 10.0);
        for (int r = 0; r < rowsOnPage[p]; ++r, ++day) {
            const QString &line = page[2 + r].text;
            ASSERT_EQ(line.size(), DefaultHeading.size());
            EXPECT_EQ(line.left(6), QString::number(day).leftJustified(4) + QStringLiteral("  ")) << day;
        }
    }
    EXPECT_EQ(doc.pages[0][2].text.mid(6, 11), QStringLiteral("Mar/01/24  "));
    // Grid row 1 is day 0 and column 2 the first one after the date. Its text is cut to 6
    // characters and padded to 8, beginning at 17 = 6 for the day + 11 for the date.
    EXPECT_EQ(doc.pages[0][2].text.mid(17, 8), g.state.ResultGrid.Cell(1, 2).left(6).leftJustified(8));
    EXPECT_EQ(doc.pages[2].at(24).text, QString());
    EXPECT_EQ(doc.pages[2].at(25).text, rule);
}

// When the printer's page is shorter than the usual 50 rows, its length decides. Of 40 lines the
// heading and rule take 2, so the first page has 38 rows and the next ones 37, again one fewer: 38
// + 37 + 37 + 9 = 121.
TEST(PrintResultGrid, ShorterPagesBreakWhereTheyEndUnderTheirHeading)
{
    GridScenario g;
    g.printer.linesPerPage = 40;   // the heading and 38 rows
    g.PrintGrid();
    ASSERT_EQ(g.printer.documents.size(), 1);
    const PrintedDocument &doc = g.printer.documents[0];
    ASSERT_EQ(doc.pages.size(), 4);
    const int rowsOnPage[] = {38, 37, 37, 9};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(doc.pages[p].size(), 2 + rowsOnPage[p] + (p == 3 ? 2 : 0)) << p;
        EXPECT_EQ(doc.pages[p][0].text, DefaultHeading) << p;
    }
}

// The boxes hold grid rows, not days. Starting row 100 is day 99, and rows 100 to 121 are 22
// lines. A start of 0 points at the heading row, and printing then begins with row 1, day 0. A
// finish past the grid is cut to its last row, and an empty range prints nothing and shows no
// message.
TEST(PrintResultGrid, DayRangeChoices)
{
    const struct {
        const char *first, *last;
        int rows;        // printed grid rows; -1: nothing printed
        int firstDay;
    } cases[] = {
        {"0", "500", 121, 0},    // beyond the grid: to its last row
        {"100", "", 22, 99},     // the finishing row as filled: to the last row
        {"10", "5", -1, 0},      // finishing before starting
        {"0", "0", -1, 0},
    };
    for (const auto &c : cases) {
        GridScenario g;
        g.selection.user = [&c](PrintGrowthController &, PrintGrowthState &s) {
            s.inputCell[0] = QString::fromLatin1(c.first);
            // An empty string in the table means the finishing box keeps what the dialog filled
            // in, not that the box is cleared.
            if (*c.last)
                s.inputCell[1] = QString::fromLatin1(c.last);
        };
        g.PrintGrid();
        EXPECT_TRUE(g.ui.prompts.isEmpty()) << c.first << "-" << c.last;
        if (c.rows < 0) {
            EXPECT_TRUE(g.printer.documents.isEmpty()) << c.first << "-" << c.last;
            EXPECT_FALSE(g.printer.documentOpen);
            continue;
        }
        ASSERT_EQ(g.printer.documents.size(), 1) << c.first << "-" << c.last;
        const QStringList lines = g.Lines();
        const int pages = int(g.printer.documents[0].pages.size());
        // Rows, heading and rule on each page, and the two ending lines: for 121 rows on 3 pages
        // 121 + 6 + 2 = 129, for 22 rows on one page 22 + 2 + 2 = 26.
        EXPECT_EQ(lines.size(), c.rows + 2 * pages + 2) << c.first << "-" << c.last;
        EXPECT_TRUE(lines.at(2).startsWith(QString::number(c.firstDay).leftJustified(4) + QStringLiteral("  ")));
        // Third from the end, just above the empty line and the closing rule, is the last row
        // printed. Both ranges that print run to day 120.
        EXPECT_TRUE(lines.at(lines.size() - 3).startsWith(QStringLiteral("120 ")));
    }
}

// Cancelling must keep the printer untouched, but it does not undo what was typed in the starting
// row.
TEST(PrintResultGrid, CancelPrintsNothingAndTheStartingRowIsKept)
{
    GridScenario g;
    g.selection.user = [](PrintGrowthController &dialog, PrintGrowthState &s) {
        s.inputCell[0] = QStringLiteral("100");
        dialog.Cancel();
    };
    g.PrintGrid();
    EXPECT_TRUE(g.printer.documents.isEmpty());
    EXPECT_FALSE(g.printer.documentOpen);
    // The next print offers the same starting row, with the finishing row refilled.
    g.selection.user = nullptr;
    // The finishing row is filled with 121 again, so rows 100 to 121 are printed: 22 lines between
    // the heading pair and the ending pair.
    g.PrintGrid();
    EXPECT_EQ(g.selection.state.inputCell[0], QStringLiteral("100"));
    ASSERT_EQ(g.printer.documents.size(), 1);
    EXPECT_EQ(g.Lines().size(), 2 + 22 + 2);
}

// A blank cell has to take up its full field, or the columns to its right would move left on that
// line alone.
TEST(PrintResultGrid, ColumnsCutToTheirWidthAndEmptyCellsKeepTheirField)
{
    GridScenario g;
    // Row 3 is day 2, as row 1 is day 0. It is the last row of the range chosen below and becomes
    // lines[4], after the heading, the rule and two rows.
    g.state.ResultGrid.Cell(3, 1).clear();   // day 2 without its date
    g.selection.user = [](PrintGrowthController &dialog, PrintGrowthState &s) {
        // Clears the default ticks first, so the three columns below are the only ones printed. An
        // item's index is the grid column it stands for.
        dialog.SelectNone();
        s.items[1].checked = true;    // Date
        s.items[3].checked = true;    // NEm, Mcal/kg
        s.items[12].checked = true;   // EqSBW, kg
        s.inputCell[1] = QStringLiteral("3");
    };
    g.PrintGrid();
    const QStringList lines = g.Lines();
    ASSERT_EQ(lines.size(), 2 + 3 + 2);
    EXPECT_EQ(lines[0], QStringLiteral("Date       NEm, M  EqSBW, k  "));
    // The date field is 9 characters and a gap of 2, all blank here. The next field therefore
    // still begins at character 11, where the last check of this test reads it.
    EXPECT_EQ(lines[4].left(11), QStringLiteral("           "));
    EXPECT_EQ(lines[4].size(), lines[0].size());
    EXPECT_EQ(lines[4].mid(11, 8), g.state.ResultGrid.Cell(3, 3).left(6).leftJustified(8));
}

// Columns that do not fit across the page are spread over blocks printed one after another. A
// block holds all 121 rows and repeats the day and date columns, so its pages can be read without
// the other blocks.
TEST(PrintResultGrid, EveryColumnInBlocksThatFitAcrossThePage)
{
    GridScenario g;
    g.printer.charactersPerLine = 120;
    g.selection.user = [](PrintGrowthController &dialog, PrintGrowthState &) { dialog.SelectAll(); };
    g.PrintGrid();
    ASSERT_EQ(g.printer.documents.size(), 1);
    const PrintedDocument &doc = g.printer.documents[0];

    // Each block: its heading and rule on every page, rows of days 0 to 120 (pages of 50, 49 and 22),
    // starting with the day and date columns; together the blocks hold every column once.
    const QString dayHeading = QStringLiteral("DOF   Date       ");
    QStringList printed;
    int blocks = 0;
    // A block begins on a new page and takes three (50, 49 and 22 rows), so every third page
    // starts one.
    for (qsizetype p = 0; p < doc.pages.size(); p += 3, ++blocks) {
        const QString heading = doc.pages[p][0].text;
        ASSERT_TRUE(heading.startsWith(dayHeading)) << p;
        // Compared without the blanks after the last column, because that padding may reach past
        // the page's edge without anything being lost.
        EXPECT_LE(heading.trimmed().size(), 120) << p;
        int day = 0;
        for (int q = 0; q < 3; ++q) {
            const QList<PrintedLine> &page = doc.pages[p + q];
            EXPECT_EQ(page[0].text, heading) << p + q;
            EXPECT_EQ(page[1].text, QString(heading.size(), QLatin1Char('-'))) << p + q;
            // The limit on day stops the loop at day 120, so on the last page the two ending lines
            // are not read as rows.
            for (qsizetype r = 2; r < page.size() && day <= 120; ++r, ++day)
                EXPECT_TRUE(page[r].text.startsWith(QString::number(day).leftJustified(4) + QStringLiteral("  "))) << day;
        }
        EXPECT_EQ(day, 121) << p;
        // Fields are divided at two blanks, as names such as "ME, Mc" hold single ones. A name
        // shorter than its width leaves more: "SBW, kg" is followed by three, so the next piece
        // begins with a blank, which is trimmed, and longer gaps give empty pieces, which are
        // skipped.
        for (const QString &field : heading.mid(dayHeading.size()).split(QStringLiteral("  "), Qt::SkipEmptyParts))
            printed << field.trimmed();
    }
    EXPECT_GE(blocks, 3);
    ASSERT_EQ(doc.pages.size(), blocks * 3);
    QStringList expected;
    // Starts at 2, since the day and date columns were taken off each block's heading above.
    // Columns 5 and 10 to 13 are 8 characters wide and the others here 6, so the grid's headings
    // are cut in the same way before the comparison.
    for (int c = 2; c < ResultGridColumns; ++c)
        expected << g.state.ResultGrid.Cell(0, c).left(c == 5 || (c >= 10 && c <= 13) ? 8 : 6).trimmed();
    EXPECT_EQ(printed, expected);
    // The ending follows the last block.
    EXPECT_EQ(doc.pages.last().last().text, QString(doc.pages.last()[0].text.size(), QLatin1Char('-')));

    // Columns that fit go on one page width as before.
    GridScenario fits;
    // The default heading has 61 characters and fits in 120, so it is printed as one block on the
    // usual three pages.
    fits.printer.charactersPerLine = 120;
    fits.PrintGrid();
    ASSERT_EQ(fits.printer.documents.size(), 1);
    EXPECT_EQ(fits.printer.documents[0].pages.size(), 3);
    EXPECT_EQ(fits.printer.documents[0].pages[0][0].text, DefaultHeading);
}

// The row boxes are converted before anything reaches the printer, so a wrong text gives a message
// and no document. Decimals and a minus sign count as no whole number, while blanks around the
// digits are accepted: " 100 " prints the 22 rows from row 100 on.
TEST(PrintResultGrid, DayBoxThatIsNoWholeNumberTakesTheErrorPath)
{
    const struct {
        const char *first, *last;
        const char *message;   // nullptr: printed
    } cases[] = {
        {"abc", nullptr, "Type mismatch"},
        {"12.5", nullptr, "Type mismatch"},
        {"-3", nullptr, "Type mismatch"},
        {"0", "1O", "Type mismatch"},
        {"0", "99999999999", "Overflow"},
        {" 100 ", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        GridScenario g;
        g.selection.user = [&c](PrintGrowthController &, PrintGrowthState &s) {
            s.inputCell[0] = QString::fromLatin1(c.first);
            if (c.last)
                s.inputCell[1] = QString::fromLatin1(c.last);
        };
        g.PrintGrid();
        if (!c.message) {
            EXPECT_TRUE(g.ui.prompts.isEmpty()) << c.first;
            EXPECT_EQ(g.Lines().size(), 2 + 22 + 2) << c.first;
            continue;
        }
        EXPECT_EQ(g.ui.messages(), QStringList{QString::fromLatin1(c.message)}) << c.first;
        EXPECT_TRUE(g.printer.documents.isEmpty()) << c.first;
        EXPECT_FALSE(g.printer.documentOpen) << c.first;
        // No override cursor may be left on the application, or the user would keep the busy
        // pointer after the message was closed.
        EXPECT_FALSE(QGuiApplication::overrideCursor()) << c.first;
    }
}

// Two ways to have nothing to show. With no column ticked there is still a document, but it has
// two empty lines rather than one per grid row. Without a run there is no document.
TEST(PrintResultGrid, NoColumnTickedPrintsEmptyLinesAndNoRunPrintsNothing)
{
    GridScenario g;
    g.selection.user = [](PrintGrowthController &dialog, PrintGrowthState &) { dialog.SelectNone(); };
    g.PrintGrid();
    ASSERT_EQ(g.printer.documents.size(), 1);
    EXPECT_EQ(g.Lines(), (QStringList{QString(), QString()}));

    // Not calculated, so its grid has no rows of days. The dialog still comes up, offers 0 as the
    // finishing row, and accepting that prints nothing.
    PrintScenario fresh;
    ScriptedSelection selection;
    fresh.state.SSTab2 = 1;
    PrintRequest request;
    request.chooseGridPrint = selection.Chooser();
    PrintScenarioWindow(fresh.controller, request);
    EXPECT_EQ(selection.shown, 1);
    EXPECT_EQ(selection.state.inputCell[1].trimmed(), QStringLiteral("0"));
    EXPECT_TRUE(fresh.printer.documents.isEmpty());
    EXPECT_FALSE(fresh.printer.documentOpen);
}

// The report page must set portrait itself, as the printer may still be in landscape from the
// grid. The text is split at its line feeds, so a report that ends in one gives an empty last
// line, and the printout's ending adds another; an empty report gives just these two.
TEST(PrintReport, WholeReportAsOneBlockInPortrait)
{
    GridScenario g;
    // Two rows are enough here, as the grid print serves only to change the orientation.
    g.selection.user = [](PrintGrowthController &, PrintGrowthState &s) { s.inputCell[1] = QStringLiteral("2"); };
    g.PrintGrid();   // leaves the printer in landscape
    const struct {
        const char *report;
        QStringList lines;
    } cases[] = {
        {"GROWTH REPORT  Dec/15/2026 06:27\n  Day    SBW\n", {"GROWTH REPORT  Dec/15/2026 06:27", "  Day    SBW", "", ""}},
        {"", {"", ""}},
    };
    // Document 0 is the grid printout, so the reports are counted from 1.
    int document = 1;
    for (const auto &c : cases) {
        g.state.Control(QStringLiteral("ResultReport")).text = QString::fromLatin1(c.report);
        g.Print(0, 2);
        ASSERT_EQ(g.printer.documents.size(), document + 1);
        EXPECT_EQ(g.printer.documents[document].orientation, PageOrientation::Portrait);
        EXPECT_EQ(g.Lines(document), c.lines);
        ++document;
    }
}

// Checks both causes of a page break in the report. A form feed starts a page without being
// printed or leaving the empty line before it at the foot, and a table that would cross the page's
// end moves to the next page as a whole.
TEST(PrintReport, FormFeedsStartPagesAndTablesDoNotStartAtAPagesFoot)
{
    PrintScenario g;
    g.printer.linesPerPage = 20;
    // Three reports, each ended by a form feed; the third report's table would run over the page's end.
    QString report = QStringLiteral("-*-*- GROWTH REPORT -*-*-\nSELECT\n") + QString(40, QLatin1Char('=')) +
                     QStringLiteral("\nrow 1\n\f\n-*-*- FEED EFFICIENCY -*-*-\n\n") + QString(40, QLatin1Char('=')) +
                     QStringLiteral("\nrow 2\n\f\n-*-*- SUMMARY REPORT -*-*-\n");
    for (int i = 0; i < 17; ++i)
        report += QStringLiteral("line %1\n").arg(i);
    const qsizetype caption = report.size();
    report += QStringLiteral("***** PROFIT ANALYSIS *****\n") + QString(40, QLatin1Char('=')) + QStringLiteral("\n");
    const qsizetype rows = report.size();
    report += QStringLiteral("row 3\n");
    // Positions in the report's text, noted while it was put together: the caption, the first row
    // and the end just behind the last row. They have to match the final text, so nothing may be
    // inserted before the table afterwards; the form feed is added behind it.
    g.state.ResultReportTables = {{caption, caption, rows, rows, report.size()}};
    report += QStringLiteral("\f\n");
    g.state.Control(QStringLiteral("ResultReport")).text = report;
    g.Print(0, 2);
    ASSERT_EQ(g.printer.documents.size(), 1);
    const PrintedDocument &doc = g.printer.documents[0];
    QList<QStringList> pages;
    for (const QList<PrintedLine> &page : doc.pages) {
        QStringList lines;
        for (const PrintedLine &line : page)
            lines << line.text;
        pages << lines;
    }
    // Three reports and one extra page for the moved table. The form feed at the very end of the
    // text does not open a fifth page.
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(pages[0], (QStringList{"-*-*- GROWTH REPORT -*-*-", "SELECT", QString(40, '='), "row 1"}));
    EXPECT_EQ(pages[1], (QStringList{"-*-*- FEED EFFICIENCY -*-*-", "", QString(40, '='), "row 2"}));
    EXPECT_EQ(pages[2].first(), QStringLiteral("-*-*- SUMMARY REPORT -*-*-"));
    EXPECT_EQ(pages[2].last(), QStringLiteral("line 16"));
    // The table's caption, its rule and rows together on the next page; the ending after them.
    EXPECT_EQ(pages[3], (QStringList{"***** PROFIT ANALYSIS *****", QString(40, '='), "row 3", ""}));
    for (const QStringList &page : pages)
        for (const QString &line : page)
            EXPECT_FALSE(line.contains(QLatin1Char('\f')));
}

namespace {

// A year's run of the library's model on three periods with every report, the quick summary's end points
// and the profit table of the Select end point, printed from the "Report" page.
struct ThreePeriodReport : ReportScenario {
    // The printer and the model belong to the fixture, so one calculated report can be printed
    // again and again with different page lengths.
    RecordingPrinter printer;
    RecordingGrowthModel library{ProcessGrowthModel()};

    ThreePeriodReport()
    {
        // Three periods of 60, 120 and 185 days, together the 365 days of the year.
        Box(Input::PeriodCount, QStringLiteral("3"));
        Period(1, 60, 50, 2.6, 0.18);
        Period(2, 120, 50, 2.8, 0.19);
        Period(3, 185, 48, 2.9, 0.20);
        for (int k = 3; k <= 5; ++k)
            Tick(QStringLiteral("Check6(%1)").arg(k));
        for (int k : {0, 1, 3})
            Tick(QStringLiteral("Check7(%1)").arg(k));
        controller.SelectOption(QStringLiteral("Option4"), 0);
        // Comes last, because the report's sections follow what is ticked at the time of the run.
        // Later calls of Pages print this same text and calculate nothing again.
        Calculate(&library);
    }

    // The printout's pages on pages of that many lines (0: one page without an end), each line's text.
    QList<QStringList> Pages(int linesPerPage)
    {
        // Set before the print, as the page breaks are decided while the lines are sent.
        printer.linesPerPage = linesPerPage;
        state.SSTab1 = 0;
        state.SSTab2 = 2;
        PrintRequest request;
        request.now = PrintTime;
        PrintScenarioWindow(controller, request);
        QList<QStringList> pages;
        // takeLast removes the document, so the many prints of one test do not pile up. The loop
        // may use pages directly: binding a member of a temporary keeps the whole document alive
        // until the loop ends, whereas a reference returned by a function called on it might not.
        for (const QList<PrintedLine> &page : printer.documents.takeLast().pages) {
            QStringList lines;
            for (const PrintedLine &line : page)
                lines << line.text;
            pages << lines;
        }
        return pages;
    }
};

QStringList WithoutEmptyLines(QStringList lines)
{
    // Lines of blanks count as empty too. The list is a copy, so the caller's page keeps its lines
    // and their positions.
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    return lines;
}

// The column heading of a summary page: its rule of "=", the end points' names and a rule of "-".
bool IsSummaryHeading(const QStringList &lines)
{
    // The size is tested first, so a page with fewer than three lines gives false instead of an
    // index past its end.
    return lines.size() == 3 && lines[0] == QString(88, QLatin1Char('=')) && lines[2] == QString(88, QLatin1Char('-'));
}

// A profit row is known by its shape: 4 characters of row label, " | ", and 7 columns of 9
// characters, 70 in all. The " | " at position 4 keeps other lines that happen to be 70 long from
// matching.
bool IsProfitRow(const QString &line) { return line.size() == 7 + 7 * 9 && line.mid(4, 3) == QStringLiteral(" | "); }

} // namespace

// Prints one report with many page lengths and compares each printout with the one without page
// ends. Once the headings repeated at the top of pages are taken off, the same lines must remain
// in the same order, so no page break may lose or double a line.
TEST(PrintReport, ATableStartsOnANewPageWithItsTitleOrRepeatsItsTitleOnEachPage)
{
    ThreePeriodReport g;
    // Without an end to a page, the form feeds alone start pages.
    QStringList all;
    for (const QStringList &page : g.Pages(0))
        all << page;
    const qsizetype caption = all.indexOf(QStringLiteral("***** PROFIT ANALYSIS ($/hd) FOR: Select USDA *****"));
    ASSERT_GE(caption, 0) << all.join(QLatin1Char('\n')).toStdString();
    const QStringList title = all.mid(caption, 5);
    ASSERT_TRUE(title[3].startsWith(QStringLiteral("Price ")));
    // The table is 25 lines: 5 of title and column headings and 20 profit rows, which the next
    // check confirms by their shape.
    const QStringList table = all.mid(caption, 25);
    ASSERT_TRUE(std::all_of(table.begin() + 5, table.end(), IsProfitRow));
    const QStringList text = WithoutEmptyLines(all);

    // Every page length from a table's length less a few lines to more than the report's longest page.
    for (int perPage = 20; perPage <= 80; ++perPage) {
        // At 20 to 24 lines a page cannot hold the 25-line table, so it has to be divided and its
        // title repeated. From 25 lines on it has to stay whole.
        SCOPED_TRACE(perPage);
        const QList<QStringList> pages = g.Pages(perPage);
        // The lines as printed without empty lines (one at a page's foot is left out) and without the
        // headings repeated at the top of a page: the profit table's title or the summary's column heading.
        QStringList printed;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const QStringList &page = pages[p];
            // The printout's ending may go up to two lines past the limit on the last page; the
            // other pages have to keep to it.
            EXPECT_LE(page.size(), perPage + (p + 1 == pages.size() ? 2 : 0)) << "page " << p;
            const QStringList lines = WithoutEmptyLines(page);
            // The next lines the unbroken text expects at this point. They decide whether a
            // heading at the top of a page belongs to the text or is a repetition: if it is the
            // title that is due now, it is counted, otherwise it is skipped.
            const QStringList due = text.mid(printed.size(), 5);
            qsizetype repeated = 0;
            if (p > 0 && lines.mid(0, 5) == title && due != title)
                repeated = 5;
            else if (p > 0 && IsSummaryHeading(lines.mid(0, 3)) && due.mid(0, 3) != lines.mid(0, 3))
                repeated = 3;
            printed << lines.mid(repeated);
            // A page with rows of the table shows its title above them.
            const qsizetype firstRow = std::find_if(page.begin(), page.end(), IsProfitRow) - page.begin();
            // A page without profit rows has firstRow equal to its size and needs no title. The
            // distance of 5 is made sure of first, so that the five lines above the row can be
            // compared.
            if (firstRow < page.size()) {
                ASSERT_GE(firstRow, 5) << "page " << p;
                EXPECT_EQ(page.mid(firstRow - 5, 5), title) << "page " << p;
            }
        }
        EXPECT_EQ(printed, text);
        // A table that fits on a page is on one page, whole.
        if (perPage >= int(table.size())) {
            EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](const QStringList &page) {
                const qsizetype at = page.indexOf(table.front());
                return at >= 0 && page.mid(at, table.size()) == table;
            }));
        }
    }
}

namespace {

// The width of the economics lines: a label of 31 characters and a value of 6, then a second label
// of 36 with its leading blanks and a value of 6, 79 in all.
const QString Rule79(79, QLatin1Char('-'));

} // namespace

// The defaults of a new window, printed without a calculation. The heading is bold and the values
// are not. The printout has 19 lines including the empty last one, so in a batch the next printout
// begins at index 19.
TEST(PrintEconomics, NewWindowOnTheCarcassBasis)
{
    PrintScenario g;
    g.Print(2);
    ASSERT_EQ(g.printer.documents.size(), 1);
    const QStringList expected = {
        "***** ECONOMICAL PARAMETERS *****",
        Rule79,
        "Purchase, $/kg               :   1.50     Daily yardage charge, $/hd/d :   0.40",
        "In trucking cost, $/hd       :   7.00     Sale cost, $/hd              :   7.00",
        "In processing cost, $/hd     :  30.00     Expected death loss, %       :   2.00",
        "Interest rate on catte, %/yr :   9.00     Days to estimate death loss  :  18.00",
        "Interest rate on feed, %/yr  :   9.00",
        Rule79,
        "Background lot/stocker days  :  10.00     Yield grade end point        :   4.00",
        "Live SBW, kg                 :  530.0",
        "Select price, $/kg carcass   :   2.42     Choice price, $/kg carcass   :   2.65",
        "Background lot/stocker, $/kg :   2.00     Yield grade, $/kg carcass    :   2.65",
        "Sale SBW, $/kg               :   2.10     Expected dressing, %         :  63.00",
        "",
        "Discounts: ",
        "YG < 3.2, $/cwt carcass      :   0.00     YG >= 3.9, $/cwt carcass     :  22.00",
        "Underweight, $/cwt carcass   :  22.00     Overweight, $/cwt carcass    :  33.00",
        Rule79,
        "",
    };
    EXPECT_EQ(g.Lines(), expected);
    EXPECT_TRUE(g.printer.documents[0].pages[0][0].bold);
    EXPECT_FALSE(g.printer.documents[0].pages[0][2].bold);
}

// On the body weight basis the labels say SBW where they said carcass, and the sale price gets the
// basis added to its unit. The yield grade limits come from the boxes and are rounded to one
// decimal in the label: 2.75 becomes "2.8" and 4 becomes "4.0".
TEST(PrintEconomics, BodyWeightBasisEnglishAndTheWindowsOwnYieldGradeLimits)
{
    PrintScenario g;
    g.controller.SelectOption(QStringLiteral("Unit"), 1);
    g.Tick(QStringLiteral("Check6(0)"), false);
    g.controller.SelectOption(QStringLiteral("Option8"), 2);
    g.Box(56, QStringLiteral("2.75"));
    g.Box(55, QStringLiteral("4"));
    g.state.Run.ProjectionInputs.MinYG = 1.1;   // what a run stored: not printed
    g.Print(2);
    const QStringList lines = g.Lines();
    ASSERT_EQ(lines.size(), 19);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Purchase, $/lb               : ")));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("Live SBW, lb                 : ")));
    EXPECT_EQ(lines[10].left(31), QStringLiteral("Select price, $/lb SBW       : "));
    EXPECT_EQ(lines[10].mid(37, 36), QStringLiteral("     Choice price, $/lb SBW       : "));
    EXPECT_EQ(lines[11].mid(37, 36), QStringLiteral("     Yield grade, $/lb SBW        : "));
    EXPECT_EQ(lines[12].left(31), QStringLiteral("Sale SBW, $/lb SBW           : "));
    // The box holds a whole number here. With two decimals it fills the value field of 6: 3
    // characters for the number and 3 for ".00".
    EXPECT_EQ(lines[12].right(6), g.state.InputCell(59).text.rightJustified(3) + QStringLiteral(".00"));
    // The unit switch converted the discounts.
    auto field = [&g](int box) { return FormatFixedNumber(g.state.InputCell(box).text, 6, 2); };
    EXPECT_EQ(lines[15], QStringLiteral("YG < 2.8, $/cwt SBW          : ") + field(35) +
                             QStringLiteral("     YG >= 4.0, $/cwt SBW         : ") + field(34));
    EXPECT_EQ(lines[16], QStringLiteral("Underweight, $/cwt SBW       : ") + field(31) +
                             QStringLiteral("     Overweight, $/cwt SBW        : ") + field(32));
}

namespace {

// The width of the monthly table's heading line. The rows are two characters longer, 7 for the
// month and 84 for the columns, because the gap after the last column is printed too.
const QString Rule89(89, QLatin1Char('-'));

} // namespace

// Only January is filled in, so the other months show that empty cells print as blanks of full
// width and that the table keeps its twelve rows.
TEST(PrintEnvironment, MonthlyTableWithoutAFile)
{
    PrintScenario g;
    const double january[] = {-8, -10, 72, 9, 18, 4, 2, 3};
    // Grid row 1 is January and the values start in column 1, hence the shift by one into the
    // array.
    for (int c = 1; c <= 8; ++c)
        g.state.Fg2.Cell(1, c) = QString::number(january[c - 1]);
    g.Tick(QStringLiteral("Check9"));
    g.Print(3);
    ASSERT_EQ(g.printer.documents.size(), 1);
    const QStringList lines = g.Lines();
    // The section heading, then source line, rule, column headings and rule (4), twelve months,
    // the closing rule with the two Yes/No lines (3), and the empty line at the end: 21 lines.
    // December is therefore at index 5 + 11 = 16.
    ASSERT_EQ(lines.size(), 1 + 4 + 12 + 3 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("***** ENVIRONMENT *****"));
    EXPECT_EQ(lines[1], QStringLiteral("Monthly Average - Environment file (Metric): N/A"));
    EXPECT_EQ(lines[2], Rule89);
    EXPECT_EQ(lines[3], QStringLiteral("Month  Tc, oC  Tp, oC  RH, %   HRS, h  Wind, kph  Mud, cm  Hair Depth, cm  Hair Coat Code"));
    EXPECT_EQ(lines[4], Rule89);
    EXPECT_EQ(lines[5], QStringLiteral("Jan     -8.00  -10.00   72.00    9.00      18.00     4.00            2.00            3.00  "));
    EXPECT_EQ(lines[16], QStringLiteral("Dec    ") + QString(84, QLatin1Char(' ')));
    EXPECT_EQ(lines[17], Rule89);
    EXPECT_EQ(lines[18], QStringLiteral("Adjust NEm to heat/cold stress: Yes"));
    EXPECT_EQ(lines[19], QStringLiteral("Adjust DMI due to environment effect: No"));
}

// With a weather file as the source there is no monthly table, just the source and the Yes/No
// lines. A path goes on a line of its own and a missing one is written as "N/A" behind the label,
// so the rule comes one line earlier in the second case.
TEST(PrintEnvironment, WeatherFileSource)
{
    const QString longPath = QStringLiteral("/home/someone/Documents/DELV/TARV Files/Weather/Station1.csv");
    // 60 characters, more than the line prints: the last 40 are kept, from "nts/DELV" on, so that
    // the file's name stays readable.
    ASSERT_EQ(longPath.size(), 60);
    const struct {
        QString path;
        int unit;
        QStringList lines;
    } cases[] = {
        {longPath, 0, {"Weather data - Environment file (Metric):", "nts/DELV/TARV Files/Weather/Station1.csv"}},
        {QString(), 1, {"Weather data - Environment file (English): N/A"}},
    };
    for (const auto &c : cases) {
        PrintScenario g;
        g.Tick(QStringLiteral("Check13"), false);
        g.controller.SelectOption(QStringLiteral("Option5"), c.unit);
        g.state.InputCell(13).text = c.path;
        g.Print(3);
        ASSERT_EQ(g.printer.documents.size(), 1);
        const QStringList lines = g.Lines();
        EXPECT_EQ(lines.mid(1, c.lines.size()), c.lines);
        EXPECT_EQ(lines.at(1 + c.lines.size()), Rule89);
        EXPECT_EQ(lines.size(), 1 + c.lines.size() + 3 + 1);
    }
}

// The first batch print opens the document and the second writes on into it. Nothing counts as
// printed until the caller ends the document.
TEST(PrintBatch, EconomicsAndEnvironmentAsOneDocument)
{
    PrintScenario g;
    g.Print(2, 0, true);
    EXPECT_TRUE(g.printer.documentOpen);
    g.Print(3, 0, true);
    EXPECT_TRUE(g.printer.documents.isEmpty());
    // The prints of a batch leave this to the caller. Without it the document would stay open and
    // the list of documents empty.
    EndPrintDocument();
    ASSERT_EQ(g.printer.documents.size(), 1);
    const QStringList lines = g.Lines();
    EXPECT_EQ(lines.first(), QStringLiteral("***** ECONOMICAL PARAMETERS *****"));
    EXPECT_EQ(lines.at(19), QStringLiteral("***** ENVIRONMENT *****"));
    EXPECT_EQ(lines.last(), QString());
    EXPECT_TRUE(g.ui.prompts.isEmpty());
}

// A failure ends the document although the batch is still going on, so the second tab finds none
// open and has to start its own. What had been sent of the first tab remains a document of its
// own.
TEST(PrintBatch, FailureInTheFirstTabEndsItsDocumentAndTheSecondStartsAnother)
{
    PrintScenario g;
    g.printer.failWith = QStringLiteral("Printer offline");
    g.printer.writesBeforeFailure = 1;   // the economics heading goes through
    g.Print(2, 0, true);
    EXPECT_EQ(g.ui.messages(), QStringList{QStringLiteral("Printer offline")});
    ASSERT_EQ(g.printer.documents.size(), 1);
    EXPECT_EQ(g.Lines(), QStringList{QStringLiteral("***** ECONOMICAL PARAMETERS *****")});
    // The failure is not reset by the test, yet this print is expected to go through: it is used
    // up by the first one.
    g.Print(3, 0, true);
    EndPrintDocument();
    ASSERT_EQ(g.printer.documents.size(), 2);
    EXPECT_EQ(g.Lines(1).first(), QStringLiteral("***** ENVIRONMENT *****"));
}
