// The text window: notes files, captions, the text guard, Return, Print, Copy, Clean and layout.

#include "EventWait.h"
#include "RecordingPrinter.h"
#include "ScriptedUi.h"
#include "common/TARVModule.h"
#include "Twips.h"
#include "windows/QuickSummary.h"
#include "windows/frmInfo.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace tarv;
using tarv::test::RecordingPrinter;
using tarv::test::ScriptedUi;

namespace {

// The clock reading handed to info.now. Its nine seconds are missing from the expected stamps,
// which read 07/Mar/2024 14:05, so a stamp that showed seconds would fail the comparisons.
const QDateTime Noon(QDate(2024, 3, 7), QTime(14, 5, 9));

// Leaves a file holding the single byte x, which a later comparison can recognise as untouched. A
// QVERIFY that fails in here marks the test as failed but returns only from this helper, so the
// calling test runs on.
void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Opened without the Text flag, so CR LF pairs arrive as they stand on disk. A file that cannot be
// opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The controller tests drive an InfoController over a plain InfoState, and the window tests a real
// frmInfo. A ScriptedUi is never passed to either: it takes effect by being alive, hands out the
// queued files and answers in order and records each prompt, so it is built before the code that
// may ask something.
class InfoTest : public QObject {
    Q_OBJECT

    QTemporaryDir documents;

private slots:
    // Runs before the other slots, and a failure here keeps them from running. The check comes
    // first because path() is empty when the temporary folder could not be made.
    void initTestCase()
    {
        QVERIFY(documents.isValid());
        SetDocumentsFolder(documents.path());
    }
    void cleanupTestCase() { SetDocumentsFolder(QString()); }

    void autoNameTakesFirstFreeNumberAndWritesCrLfLayout()
    {
        QTemporaryDir folder;
        // Takes Notes0000 to Notes0004, so the first free number is 5 and the save must go to
        // Notes0005.TXT.
        for (int i = 0; i < 5; ++i)
            Touch(folder.filePath(QStringLiteral("Notes000%1.TXT").arg(i)));
        ScriptedUi ui;
        InfoState state;
        InfoController info(state);
        info.notesFolder = folder.path();
        info.now = [] { return Noon; };
        state.tag = QStringLiteral("Notes editor");
        state.text = QStringLiteral("first line\nsecond line é");
        // With this box on, Save picks the name itself in notesFolder. At 0, as in the chosen-file
        // test, it opens the save dialog.
        state.check2 = 1;

        QVERIFY(info.Save());
        QVERIFY(ui.prompts.isEmpty());   // no dialog, no question
        const QString saved = folder.filePath(QStringLiteral("Notes0005.TXT"));
        // The file is a heading, an empty line, the text with each \n turned into CR LF, and a
        // closing CR LF. The é must come out as the one byte E9; UTF-8 would give two.
        QCOMPARE(ReadAll(saved), QByteArray("TARV - InfoNotes (07/Mar/2024 14:05)\r\n\r\nfirst line\r\nsecond line \xE9\r\n"));
        QCOMPARE(state.caption, QStringLiteral("Notes editor (...") + saved.right(20) + QLatin1Char(')'));
    }

    // The limit lies between 20 and 21 characters. The first path has 5 + 11 + 4 = 20 and is shown
    // whole; one more letter makes 21, so the leading slash goes and "..." stands before the last
    // 20. An empty tag still leaves the space before the bracket.
    void captionNamesShortPathWholeAndLongPathByItsEnd_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::newRow("20 characters") << "Info" << "/tmp/abcdefghijk.TXT" << "Info (/tmp/abcdefghijk.TXT)";
        QTest::newRow("21 characters") << "Info" << "/tmp/abcdefghijkl.TXT" << "Info (...tmp/abcdefghijkl.TXT)";
        QTest::newRow("no tag") << "" << "/a/b.TXT" << " (/a/b.TXT)";
    }
    void captionNamesShortPathWholeAndLongPathByItsEnd()
    {
        QFETCH(QString, tag);
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(InfoController::SavedCaption(tag, path), caption);
    }

    void chosenFileIsConfirmedBeforeOverwrite()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("mine.txt"));
        Touch(path);
        ScriptedUi ui;
        InfoState state;
        InfoController info(state);
        state.text = QStringLiteral("keep");
        ui.files.enqueue(path);
        // Declining the overwrite must make Save return false and leave both the file and the
        // caption as they were.
        ui.answers.enqueue(MsgResult::No);
        QVERIFY(!info.Save());
        QCOMPARE(ReadAll(path), QByteArray("x"));
        QCOMPARE(state.caption, QStringLiteral("Info"));
        QCOMPARE(ui.prompts[0].kind, QStringLiteral("save"));
        QCOMPARE(ui.prompts[0].title, QStringLiteral("Save"));
        QVERIFY(ui.prompts[0].filter.startsWith(QStringLiteral("All Files (*.*);;Text Files(*.TXT")));
        QCOMPARE(ui.prompts[0].selectedFilter, 1);
        QCOMPARE(ui.prompts[1].text, QStringLiteral("The file '") + path
                                         + QStringLiteral("' already exists!\nDo you want to overwrite it?"));
        QCOMPARE(ui.prompts[1].defaultButton, 2);

        // The prompts pile up over both rounds, so the indexes 0 and 1 used above belong to the
        // first Save only.
        ui.files.enqueue(path);
        ui.answers.enqueue(MsgResult::Yes);
        QVERIFY(info.Save());
        // Only the end is compared: info.now is not set in this test, so the stamp in the heading
        // is not a fixed one.
        QVERIFY(ReadAll(path).endsWith("keep\r\n"));
    }

    void failedSaveReportsAndKeepsCaption()
    {
        ScriptedUi ui;
        InfoState state;
        InfoController info(state);
        state.text = QStringLiteral("log");
        // The parent folder does not exist, so opening the file for writing fails whatever the
        // rights of the user running the test.
        ui.files.enqueue(documents.filePath(QStringLiteral("no such folder/x.txt")));
        QVERIFY(!info.Save());
        QCOMPARE(ui.messages().size(), 1);
        QCOMPARE(state.caption, QStringLiteral("Info"));
    }

    void returnClosesOnlyWhenNothingIsLost()
    {
        ScriptedUi ui;
        InfoState state;
        InfoController info(state);
        QVERIFY(info.Return());   // empty text: no question
        QVERIFY(ui.prompts.isEmpty());

        state.text = QStringLiteral("log");
        // No means close without saving: Return gives true and no save dialog follows.
        ui.answers.enqueue(MsgResult::No);
        QVERIFY(info.Return());
        QCOMPARE(ui.prompts[0].text, QStringLiteral("Do you want to save the information?"));
        QCOMPARE(ui.prompts[0].title, QStringLiteral("Info"));

        // Yes, then the save dialog is cancelled: the window stays and the log with it.
        ui.answers.enqueue(MsgResult::Yes);
        // No file is queued in ui.files, which the scripted dialog treats as a cancel. Save then
        // fails, and Return must pass that on as false.
        QVERIFY(!info.Return());
        QCOMPARE(state.text, QStringLiteral("log"));

        // Yes and a save that fails: the window stays too.
        ui.answers.enqueue(MsgResult::Yes);
        ui.files.enqueue(documents.filePath(QStringLiteral("missing/x.txt")));
        QVERIFY(!info.Return());

        QTemporaryDir folder;
        ui.answers.enqueue(MsgResult::Yes);
        ui.files.enqueue(folder.filePath(QStringLiteral("log.txt")));
        // Of the three Yes answers only this one lets the window close, because only here has the
        // text reached a file.
        QVERIFY(info.Return());
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("log.txt"))));
    }

    void textGuardSavesLongLogAndStartsAfresh()
    {
        QTemporaryDir folder;
        ScriptedUi ui;
        InfoState state;
        InfoController info(state);
        info.notesFolder = folder.path();
        state.tag = QStringLiteral("Log");

        // Exactly InfoTextGuardLength characters: the guard acts only above the limit, so nothing
        // is saved and check2 stays 0.
        info.SetText(QString(InfoTextGuardLength, QLatin1Char('a')));
        QCOMPARE(state.text.size(), InfoTextGuardLength);   // not longer: left alone
        QCOMPARE(state.check2, 0);

        // One character more makes the limit + 1. The guard saves the whole text, this last
        // character included, and then puts a one-line notice in its place.
        info.AppendText(QStringLiteral("b"));
        const QString saved = folder.filePath(QStringLiteral("Notes0000.TXT"));
        QVERIFY(QFile::exists(saved));
        // The guard has switched automatic naming on by itself, which is why the save needed no
        // dialog.
        QCOMPARE(state.check2, 1);
        // The notice repeats the caption Save has just made from the tag and the last 20
        // characters of the path, so the reader can find the file.
        QCOMPARE(state.text, QStringLiteral("!!!!! Text saved to Log (...") + saved.right(20) + QStringLiteral(") !!!!!\n\n"));
        QVERIFY(ReadAll(saved).endsWith(QByteArray(InfoTextGuardLength, 'a') + "b\r\n"));
        QVERIFY(ui.prompts.isEmpty());

        info.AppendText(QStringLiteral("next"));
        QVERIFY(state.text.endsWith(QStringLiteral("!!!!!\n\nnext")));
    }

    void textGuardKeepsTheTextWhenTheSaveFails()
    {
        ScriptedUi ui;
        InfoState state;
        InfoController info(state);
        // A folder that was never created, so the automatic save has nowhere to write.
        info.notesFolder = documents.filePath(QStringLiteral("gone"));
        const QString log(InfoTextGuardLength + 1, QLatin1Char('z'));
        info.SetText(log);
        // The text may be replaced only after a save that worked. Here it stays whole, although it
        // is one character over the limit.
        QCOMPARE(state.text, log);
        QCOMPARE(state.caption, QStringLiteral("Info"));
        QCOMPARE(ui.messages().size(), 1);
    }

    void printWritesHeadingAndText()
    {
        ScriptedUi ui;
        RecordingPrinter printer;
        InfoState state;
        InfoController info(state);
        info.now = [] { return Noon; };
        state.caption = QStringLiteral("Notes editor");
        state.text = QStringLiteral("one\ntwo");
        info.Print();
        QCOMPARE(printer.documents.size(), 1);
        // The caption goes into the heading, two empty lines follow, and the text is split at \n
        // into printed lines.
        QCOMPARE(printer.documents[0].lines(),
                 QStringList({"TARV - Notes editor on07/Mar/2024 14:05", "", "", "one", "two"}));
        QCOMPARE(printer.documents[0].pages[0][0].fontName, QStringLiteral("Courier New"));
        QCOMPARE(printer.documents[0].pages[0][0].fontSize, 10.0);

        printer.failWith = QStringLiteral("Printer is out of paper");
        info.Print();
        // The whole message list is compared, so this also shows that the first, successful print
        // said nothing.
        QCOMPARE(ui.messages(), QStringList({"Printer is out of paper"}));
        QCOMPARE(printer.documents.size(), 1);
        // A print that fails must not leave its document open, and the failed one is not counted
        // among the documents.
        QVERIFY(!printer.documentOpen);
    }

    void copyAndClean()
    {
        ScriptedUi ui;
        InfoState state;
        InfoController info(state);
        state.text = QStringLiteral("abc");
        info.Copy();
        QCOMPARE(ui.clipboard, QStringLiteral("abc"));
        QCOMPARE(ui.messages(), QStringList({"Information copied in the Clipboard"}));
        // A clipboard that does not take the text is reported as such.
        ui.clipboardRefuses = true;
        state.text = QStringLiteral("def");
        info.Copy();
        // The refused copy leaves the earlier text in place; "def" must not appear here.
        QCOMPARE(ui.clipboard, QStringLiteral("abc"));
        QCOMPARE(ui.prompts.last().text, QStringLiteral("The information could not be copied to the Clipboard."));
        QCOMPARE(ui.prompts.last().icon, MsgIcon::Exclamation);
        ui.clipboardRefuses = false;
        state.text = QStringLiteral("abc");
        ui.answers.enqueue(MsgResult::No);
        info.Clean();
        QCOMPARE(state.text, QStringLiteral("abc"));
        ui.answers.enqueue(MsgResult::Yes);
        info.Clean();
        QVERIFY(state.text.isEmpty());
        QCOMPARE(ui.prompts.last().text, QStringLiteral("Do you want to erase the current notes?"));
    }

    // The desktop clipboard reads the text back to tell whether it arrived.
    void desktopClipboardTakesTheText()
    {
        // No ScriptedUi is alive here, so Ui() is the desktop's own. The trailing space and the CR
        // LF must come back unchanged.
        QVERIFY(Ui().SetClipboardText(QStringLiteral("Day; SBW; \r\n")));
        QCOMPARE(Ui().ClipboardText(), QStringLiteral("Day; SBW; \r\n"));
        QVERIFY(Ui().SetClipboardText(QString()));
    }

    void layoutKeepsMinimumAndFollowsSize()
    {
        // Both measures are below the minimum, so the layout is worked out for InfoMinWidth by
        // InfoMinHeight instead.
        const InfoLayout small = LayoutInfo(3000, 2000);
        QCOMPARE(small.width, InfoMinWidth);
        QCOMPARE(small.height, InfoMinHeight);
        QCOMPARE(small.command1, QRect(5160, 3000, 400, 400));
        const InfoLayout large = LayoutInfo(12600, 8000);
        // In twips: the text box starts at 120 and is 12215 wide, which leaves 12600 - 120 - 12215
        // = 265 at the right. Below it 8000 - 120 - 6602 = 1278 remain for the boxes and buttons.
        QCOMPARE(large.txtInfo, QRect(120, 120, 12215, 6602));
        QCOMPARE(large.check2.top(), 7190);
        QCOMPARE(large.command5.left(), 10040);
    }

    void windowWiresBoxesAndButtons()
    {
        ScriptedUi ui;
        // Made with new and not deleted here: the window deletes itself once closed, as the end of
        // this test checks.
        auto *window = new frmInfo;
        QCOMPARE(window->windowTitle(), QStringLiteral("Info"));
        QVERIFY(window->TxtInfo->isReadOnly());
        window->SetCheck1(1);
        QVERIFY(!window->TxtInfo->isReadOnly());
        QVERIFY(window->Check1->isChecked());
        // Set on the box itself this time, so both ways are covered: the setter moves the box, and
        // the box changes the text field.
        window->Check1->setChecked(false);
        QVERIFY(window->TxtInfo->isReadOnly());
        window->SetCheck3(1);
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        window->SetCheck3(0);
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        window->AppendText(QStringLiteral("line\n"));
        QCOMPARE(window->TxtInfo->toPlainText(), QStringLiteral("line\n"));
        window->ShowModeless();
        QPointer<frmInfo> alive(window);
        ui.answers.enqueue(MsgResult::Yes);   // save? yes, then the dialog is cancelled
        window->Command1->click();
        QVERIFY(alive && alive->isVisible());
        ui.answers.enqueue(MsgResult::No);
        window->Command1->click();
        // The deletion comes later, from the event loop, so the test has to wait for the pointer
        // to become null.
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
    }

    void opensWhollyOnTheScreenFrameIncluded()
    {
        // Where the window was (never placed, above and left of the screen, beyond its far corner) and
        // how large: it opens with its frame (the window manager's, or a common title bar and border until
        // there is one) inside the screen's work area, the always-on-top quick summary included.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const struct {
            const char *name;
            std::optional<QPoint> at;
            QSize size;
            bool onTop;
        } cases[] = {
            {"never placed, on top", std::nullopt, {380, 240}, true},
            {"never placed", std::nullopt, {380, 240}, false},
            {"above and left", QPoint(-60, -40), {380, 240}, true},
            {"beyond the far corner", area.bottomRight() - QPoint(100, 50), {380, 240}, false},
            {"larger than the screen", QPoint(0, 0), area.size() + QSize(200, 200), false},
        };
        for (const auto &c : cases) {
            ScriptedUi ui;
            auto *window = new frmInfo;
            // Lowers the window's own minimum, which could otherwise enlarge the sizes asked for
            // below.
            window->setMinimumSize(100, 100);
            window->resize(c.size);
            if (c.at)
                window->move(*c.at);
            if (c.onTop)
                window->SetCheck3(1);
            window->ShowModeless();
            QVERIFY2(window->isVisible(), c.name);
            // Equal geometries mean that no frame has been added yet. The margins then stand in
            // for one: 60 twips at the left, right and bottom and 390 at the top for the title
            // bar.
            const QMargins frame = window->frameGeometry() != window->geometry()
                                       ? QMargins()
                                       : QMargins(TwipsToPixels(60), TwipsToPixels(390), TwipsToPixels(60), TwipsToPixels(60));
            const QRect outer = window->frameGeometry().marginsAdded(frame);
            QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                                                          .arg(QLatin1String(c.name))
                                                          .arg(outer.x())
                                                          .arg(outer.y())
                                                          .arg(outer.width())
                                                          .arg(outer.height())));
            if (!c.at)
                // Centred, give or take the difference between the frame taken and the real one.
                QVERIFY2((outer.center() - area.center()).manhattanLength() <= 20, c.name);
            delete window;
        }
    }

    void notesEditorAndDefaultInstance()
    {
        QPointer<frmInfo> notes(OpenNotesEditor());
        QCOMPARE(notes->windowTitle(), QStringLiteral("Notes editor"));
        QVERIFY(!notes->TxtInfo->isReadOnly());
        QVERIFY(notes->Check2->isChecked());
        notes->close();
        QTRY_VERIFY_WITH_TIMEOUT(!notes, tarv::test::EventWaitMs);

        frmInfo &shared = frmInfo::Default();
        QCOMPARE(&frmInfo::Default(), &shared);
        QVERIFY(!shared.isVisible());   // created hidden
        // No answer is scripted for what follows, so close() has to go through without the
        // question Return asks, although there is text.
        shared.SetText(QStringLiteral("details"));
        QPointer<frmInfo> alive(&shared);
        shared.close();
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
        // Default() makes a new instance once the old one is gone, so a reference kept from before
        // the close, such as shared, must not be used any more.
        QVERIFY(frmInfo::Default().Text().isEmpty());   // afresh after closing
        frmInfo::Default().close();
    }

    // The quick summary's window keeps its caption "Info" in front of the file that Save names, whether
    // the summary or the ration-group details opened it.
    void quickSummarySavedKeepsInfoInItsCaption()
    {
        ScriptedUi ui;
        AppendQuickSummary({QStringLiteral("DOF  Select\n"), QStringLiteral("120  1.52\n")});
        QPointer<frmInfo> summary(&frmInfo::Default());
        QCOMPARE(summary->windowTitle(), QStringLiteral("Info"));
        QVERIFY(summary->Check2->isChecked());
        summary->Command3->click();   // Save, under the next free notes name
        QVERIFY(ui.prompts.isEmpty());
        QVERIFY2(summary->windowTitle().startsWith(QStringLiteral("Info (...")), qPrintable(summary->windowTitle()));
        QVERIFY(summary->windowTitle().endsWith(QStringLiteral(".TXT)")));
        // Added after a save has already changed the caption. The next save must build it from
        // "Info" again; an empty tag would give a caption that starts with a space.
        AppendQuickSummary({QStringLiteral("DOF  Select\n"), QStringLiteral("121  1.50\n")});
        summary->Command3->click();
        QVERIFY2(summary->windowTitle().startsWith(QStringLiteral("Info (...")), qPrintable(summary->windowTitle()));
        summary->close();
        QTRY_VERIFY_WITH_TIMEOUT(!summary, tarv::test::EventWaitMs);
    }

    void windowTooSmallSnapsBack()
    {
        // Lives on the stack, so it must not be closed here: a closed frmInfo deletes itself.
        frmInfo window;
        window.show();
        window.resize(50, 50);
        QCOMPARE(window.size(), window.minimumSize());
        // The same 5160 twips as in the smallest layout above, here in pixels.
        QCOMPARE(window.Command1->x(), TwipsToPixels(5160));
    }
};

QTEST_MAIN(InfoTest)
#include "tst_info.moc"
