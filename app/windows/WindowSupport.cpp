/*
 * Fits a top-level window and its frame into the work area of its screen. The frame is measured or
 * estimated first, then the size is cut down, and only then is the position worked out from the
 * size that resulted.
 */
#include "WindowSupport.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace tarv {

namespace {

// The frame around a window's inner area: the real one once the window manager has framed it.
QMargins FrameMargins(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    if (window->isVisible() && outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    // The side border is half of 120 twips, so 60; the top takes the rest of the 450, so 390,
    // leaving 60 for the bottom.
    const int side = TwipsToPixels(FrameWidthTwips / 2);
    return {side, TwipsToPixels(FrameHeightTwips) - side, side, side};
}

} // namespace

void PlaceOnScreen(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameMargins(window);
    const int roomWidth = area.width() - frame.left() - frame.right();
    const int roomHeight = area.height() - frame.top() - frame.bottom();
    if (window->width() > roomWidth || window->height() > roomHeight)
        window->resize(qMin(window->width(), roomWidth), qMin(window->height(), roomHeight));
    // Read back after the resize, since a minimum size can keep the window larger than asked.
    const QSize outer = window->size().grownBy(frame);

    // Top-level positions are those of the frame's top left corner.
    QPoint place = window->pos();
    if (!window->testAttribute(Qt::WA_Moved))
        place = {area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2};
    // The left edge wins: with an area from 0 to 1000 and an outer width of 1200, qMin gives at
    // most -200 and qMax lifts it to 0.
    place.setX(qMax(area.left(), qMin(place.x(), area.left() + area.width() - outer.width())));
    place.setY(qMax(area.top(), qMin(place.y(), area.top() + area.height() - outer.height())));
    window->move(place);
}

} // namespace tarv
