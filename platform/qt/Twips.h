#pragma once
// Window and control sizes are given in twips; the screen works in pixels at 15 twips a pixel.

#include <QRect>
#include <QSize>

namespace tarv {

constexpr int TwipsPerPixel = 15;

// Twips to pixels, to the nearest pixel.
constexpr int Twips(int twips)
{
    return (twips >= 0 ? twips + TwipsPerPixel / 2 : twips - TwipsPerPixel / 2) / TwipsPerPixel;
}
constexpr int PixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

inline QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}
inline QSize TwipsSize(int width, int height) { return QSize(Twips(width), Twips(height)); }

} // namespace tarv
