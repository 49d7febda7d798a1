#pragma once
// Small helpers the shared windows have in common: the hourglass pointer and the frame of a window
// (outer sizes in twips include the border and title bar; Qt sizes a window by its inner area).

#include "Twips.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QSize>
#include <QString>

class QWidget;

namespace tarv {

// Shows the hourglass pointer for its lifetime; restores the pointer on every way out.
class WaitCursor {
public:
    WaitCursor()
    {
        active_ = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (active_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool active_ = false;
};

// The font of captions, labels, buttons and boxes of the windows (8 pt sans serif).
inline QFont WindowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    return font;
}

// Frames with their caption on the frame's top line, so that controls placed near a frame's top
// (in twips from the frame's top edge) sit inside the line rather than across it.
inline QString CaptionOnLineFrames()
{
    return QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                          " left: 6px; padding: 0px 2px; }");
}

// Twips taken by the border and title bar of a window with a caption.
inline constexpr int FrameWidthTwips = 120;
inline constexpr int FrameHeightTwips = 450;

// Inner size in pixels of a captioned window whose outer size is given in twips.
inline QSize InnerSizeOfOuterTwips(int outerWidth, int outerHeight)
{
    return {TwipsToPixels(outerWidth - FrameWidthTwips), TwipsToPixels(outerHeight - FrameHeightTwips)};
}

// Outer size in twips of a captioned window whose inner size is given in pixels.
inline QSize OuterTwipsOfInner(QSize inner)
{
    return {PixelsToTwips(inner.width()) + FrameWidthTwips, PixelsToTwips(inner.height()) + FrameHeightTwips};
}

// Inner size in pixels of a fixed window: its outer size less the frame, grown where needed so
// that controls reaching to (right, bottom) twips keep a margin of 120 twips.
inline QSize FixedInnerSize(int outerWidth, int outerHeight, int right, int bottom)
{
    const int width = qMax(outerWidth - FrameWidthTwips, right + 120);
    const int height = qMax(outerHeight - FrameHeightTwips, bottom + 120);
    return {TwipsToPixels(width), TwipsToPixels(height)};
}

// Places a top-level window wholly inside its screen's work area, frame included, before it is shown: a
// window that was never placed comes centred, one that was placed keeps its place as far as the area
// allows, and one larger than the area is made as small as the area where its minimum size lets it.
// Until the window manager has framed a window its frame is taken as a common border and title bar.
void PlaceOnScreen(QWidget *window);

} // namespace tarv
