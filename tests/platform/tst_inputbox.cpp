// The desktop input box on the real dialog: one line by default, several lines across the dialog for a
// statement.

#include "UiServices.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace tarv;

class InputBoxTest : public QObject {
    Q_OBJECT

    // Runs `look` on the input dialog once it is shown, then types `typed` into its box and presses OK.
    static QString Answer(bool severalLines, const std::function<void(QInputDialog &)> &look, const QString &typed)
    {
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            look(*dialog);
            if (auto *box = dialog->findChild<QPlainTextEdit *>(); box && box->isVisible()) {
                box->selectAll();
                box->insertPlainText(typed);
            } else if (auto *line = dialog->findChild<QLineEdit *>()) {
                line->setText(typed);
            }
            dialog->accept();
        });
        return Ui().InputBox(QStringLiteral("What is the DB Query?"), QStringLiteral("DB Query"),
                             QStringLiteral("UPDATE "), severalLines);
    }

private slots:
    void aStatementGetsSeveralLinesAcrossTheDialog()
    {
        const QString statement = QStringLiteral("UPDATE Animal\nSET Age = 15\nWHERE Sex = 'Steer'");
        const QString answer = Answer(
            true,
            [](QInputDialog &dialog) {
                auto *box = dialog.findChild<QPlainTextEdit *>();
                QVERIFY(box && box->isVisible());
                QCOMPARE(box->toPlainText(), QStringLiteral("UPDATE "));
                // Several lines high, and across the dialog less its margins.
                QVERIFY2(box->height() >= box->fontMetrics().lineSpacing() * 4, qPrintable(QString::number(box->height())));
                QVERIFY(box->width() >= dialog.width() - 40);
                QVERIFY(dialog.width() >= box->fontMetrics().averageCharWidth() * 60);
            },
            statement);
        QCOMPARE(answer, statement);
    }

    void aNameOrANumberGetsOneLine()
    {
        const QString answer = Answer(
            false,
            [](QInputDialog &dialog) {
                const auto *box = dialog.findChild<QPlainTextEdit *>();
                QVERIFY(!box || !box->isVisible());
                QVERIFY(dialog.findChild<QLineEdit *>()->isVisible());
            },
            QStringLiteral("12"));
        QCOMPARE(answer, QStringLiteral("12"));
    }
};

QTEST_MAIN(InputBoxTest)
#include "tst_inputbox.moc"
