#pragma once
// The pictures of the windows, drawn by the program: button pictures, the program's picture, the
// splash picture, the progress window's icon and the USDA grading chart.

#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace tarv {

enum class ButtonPicture { Clean, Copy, Save, Print, Return, Ok, Cancel, Publications, SystemInfo, Pen, Owner };

// A button picture; its disabled state is greyed (WithGreyedDisabledState).
QIcon ButtonIcon(ButtonPicture picture);

// The picture greyed as a disabled button shows it: dark parts take the colour of disabled text,
// light parts stay light, transparency is kept.
QPixmap GreyedPixmap(const QPixmap &pixmap);
// The icon with a greyed picture for its disabled state at the usual button sizes.
QIcon WithGreyedDisabledState(const QIcon &icon);

// The program's picture (a steer's head on a blue field).
QPixmap ProgramPicture(QSize size);
// The splash picture: a pen of cattle on pasture under an open sky.
void DrawSplashPicture(QPainter &painter, const QRectF &area);
// The progress window's pictures: 1 the working steer, 2 the steer while an intake search runs.
QPixmap StatusPicture(QSize size, int image = 1);
// The USDA grading chart: quality grade by marbling and maturity, and the yield grade equation.
void DrawUsdaGradingChart(QPainter &painter, const QRectF &area);

} // namespace tarv
