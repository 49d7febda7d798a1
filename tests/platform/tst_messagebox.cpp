// The desktop message box on the real box, in the program's look: a short text ("Time elapsed: 0.3 s")
// leaves the box wide enough for its whole title and the buttons of the title bar.

#include "ProgramLook.h"
#include "UiServices.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tarv;

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyProgramLook(); }

    void aShortTextLeavesRoomForTheTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("the program's") << ProgramTitle();
        QTest::newRow("a tool's") << QStringLiteral("ME and NE Conversion");
    }
    void aShortTextLeavesRoomForTheTitle()
    {
        QFETCH(QString, title);
        int width = 0;
        QTimer::singleShot(0, [&width] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                width = box->width();
                box->button(QMessageBox::Ok)->click();
            }
        });
        Ui().Message(QStringLiteral("Time elapsed: 0.3 s"), MsgButtons::OK, MsgIcon::None, title);
        // The title in the desktop's title font, bold, beside the title bar's icon, minimise, maximise and close.
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int needed = metrics.horizontalAdvance(title) + 4 * metrics.height();
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }
};

QTEST_MAIN(MessageBoxTest)
#include "tst_messagebox.moc"
