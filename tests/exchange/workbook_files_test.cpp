// The workbook export's files on the disk: the names a new workbook may have, the permissions of a
// replaced one, and the work files beside the target, which a cleanup of another export takes only when
// their writer's lock is free.

#include "LockHolder.h"
#include "ScriptedUi.h"
#include "WorkbookReader.h"
#include "exchange/ExportCommand.h"
#include "support_Exchange.h"

#include "EventWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarv;
using namespace tarv::exchange;

namespace {

struct Export {
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    QString target = dir.filePath(QStringLiteral("out.xlsx"));
    ExchangeOptions options;
    test::RecordingProgress progress;

    Export()
    {
        test::FillExchangeFixture(*test::NewExchangeDatabase(database));
        options.databasePath = database;
    }
    QStringList Run(const QString &chosen, QList<MsgResult> answers = {})
    {
        return test::RunExportCommand(options, progress, chosen, answers);
    }
    QStringList Files() const
    {
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        files.removeOne(QStringLiteral("Pens.MDB"));
        return files;
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
};

bool Succeeded(const QStringList &messages)
{
    return !messages.isEmpty() && messages.last().startsWith(QStringLiteral("The following data have been successfully exported"));
}

mode_t ModeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t Umask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace

// A replaced workbook keeps its mode bits; a read-only one is refused in the text export's words (for
// everyone, root too, by the mode bits) and stays byte for byte; a new one gets the usual mode.
TEST(WorkbookFiles, AReplacedWorkbookKeepsItsModeAndAReadOnlyOneIsLeftAsItIs)
{
    const struct {
        const char *what;
        std::optional<mode_t> before;
    } cases[] = {{"664", 0664}, {"640", 0640}, {"600", 0600}, {"444", 0444}, {"new", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Export e;
        if (c.before) {
            ASSERT_TRUE(Succeeded(e.Run(e.target)));
            ASSERT_EQ(::chmod(QFile::encodeName(e.target).constData(), *c.before), 0);
        }
        const QByteArray bytes = test::FileBytes(e.target);
        const QStringList messages = e.Run(e.target, {MsgResult::Yes});
        if (!c.before) {
            EXPECT_TRUE(Succeeded(messages));
            EXPECT_EQ(ModeOf(e.target), 0666 & ~Umask());
            continue;
        }
        if (*c.before != 0444) {
            EXPECT_TRUE(Succeeded(messages)) << messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(ModeOf(e.target), *c.before);
            EXPECT_NE(test::FileBytes(e.target), bytes);
            continue;
        }
        // The text export's refusal of a read-only file, by the same words.
        const QString text = e.Path(QStringLiteral("out.txt"));
        Write(text, "kept");
        ASSERT_EQ(::chmod(QFile::encodeName(text).constData(), 0444), 0);
        ExchangeOptions textOptions = e.options;
        textOptions.workbook = false;
        const QStringList textMessages = test::RunExportCommand(textOptions, e.progress, text, {MsgResult::Yes});
        ASSERT_EQ(textMessages.size(), 2);
        EXPECT_EQ(textMessages[1], QStringLiteral("The file ") + text + QStringLiteral(" cannot be written: Permission denied"));

        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[1], QString(textMessages[1]).replace(text, e.target));
        EXPECT_EQ(test::FileBytes(e.target), bytes);
        EXPECT_EQ(ModeOf(e.target), mode_t(0444));
        EXPECT_EQ(e.Files(), (QStringList{QStringLiteral("out.txt"), QStringLiteral("out.xlsx")}));
    }
}

TEST(WorkbookFiles, ANewWorkbookIsNamedAsAWorkbookOrRefused)
{
    const QString choose = QStringLiteral(". Choose a name ending in .xlsx.");
    const struct {
        const char *chosen;
        const char *written;   // the file made; none when refused
        const char *kind;      // of the refused name
    } cases[] = {
        {"new", "new.xlsx", nullptr},
        {"new.", "new.xlsx", nullptr},
        {"new.xlsx.", "new.xlsx", nullptr},
        {"new.xlsx", "new.xlsx", nullptr},
        {"new.xls", nullptr, "an older binary workbook"},
        {"new.XLSB", nullptr, "a binary workbook"},
        {"new.txt", nullptr, "a text file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        Export e;
        const QString chosen = e.Path(QLatin1String(c.chosen));
        const QStringList messages = e.Run(chosen);
        if (c.written) {
            EXPECT_TRUE(Succeeded(messages)) << messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(e.Files(), QStringList{QLatin1String(c.written)});
            QString fault;
            EXPECT_TRUE(xlsx::ReadWorkbook(e.Path(QLatin1String(c.written)), &fault)) << fault.toStdString();
            continue;
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QStringLiteral("The file '") + chosen + QStringLiteral("' cannot be written: its name (.") +
                                   QFileInfo(chosen).suffix() + QStringLiteral(") is that of ") + QLatin1String(c.kind) +
                                   QStringLiteral(", and the export writes an .xlsx workbook") + choose);
        EXPECT_TRUE(e.Files().isEmpty());
    }

    // A folder by a workbook's name is said to be one, and is left as it is.
    Export e;
    const QString folder = e.Path(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(QDir(e.dir.path()).mkdir(QStringLiteral("book.xlsx")));
    const QStringList messages = e.Run(folder);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("'") + folder +
                               QStringLiteral("' is a folder, not a workbook. It was left as it is; choose another file name."));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// What killed exports left beside the workbook goes when its lock is free, whatever process number its
// name holds: a writer of another process namespace may hold a number that has ended here, or one that
// runs here by chance. The cell files that a file system without unnamed files leaves go by the same rule.
TEST(WorkbookFiles, ACleanupTakesOnlyTheWorkFilesWhoseLockIsFree)
{
    Export e;
    test::LockHolder ended;
    ASSERT_TRUE(ended.Hold(e.Path(QStringLiteral("ended"))));
    const QString gone = QString::number(ended.Pid());
    ended.Kill();
    QFile::remove(e.Path(QStringLiteral("ended")));
    const QString here = QString::number(::getpid());
    const QString work = QStringLiteral(".out.xlsx.tmp");

    // Held by a writer that runs in another process, though its number has ended.
    test::LockHolder writer, rowsWriter;
    ASSERT_TRUE(writer.Hold(e.Path(work + gone + QStringLiteral("-0"))));
    ASSERT_TRUE(rowsWriter.Hold(e.Path(QStringLiteral(".tarv-rows-HeLd12"))));
    const QStringList held = {work + gone + QStringLiteral("-0"), work + gone + QStringLiteral("-0.out"),
                              work + gone + QStringLiteral("-0.out.AbC123"), QStringLiteral(".tarv-rows-HeLd12")};
    // Free: of a number that runs here, of one that has ended, a companion without its temporary.
    const QStringList free = {work + here + QStringLiteral("-900"), work + here + QStringLiteral("-900.out.XyZ789"),
                              work + gone + QStringLiteral("-1"), work + gone + QStringLiteral("-1.AbC123"),
                              work + gone + QStringLiteral("-2.out"), QStringLiteral(".tarv-rows-Free12")};
    // Named otherwise: never touched.
    const QStringList others = {QStringLiteral(".other.xlsx.tmp") + gone + QStringLiteral("-0"),
                                work + gone + QStringLiteral("-0.bak"), work + gone + QStringLiteral("-1.out.AbC12"),
                                QStringLiteral(".tarv-rows-Short"), QStringLiteral("tarv-rows-Free12")};
    for (const QString &name : held + free + others)
        if (!QFileInfo::exists(e.Path(name)))
            Write(e.Path(name), "part");

    ASSERT_TRUE(Succeeded(e.Run(e.target)));
    QStringList expected = held + others;
    expected << QStringLiteral("out.xlsx");
    expected.sort();
    QStringList left = e.Files();
    left.sort();
    EXPECT_EQ(left, expected);

    // Once their writers have ended, the held ones go too.
    writer.Kill();
    rowsWriter.Kill();
    ASSERT_TRUE(Succeeded(e.Run(e.target, {MsgResult::Yes})));
    expected = others;
    expected << QStringLiteral("out.xlsx");
    expected.sort();
    left = e.Files();
    left.sort();
    EXPECT_EQ(left, expected);
}

// An export in another program that is still writing keeps its work files through this program's
// export of the same workbook; once it is killed, the next export takes them away.
TEST(WorkbookFiles, AnExportStillWritingKeepsItsWorkFiles)
{
    Export e;
    ASSERT_TRUE(Succeeded(e.Run(e.target)));
    QProcess child;
    child.setProgram(QStringLiteral(WORKBOOK_EXPORT_CHILD));
    child.setArguments({e.database, e.target});
    child.start();
    ASSERT_TRUE(child.waitForStarted(tarv::test::EventWaitMs));
    QByteArray said;
    while (!said.contains("writing") && child.state() == QProcess::Running && child.waitForReadyRead(tarv::test::EventWaitMs))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("writing")) << said.toStdString() << child.readAllStandardError().toStdString();
    const QRegularExpression childs(QStringLiteral("^\\.out\\.xlsx\\.tmp") + QString::number(child.processId()) +
                                    QStringLiteral("-[0-9]+(\\.out\\.[A-Za-z0-9]{6})?$"));
    const QStringList writing = e.Files().filter(childs);
    ASSERT_EQ(writing.size(), 2) << e.Files().join(QLatin1Char(' ')).toStdString();

    ASSERT_TRUE(Succeeded(e.Run(e.target, {MsgResult::Yes})));
    EXPECT_EQ(e.Files().filter(childs), writing);

    child.kill();
    ASSERT_TRUE(child.waitForFinished(tarv::test::EventWaitMs));
    ASSERT_TRUE(Succeeded(e.Run(e.target, {MsgResult::Yes})));
    EXPECT_EQ(e.Files(), QStringList{QStringLiteral("out.xlsx")});
}
