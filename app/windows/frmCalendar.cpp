/*
 * Keeps a small fixed dialog in step with a CalendarState. The controller works on the state
 * alone, in twips, and Refresh then copies topmost, place and visibility to the real window, so
 * each controller call here is followed by Refresh.
 */
#include "frmCalendar.h"

#include "Twips.h"
#include "WindowSupport.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

namespace tarv {

frmCalendar::frmCalendar(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Calendar"));
    setFont(WindowFont());
    setFixedSize(InnerSizeOfOuterTwips(CalendarWidthTwips, CalendarHeightTwips));
    auto *picture = new QFrame(this);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setGeometry(rect());
    Calendar1 = picture;

    // 1024 by 768 pixels stands in when there is no primary screen, so Load still gets a size.
    QSize screen(PixelsToTwips(1024), PixelsToTwips(768));
    if (const QScreen *s = QGuiApplication::primaryScreen())
        screen = QSize(PixelsToTwips(s->geometry().width()), PixelsToTwips(s->geometry().height()));
    controller_.Load(screen.width(), screen.height());
    Refresh();
}

void frmCalendar::ShowCalendar()
{
    controller_.ShowCalendar();
    Refresh();
}

void frmCalendar::HideCalendar()
{
    controller_.HideCalendar();
    Refresh();
}

void frmCalendar::Refresh()
{
    // Changing a window flag hides the window in Qt, so this comes before setVisible and is
    // skipped when nothing changes.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != state_.topmost)
        setWindowFlag(Qt::WindowStaysOnTopHint, state_.topmost);
    // The place is the outer frame's; Qt places the window by its frame as well.
    QPoint origin;
    if (const QScreen *s = QGuiApplication::primaryScreen())
        origin = s->geometry().topLeft();
    move(origin + QPoint(TwipsToPixels(state_.place.left), TwipsToPixels(state_.place.top)));
    setVisible(state_.visible);
}

} // namespace tarv
