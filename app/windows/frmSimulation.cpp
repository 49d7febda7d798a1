/*
 * Offers the simulation types as option buttons and leaves the decisions to the controller. A
 * click on an option, Ok or Cancel goes to the controller, and Refresh then shows the resulting
 * state, closing the window once the state is no longer open. Escape takes the same path as
 * Cancel.
 */
#include "frmSimulation.h"

#include "Twips.h"
#include "WindowSupport.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace tarv {

frmSimulation::frmSimulation(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Simulation selection"));
    setFont(WindowFont());
    setStyleSheet(CaptionOnLineFrames());
    resize(InnerSizeOfOuterTwips(SimulationWidthTwips, SimulationHeightTwips));

    Frame1 = new QGroupBox(QStringLiteral("Select the type of the simulation ... "), this);
    Frame1->setGeometry(TwipsRect(120, 120, 3135, 1635));
    const char *texts[SimulationTypeCount] = {"Growing/Finishing cattle", "Replacement heifer",
                                              "Lactating dairy cow", "Beef Cow-Calf"};
    for (int i = 0; i < SimulationTypeCount; ++i) {
        Option1[size_t(i)] = new QRadioButton(QString::fromLatin1(texts[i]), Frame1);
        Option1[size_t(i)]->setGeometry(TwipsRect(240, 300 + 315 * i, 2775, 255));
        // clicked, unlike toggled, is not emitted by setChecked, so Refresh can set the buttons
        // without a guard flag.
        connect(Option1[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            controller_.OptionClicked(i);
            Refresh();
        });
    }
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setGeometry(TwipsRect(3420, 240, 1095, 375));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setGeometry(TwipsRect(3420, 720, 1095, 375));
    cmdCancel->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        controller_.OkClicked();
        Refresh();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        controller_.CancelClicked();
        Refresh();
    });

    // The controller places the window in twips from a screen size alone. The screen's origin is
    // therefore added afterwards, in pixels, and 1024 by 768 stands in when there is no screen.
    QSize screen(PixelsToTwips(1024), PixelsToTwips(768));
    QPoint origin;
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        screen = QSize(PixelsToTwips(s->geometry().width()), PixelsToTwips(s->geometry().height()));
        origin = s->geometry().topLeft();
    }
    controller_.Load(screen.width(), screen.height());
    move(origin + QPoint(TwipsToPixels(state_.place.left), TwipsToPixels(state_.place.top)));
    Refresh();
}

void frmSimulation::keyPressEvent(QKeyEvent *event)
{
    // Escape is the cancel button's key.
    if (event->key() == Qt::Key_Escape) {
        // Pressing the button runs CancelClicked; QDialog's own Escape handling would close the
        // window without telling the controller.
        cmdCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSimulation::Refresh()
{
    for (int i = 0; i < SimulationTypeCount; ++i) {
        Option1[size_t(i)]->setEnabled(state_.enabled[size_t(i)]);
        Option1[size_t(i)]->setChecked(state_.chosen == i);
    }
    // The constructor calls Refresh before the window is shown, when there is nothing to close
    // yet.
    if (!state_.open && isVisible())
        close();
}

} // namespace tarv
