// Scenario files: what the writer writes, what the reader takes from files of every version, and what
// a damaged file or a failed save leaves behind.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include "scenario/ScenarioFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tarv::MsgIcon;
using tarv::MsgResult;
using tarv::test::FileBytes;
using tarv::test::ScenarioData;
using tarv::test::ScenarioWindow;
using tarv::test::ScriptedUi;
using tarv::test::StateDifferences;
using tarv::test::WriteBytes;

namespace {

QString Saved(const QString &path) { return QStringLiteral("File '") + path + QStringLiteral("' has been saved successfully"); }

TEST(ScenarioFile, ANewWindowSavedAtOnceIsTheHandWrittenFile)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    ScenarioWindow w;
    const QString path = dir.filePath(QStringLiteral("New.TRH"));
    ui.files.enqueue(path);
    w.controller.Save_Click();

    // The first simulation date is the day's own.
    QByteArray expected = FileBytes(ScenarioData(QStringLiteral("new-window.TRH")));
    ASSERT_FALSE(expected.isEmpty());
    expected.replace("\"Mar/05/2025\"", '"' + w.state.InputCell(0).text.toLatin1() + '"');
    EXPECT_EQ(FileBytes(path), expected);

    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(ui.prompts[0].kind, QStringLiteral("save"));
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Save TARV File"));
    EXPECT_EQ(ui.prompts[0].selectedFilter, 1);
    EXPECT_EQ(ui.prompts[1].text, Saved(path));
    EXPECT_EQ(ui.prompts[1].icon, MsgIcon::Information);
    EXPECT_EQ(w.state.ScenarioFileName, path);
    EXPECT_EQ(w.state.Caption, QStringLiteral("TARV - Growing/Finishing Cattle (") + path + QLatin1Char(')'));
    EXPECT_EQ(w.used, QStringList{path});
}

} // namespace
