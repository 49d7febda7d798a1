// Starting an evaluation program: one argument per switch in each program's quotes, as the started
// program receives them, and program paths that are never run through a shell.

#include "evaluation_fixture.h"

#include "exchange/EvaluationPrograms.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test::evaluation;

namespace {

// Starts a real child process and checks what reached it. SetUp copies the stub program into a
// temporary folder and tells it through the environment where to report; Run starts it and returns
// its working folder followed by its arguments. The tests compare that list with what
// EvaluationArguments built, or check that nothing ran at all.
class EvaluationStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        tarv::test::EnsureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        // Must be set before a program is started, because the child gets its copy of the
        // environment at that moment.
        qputenv("TARV_EVALUATION_STUB_OUT", Out().toLocal8Bit());
        program = dir.filePath(QStringLiteral("perclar"));
        InstallStubProgram(program);
    }
    QString Out() const { return dir.filePath(QStringLiteral("run.txt")); }
    // The folder the program ran in and its arguments.
    QStringList Run(const QStringList &arguments, const QString &folder)
    {
        // WaitForStubRun returns as soon as the file exists, so a report left by an earlier run
        // would be taken for this one.
        QFile::remove(Out());
        QString error;
        EXPECT_TRUE(StartEvaluationProgram(program, arguments, folder, &error)) << error.toStdString();
        return WaitForStubRun(Out());
    }

    QTemporaryDir dir;
    QString program;
};

TEST_F(EvaluationStart, EachSwitchIsOneArgumentInTheProgramsQuotes)
{
    // These paths need not exist: they are passed on as text, and the stub runs in the temporary
    // folder instead.
    const QString data = QStringLiteral("/home/u/Documents/DELV/TARV Files/TARV0003.DAT");
    const QString folder = QStringLiteral("/home/u/Documents/DELV/TARV Files/");
    using Ticks = std::array<bool, EvaluationSwitchCount>;
    // The ticks stand for /G, /R, /P, /S and /O in that order, so {false, true, false, false,
    // true} gives /R /O. /F and /L come first whatever is ticked, in single quotes for Perclar and
    // double quotes for Qor.
    const struct {
        EvaluationProgram program;
        Ticks ticked;
        QStringList arguments;
        QString text;
    } cases[] = {
        {EvaluationProgram::Perclar, {false, false, false, true, true},
         {"/F'" + data + "'", "/L'" + folder + "'", "/S", "/O"},
         " /F'" + data + "' /L'" + folder + "' /S /O"},
        {EvaluationProgram::Perclar, {}, {"/F'" + data + "'", "/L'" + folder + "'"}, " /F'" + data + "' /L'" + folder + "'"},
        {EvaluationProgram::Qor, {true, true, true, true, true},
         {"/F\"" + data + "\"", "/L\"" + folder + "\"", "/G", "/R", "/P", "/S", "/O"},
         " /F\"" + data + "\" /L\"" + folder + "\" /G /R /P /S /O"},
        {EvaluationProgram::Qor, {false, true, false, false, true},
         {"/F\"" + data + "\"", "/L\"" + folder + "\"", "/R", "/O"},
         " /F\"" + data + "\" /L\"" + folder + "\" /R /O"},
    };
    const QString workingFolder = dir.path();
    for (const auto &c : cases) {
        const QStringList arguments = EvaluationArguments(c.program, data, folder, c.ticked);
        EXPECT_EQ(arguments, c.arguments);
        // A blank before each argument gives the command-line text.
        EXPECT_EQ(EvaluationArgumentText(arguments), c.text);
        // The program gets each one whole, and runs in the folder it is given.
        EXPECT_EQ(Run(arguments, workingFolder), QStringList{workingFolder} + c.arguments);
    }
}

TEST_F(EvaluationStart, BlanksAndQuotesInAPathNeverSplitAnArgument)
{
    // Holds blanks and both kinds of quote, so each program meets its own quote character inside
    // the path.
    const QString folder = dir.filePath(QStringLiteral("my \"odd\" folder's files")) + QLatin1Char('/');
    // Unlike the paths in the test above, this folder must exist, since the program is run in it.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString data = folder + QStringLiteral("TARV0000.DAT");
    for (const auto p : {EvaluationProgram::Perclar, EvaluationProgram::Qor}) {
        const QStringList arguments = EvaluationArguments(p, data, folder, {false, false, false, true, true});
        const QStringList run = Run(arguments, folder);
        // The working folder plus /F, /L, /S and /O make five lines; an argument split at a blank
        // would give more.
        ASSERT_EQ(run.size(), 5);
        EXPECT_EQ(run.mid(1), arguments);
        // absolutePath drops the trailing slash that folder carries.
        EXPECT_EQ(run[0], QDir(folder).absolutePath());
    }
}

TEST_F(EvaluationStart, AProgramPathIsNeverACommandLine)
{
    // Through a shell, the path below would run x and then touch this file. Its absence afterwards
    // shows that the text was not taken as a command.
    const QString marker = dir.filePath(QStringLiteral("y"));
    const QString path = QStringLiteral("x; touch ") + marker;
    EXPECT_FALSE(IsStartableProgram(path));
    QString error;
    EXPECT_FALSE(StartEvaluationProgram(path, {QStringLiteral("/S")}, dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(Out()));

    // Neither a file that may not be run nor a folder is a program.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    WriteBytes(text, "echo hi\n");
    EXPECT_FALSE(IsStartableProgram(text));
    // A folder usually has execute permission too, so that permission alone must not make a path
    // startable.
    EXPECT_FALSE(IsStartableProgram(dir.path()));
    // The installed stub passes the same check, so the refusals above do not come from a check
    // that refuses everything.
    EXPECT_TRUE(IsStartableProgram(program));
}

} // namespace
