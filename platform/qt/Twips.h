#pragma once
// Window positions and sizes are kept in twips; the screen is addressed in pixels at 15 twips each.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace tarv {

inline constexpr int TwipsPerPixel = 15;

// Twips to whole pixels, rounded to the nearest pixel.
inline int TwipsToPixels(int twips)
{
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel
                      : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}

inline int PixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

inline QSize TwipsToPixels(int widthTwips, int heightTwips)
{
    return {TwipsToPixels(widthTwips), TwipsToPixels(heightTwips)};
}

// A rectangle given as left, top, width and height in twips.
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

} // namespace tarv
