// "&Copy" of the result grid and of the report, and "&View" of the report, with a scripted desktop.

#include "GroupScenario.h"

#include "scenario/ResultCopy.h"
#include "group_projection/ResultGrid.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

// The expected text pins the separator rule: "; " follows each cell, the last of a row too, and
// "\r\n" closes each row, the last one included. A reader that splits a row at "; " therefore gets
// one piece more than there are cells.
TEST(CopyResults, GridTextSeparatesCellsAndEndsRows)
{
    GridState grid;
    grid.Resize(2, 2);
    grid.Cell(0, 0) = QStringLiteral("a");
    grid.Cell(0, 1) = QStringLiteral("b");
    grid.Cell(1, 0) = QStringLiteral("c");
    grid.Cell(1, 1) = QStringLiteral("d");
    EXPECT_EQ(GridClipboardText(grid), QStringLiteral("a; b; \r\nc; d; \r\n"));
}

TEST(CopyResults, GridBeforeAnyRunIsItsHeadingRow)
{
    GroupScenario g;
    // Drops whatever building the scenario recorded, so that the count of prompts below covers the
    // copy alone.
    g.ui.prompts.clear();
    CopyResults(g.state, CopyPage::ResultGrid);
    const QStringList cells = g.ui.clipboard.split(QStringLiteral("; "));
    // The extra piece is the line end left after the heading's last "; ".
    ASSERT_EQ(cells.size(), ResultGridColumns + 1);
    EXPECT_EQ(cells.first(), QStringLiteral("DOF"));
    EXPECT_EQ(cells.at(2), QStringLiteral("ME, Mcal/kg"));
    EXPECT_EQ(cells.last(), QStringLiteral("\r\n"));
    ASSERT_EQ(g.ui.prompts.size(), 1);
    EXPECT_EQ(g.ui.prompts[0].text, QStringLiteral("Information copied in the Clipboard"));
    EXPECT_EQ(g.ui.prompts[0].icon, MsgIcon::Information);

    // After a run every day follows.
    g.Calculate();
    CopyResults(g.state, CopyPage::ResultGrid);
    // One line end per row, heading included. The default periods of 5 and 10 days give days 0 to
    // 16, so 17 day rows and the heading make 18.
    EXPECT_EQ(g.ui.clipboard.count(QStringLiteral("\r\n")), g.state.ResultGrid.rows);
    // The leading "\r\n" ties the match to the start of a row, so day 0 must be a first cell and
    // not the tail of a longer number.
    EXPECT_TRUE(g.ui.clipboard.contains(QStringLiteral("\r\n0; Mar/01/24; ")));
}

// An empty report is still copied: it replaces the clipboard with empty text and reports success.
// Only a refusal keeps the old content and changes the message.
TEST(CopyResults, ReportTextAsItStandsAndARefusingClipboard)
{
    const struct {
        const char *report;
        bool refuses;
        const char *clipboard;
        const char *message;
    } cases[] = {
        {"GROWTH REPORT\n  1  300.00\n", false, "GROWTH REPORT\n  1  300.00\n", "Information copied in the Clipboard"},
        {"", false, "", "Information copied in the Clipboard"},
        {"GROWTH REPORT\n", true, "before", "The information could not be copied to the Clipboard."},
    };
    for (const auto &c : cases) {
        GroupScenario g;
        g.ui.prompts.clear();
        // A known content tells a clipboard that was overwritten with nothing from one that was
        // left alone.
        g.ui.clipboard = QStringLiteral("before");
        g.ui.clipboardRefuses = c.refuses;
        g.state.Control(QStringLiteral("ResultReport")).text = QString::fromLatin1(c.report);
        CopyResults(g.state, CopyPage::Report);
        EXPECT_EQ(g.ui.clipboard, QString::fromLatin1(c.clipboard)) << c.report;
        EXPECT_EQ(g.ui.messages(), QStringList{QString::fromLatin1(c.message)}) << c.report;
    }
}

TEST(ViewReport, OpensAPrivateFileHoldingExactlyTheReport)
{
    GroupScenario g;
    g.ui.prompts.clear();
    // The degree sign takes two bytes in UTF-8, so a file written in a one-byte encoding would
    // fail the comparison below.
    const QString report = QStringLiteral("GROWTH REPORT  Dec/15/2026 06:27\n  Day    SBW, kg\n    0   300.00 \u00b0\n");
    g.state.Control(QStringLiteral("ResultReport")).text = report;
    ViewReport(g.state);
    ASSERT_EQ(g.ui.opened.size(), 1);
    EXPECT_EQ(g.ui.messages(), QStringList());
    EXPECT_EQ(g.ui.clipboard, report);
    const QString path = g.ui.opened[0];
    QFile file(path);
    // Opened without the Text flag, so line ends are compared as stored; a "\r\n" in place of "\n"
    // would show.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(file.readAll()), report);
    // The mask keeps just the listed permissions, and the empty set means that none of them may be
    // granted.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOwner),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
    // The inner path() is the folder that holds the file; group and others must not be able to
    // list it either.
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // A second view opens a file of its own.
    ViewReport(g.state);
    ASSERT_EQ(g.ui.opened.size(), 2);
    EXPECT_NE(g.ui.opened[1], path);
}

// Without a program to open it (no desktop opener), View says so by the file's name, as the other openings
// do; the report is on the clipboard all the same.
TEST(ViewReport, NoProgramToOpenTheFileSaysSo)
{
    GroupScenario g;
    g.ui.prompts.clear();
    g.ui.openWithSucceeds = false;
    const QString report = QStringLiteral("GROWTH REPORT\n  1  300.00\n");
    g.state.Control(QStringLiteral("ResultReport")).text = report;
    ViewReport(g.state);
    // The scripted desktop records the attempt even when opening fails, which supplies the path
    // expected in the message.
    ASSERT_EQ(g.ui.opened.size(), 1);
    EXPECT_EQ(g.ui.messages(), QStringList{QStringLiteral("No program could open '") + g.ui.opened[0] + QStringLiteral("'.")});
    EXPECT_EQ(g.ui.prompts.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(g.ui.clipboard, report);
}

// Unlike CopyResults, which copies an empty report and says so, ViewReport shows no message here
// and keeps the clipboard.
TEST(ViewReport, EmptyReportOpensNothingAndLeavesTheClipboard)
{
    GroupScenario g;
    g.ui.prompts.clear();
    g.ui.clipboard = QStringLiteral("before");
    // No text is set and no run is made beforehand, so the report is still empty at this call.
    ViewReport(g.state);
    EXPECT_TRUE(g.ui.prompts.isEmpty());
    EXPECT_EQ(g.ui.clipboard, QStringLiteral("before"));
}
