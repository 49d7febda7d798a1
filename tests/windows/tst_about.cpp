// The about window and the USDA chart window.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "Twips.h"
#include "windows/WindowPictures.h"
#include "windows/frmAbout.h"
#include "windows/frmUSDA.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tarv;
using tarv::test::ScriptedUi;

// Windows that delete themselves when closed are watched through a QPointer, which turns null on
// deletion. The timed waits run the event loop, where a deferred deletion takes place; the plain
// pointer must not be used after that.
class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void showsVersionDescriptionAndDisclaimer()
    {
        frmAbout *about = ShowAbout(QStringLiteral("As is."));
        QCOMPARE(about->windowTitle(), QStringLiteral("Tarvane"));
        QCOMPARE(AboutVersionText({0, 9, 12}), QStringLiteral("Version 0.9.12"));
        QCOMPARE(about->lblVersion->text(), AboutVersionText(ProgramVersion()));
        QCOMPARE(about->lblDescription->text(), AboutDescription());
        QCOMPARE(about->lblDisclaimer->toPlainText(), QStringLiteral("As is."));
        // The text of a second call does not matter while the window exists: the same window comes
        // back.
        QCOMPARE(ShowAbout(QStringLiteral("other")), about);   // one shared instance
        QPointer<frmAbout> alive(about);
        about->cmdOK->click();
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
    }

    void publicationsTakeTheDisclaimersPlaceAndBack()
    {
        // Held on the stack, which is possible because this test never closes it; the closing
        // tests need one made with new.
        frmAbout about(QStringLiteral("As is."));
        about.show();
        // The tag names the text that the next click brings up, not the one showing.
        QCOMPARE(about.Command1Tag(), QStringLiteral("Pub"));
        about.Command1->click();
        QVERIFY(about.lblPublication->isVisible());
        QVERIFY(!about.lblDisclaimer->isVisible());
        QCOMPARE(about.lblPublication->geometry(), about.lblDisclaimer->geometry());
        QCOMPARE(about.Command1Tag(), QStringLiteral("Dis"));
        about.Command1->click();
        QVERIFY(about.lblDisclaimer->isVisible());
        QVERIFY(!about.lblPublication->isVisible());
        // A blank line parts the references, and each opens with its own number, from " 1. " to "
        // 7. ".
        const QStringList references = PublicationList().split(QStringLiteral("\n\n"));
        QCOMPARE(references.size(), 7);
        for (int i = 0; i < 7; ++i)
            QVERIFY(references[i].startsWith(QStringLiteral(" %1. ").arg(i + 1)));
    }

    // Qt Test runs the slot of the same name without _data once for each row.
    void enterOrEscapeAnywhereCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void enterOrEscapeAnywhereCloses()
    {
        QFETCH(int, key);
        auto *about = new frmAbout(QStringLiteral("As is."));
        QPointer<frmAbout> alive(about);
        about->show();
        // The key goes to the disclaimer's text field, not to the window or a button, so the field
        // must not swallow it.
        QTest::keyClick(about->lblDisclaimer, Qt::Key(key));
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
    }

    void systemInformationStartsTheViewerWhenInstalled()
    {
        // A shell script under the viewer's name takes its place and leaves a marker file when
        // run.
        QTemporaryDir folder;
        const QString marker = folder.filePath(QStringLiteral("started"));
        const QString viewer = folder.filePath(QString::fromLatin1(SystemInfoProgram));
        QFile script(viewer);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
        // Closed before it is started: Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        ScriptedUi ui;
        QVERIFY(StartSysInfo({folder.path()}));
        // The script runs as a process of its own, so the marker may appear only after the call
        // has returned.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), tarv::test::EventWaitMs);
        QVERIFY(ui.prompts.isEmpty());
    }

    void systemInformationWithoutViewerReports()
    {
        QTemporaryDir empty;
        ScriptedUi ui;
        // Braces, because with parentheses this line would declare a function.
        frmAbout about{QString()};
        // Only the empty folder is searched, so a viewer installed on the machine cannot change
        // the result.
        about.sysInfoSearchPaths = {empty.path()};
        about.cmdSysInfo->click();
        QCOMPARE(ui.messages(), QStringList{"System Information Is Unavailable At This Time"});
        QCOMPARE(ui.prompts[0].buttons, MsgButtons::OK);
    }

    void usdaChartFollowsTheWindow()
    {
        // Here the chart is 9150 - 8880 = 270 twips narrower and 12555 - 12005 = 550 lower than
        // the window's outer size.
        QCOMPARE(UsdaChartPlace(9150, 12555), QRect(100, 100, 8880, 12005));
        frmUSDA *usda = ShowUSDA();
        QCOMPARE(usda->windowTitle(), QStringLiteral("USDA Grading System"));
        QCOMPARE(ShowUSDA(), usda);
        // At 15 twips to the pixel the inside is 6000 x 8100; the outer size adds 120 and 450 for
        // the frame.
        usda->resize(400, 540);   // outer 6120 x 8550 twips
        const QRect place = UsdaChartPlace(6120, 8550);
        QCOMPARE(usda->Image1->size(), QSize(TwipsToPixels(place.width()), TwipsToPixels(place.height())));
        QPointer<frmUSDA> alive(usda);
        usda->close();
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
    }

    void picturesAreDrawn()
    {
        QImage chart(300, 414, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, which would otherwise count as colours below.
        chart.fill(Qt::white);
        QPainter painter(&chart);
        DrawUsdaGradingChart(painter, QRectF(0, 0, 300, 414));
        painter.end();
        // Every seventh pixel each way is enough: 43 x 60 points. A chart left blank would give
        // one colour.
        QSet<QRgb> colours;
        for (int y = 0; y < chart.height(); y += 7)
            for (int x = 0; x < chart.width(); x += 7)
                colours.insert(chart.pixel(x, y));
        QVERIFY(colours.size() > 8);
        QVERIFY(!ButtonIcon(ButtonPicture::Save).isNull());
        QVERIFY(!ProgramPicture(QSize(104, 94)).toImage().isNull());
    }
};

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
