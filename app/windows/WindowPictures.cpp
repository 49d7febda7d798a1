/*
 * Paints the program's pictures with QPainter from coordinates in the code, without reading
 * picture files. ButtonIcon picks one drawing helper for a small canvas and hands the result to
 * WithGreyedDisabledState, which has GreyedPixmap make the disabled look. ProgramPicture and
 * StatusPicture make pixmaps around the same steer's head, while the splash picture and the
 * grading chart are drawn straight onto a painter the caller supplies and give it back in the
 * state they found it. The small icon helpers change pen and brush without restoring them, so a
 * shape relies only on what was set just before it, and later shapes cover earlier ones.
 */
#include "WindowPictures.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

#include <functional>

namespace tarv {
namespace {

// The icon helpers use absolute coordinates within 0 to 32, so changing this side alone would crop
// their drawings or leave them in a corner.
constexpr int IconSide = 32;

// A new QPixmap has undefined contents; without the transparent fill, the parts an icon leaves
// bare would show garbage.
QPixmap Canvas(int side = IconSide)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Outlines a sheet whose top right corner is cut by 6 units, then rules it every 4 units from 8
// below the top until 3 above the bottom. A 24 high page starting at 3 gets lines at 11, 15, 19
// and 23; a 20 high one gets three. The painter keeps the ruling pen and the white brush
// afterwards.
void DrawPage(QPainter &p, QRectF r)
{
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - 6, r.top());
    page.lineTo(r.right(), r.top() + 6);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(QPen(QColor(70, 70, 70), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(120, 140, 170), 1));
    for (qreal y = r.top() + 8; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void DrawCleanPicture(QPainter &p)
{
    DrawPage(p, QRectF(5, 3, 18, 24));
    // An eraser lying across the page.
    p.save();
    // The origin moves to the eraser's middle before the turn, so it rotates about itself. In that
    // frame it runs from -10 to 10, and the two parts share the edge at 4.
    p.translate(20, 20);
    p.rotate(-35);
    p.setPen(QPen(QColor(90, 40, 40), 1.2));
    p.setBrush(QColor(230, 110, 120));
    p.drawRoundedRect(QRectF(-10, -4, 14, 8), 1.5, 1.5);
    p.setBrush(QColor(80, 110, 200));
    p.drawRoundedRect(QRectF(4, -4, 6, 8), 1.5, 1.5);
    p.restore();
}

// The second page has to come last: its white fill hides the first page where they overlap, from
// (12, 9) to (19, 23), which makes it lie in front.
void DrawCopyPicture(QPainter &p)
{
    DrawPage(p, QRectF(3, 3, 16, 20));
    DrawPage(p, QRectF(12, 9, 16, 20));
}

// The body goes first, since the shutter, its dark slot and the white label are laid on top of it.
// The label ends at 28, level with the body's lower edge.
void DrawSavePicture(QPainter &p)
{
    p.setPen(QPen(QColor(30, 40, 80), 1.2));
    p.setBrush(QColor(50, 80, 160));
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
    p.setBrush(QColor(220, 225, 235));
    p.drawRect(QRectF(9, 4, 14, 9));
    p.setBrush(QColor(40, 50, 90));
    p.drawRect(QRectF(18, 5.5, 3, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 17, 16, 11));
}

// Paint order gives the depth: the housing, starting at 12, covers the lower edge of the upper
// sheet, which ends at 13, and the lower sheet is painted over the housing from 19 on.
void DrawPrintPicture(QPainter &p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(170, 170, 180));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 19, 16, 10));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawLine(QPointF(10, 23), QPointF(22, 23));
    p.drawLine(QPointF(10, 26), QPointF(20, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 180, 60));
    p.drawEllipse(QPointF(25, 15.5), 1.5, 1.5);
}

void DrawReturnPicture(QPainter &p)
{
    // A door with an arrow leaving through it.
    p.setPen(QPen(QColor(90, 60, 30), 1.2));
    p.setBrush(QColor(190, 140, 80));
    p.drawRect(QRectF(16, 3, 12, 26));
    p.setBrush(QColor(90, 60, 30));
    p.drawEllipse(QPointF(19, 16), 1.2, 1.2);
    p.setPen(QPen(QColor(0, 110, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft starts at 21, inside the door that spans 16 to 28, and ends at 5 outside it. Both
    // head strokes start at that same end point, so the round caps merge into one tip.
    p.drawLine(QPointF(21, 16), QPointF(5, 16));
    p.drawLine(QPointF(5, 16), QPointF(11, 10));
    p.drawLine(QPointF(5, 16), QPointF(11, 22));
}

// A polyline is neither closed nor filled, so only the thick pen matters here; its round join
// keeps the corner at (13, 25) from becoming a spike.
void DrawOkPicture(QPainter &p)
{
    p.setPen(QPen(QColor(0, 130, 0), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(13, 25), QPointF(27, 7)}));
}

void DrawCancelPicture(QPainter &p)
{
    p.setPen(QPen(QColor(200, 0, 0), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(25, 25));
    p.drawLine(QPointF(25, 7), QPointF(7, 25));
}

void DrawPublicationsPicture(QPainter &p)
{
    // An open book.
    p.setPen(QPen(QColor(60, 40, 20), 1.2));
    p.setBrush(QColor(150, 30, 30));
    p.drawRoundedRect(QRectF(2, 7, 28, 20), 2, 2);
    p.setBrush(Qt::white);
    // The two pages mirror each other about the spine at x = 16, so a control point at 10 on the
    // left answers one at 22 on the right. Change both together or the book becomes lopsided.
    QPainterPath left;
    left.moveTo(16, 9);
    left.quadTo(10, 6, 4, 8);
    left.lineTo(4, 25);
    left.quadTo(10, 23, 16, 26);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(16, 9);
    right.quadTo(22, 6, 28, 8);
    right.lineTo(28, 25);
    right.quadTo(22, 23, 16, 26);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(QColor(120, 120, 120), 0.8));
    // Gives four text lines per page, at 12, 15, 18 and 21; the half unit of slope makes them sink
    // towards the spine.
    for (qreal y = 12; y < 23; y += 3) {
        p.drawLine(QPointF(6, y), QPointF(14, y + 0.5));
        p.drawLine(QPointF(18, y + 0.5), QPointF(26, y));
    }
}

void DrawPenPicture(QPainter &p)
{
    // A fenced pen on grass: three posts, two rails and a gate.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 180, 80));
    p.drawRect(QRectF(1, 22, 30, 8));
    p.setPen(QPen(QColor(90, 55, 25), 1));
    p.setBrush(QColor(170, 115, 60));
    for (qreal x : {3.0, 14.5, 26.0})
        p.drawRect(QRectF(x, 6, 3, 20));
    // The rails follow the posts so that they run across them, and they reach from 1 to 31, beyond
    // the outer posts.
    p.drawRect(QRectF(1, 10, 30, 2.5));
    p.drawRect(QRectF(1, 17, 30, 2.5));
    // The gate's brace between the right-hand posts.
    p.setPen(QPen(QColor(90, 55, 25), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(26, 11));
}

void DrawOwnerPicture(QPainter &p)
{
    // A rancher in a hat, head and shoulders.
    p.setPen(QPen(QColor(40, 50, 80), 1.2));
    p.setBrush(QColor(60, 100, 170));
    // Shoulders, head and hat are painted from the bottom up: the brim, from 8 to 11, covers the
    // top of the head, which begins at 7.5, and the crown then covers the brim's upper edge.
    QPainterPath shoulders;
    shoulders.moveTo(4, 30);
    shoulders.cubicTo(4, 21, 9, 19, 16, 19);
    shoulders.cubicTo(23, 19, 28, 21, 28, 30);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setPen(QPen(QColor(120, 80, 50), 1));
    p.setBrush(QColor(240, 200, 160));
    p.drawEllipse(QPointF(16, 13), 5, 5.5);
    p.setPen(QPen(QColor(70, 45, 20), 1));
    p.setBrush(QColor(150, 100, 50));
    p.drawRoundedRect(QRectF(5, 8, 22, 3), 1.5, 1.5);
    p.drawRoundedRect(QRectF(10, 2, 12, 7), 2, 2);
}

void DrawSystemInfoPicture(QPainter &p)
{
    // A monitor with an "i" on it.
    p.setPen(QPen(QColor(50, 50, 50), 1.2));
    // The case ends at 23, where the stand begins, and the stand ends at 26, where the foot
    // begins. The letter's dot and stem are both centred on x = 16, the middle of the case.
    p.setBrush(QColor(200, 200, 205));
    p.drawRoundedRect(QRectF(3, 4, 26, 19), 2, 2);
    p.setBrush(QColor(40, 90, 170));
    p.drawRect(QRectF(6, 7, 20, 13));
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(13, 23, 6, 3));
    p.drawRect(QRectF(8, 26, 16, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 10), 1.4, 1.4);
    p.drawRect(QRectF(14.8, 12.5, 2.4, 6));
}

// A steer's head facing the viewer, centred in a square of side s.
void DrawSteerHead(QPainter &p, QPointF centre, qreal s, const QColor &hide)
{
    // From here 100 units equal s, and the pen's width scales along. The head reaches 50 units to
    // either side but from -52 at the horn tips to 38 at the muzzle, so it sits high around its
    // centre; callers pass a centre moved down a little to balance this.
    p.save();
    p.translate(centre);
    p.scale(s / 100.0, s / 100.0);
    p.setPen(QPen(QColor(40, 25, 15), 2));
    // Horns.
    p.setBrush(QColor(235, 225, 200));
    // Both horns are subpaths of one path, the second with the x values negated. Their roots, like
    // the ears' inner ends, are hidden by the face painted afterwards.
    QPainterPath horns;
    horns.moveTo(-18, -28);
    horns.cubicTo(-35, -30, -46, -40, -44, -52);
    horns.cubicTo(-38, -42, -28, -38, -14, -36);
    horns.closeSubpath();
    horns.moveTo(18, -28);
    horns.cubicTo(35, -30, 46, -40, 44, -52);
    horns.cubicTo(38, -42, 28, -38, 14, -36);
    horns.closeSubpath();
    p.drawPath(horns);
    // Ears.
    p.setBrush(hide.darker(115));
    p.drawEllipse(QPointF(-34, -18), 16, 8);
    p.drawEllipse(QPointF(34, -18), 16, 8);
    // Face.
    p.setBrush(hide);
    // The last curve returns to the starting point, which closes the outline without closeSubpath;
    // moving one of these two points means moving the other.
    QPainterPath face;
    face.moveTo(-22, -36);
    face.cubicTo(-8, -42, 8, -42, 22, -36);
    face.cubicTo(26, -10, 20, 16, 16, 30);
    face.lineTo(-16, 30);
    face.cubicTo(-20, 16, -26, -10, -22, -36);
    p.drawPath(face);
    // White blaze.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 240, 230));
    QPainterPath blaze;
    blaze.moveTo(0, -38);
    blaze.cubicTo(10, -30, 6, -10, 4, 18);
    blaze.lineTo(-4, 18);
    blaze.cubicTo(-6, -10, -10, -30, 0, -38);
    p.drawPath(blaze);
    // Muzzle, nostrils and eyes.
    p.setPen(QPen(QColor(40, 25, 15), 2));
    p.setBrush(QColor(215, 160, 150));
    // The muzzle covers y 18 to 38 and so hides the straight lower edges of the blaze at 18 and of
    // the face at 30; it has to follow both.
    p.drawRoundedRect(QRectF(-19, 18, 38, 20), 9, 9);
    p.setBrush(QColor(60, 30, 25));
    p.drawEllipse(QPointF(-8, 28), 3.5, 2.5);
    p.drawEllipse(QPointF(8, 28), 3.5, 2.5);
    p.setBrush(QColor(20, 15, 10));
    p.drawEllipse(QPointF(-14, -12), 3.5, 3);
    p.drawEllipse(QPointF(14, -12), 3.5, 3);
    p.restore();
}

// A steer seen from the side, standing on the ground line at foot, facing right when facing > 0.
void DrawSteer(QPainter &p, QPointF foot, qreal length, int facing, const QColor &hide)
{
    // The foot becomes the origin and 100 units become the length, so y = 0 is the ground and the
    // animal stands in negative y. facing multiplies the horizontal scale, so it must be 1 or -1:
    // -1 mirrors the steer about its foot, 0 would flatten it and 2 would stretch it.
    p.save();
    p.translate(foot);
    p.scale(facing * length / 100.0, length / 100.0);
    p.setPen(QPen(hide.darker(170), 1.5));
    p.setBrush(hide);
    // Legs.
    for (qreal x : {-38.0, -28.0, 26.0, 34.0})
        p.drawRect(QRectF(x, -26, 6, 26));
    // Body.
    QPainterPath body;
    // The body overlaps the tops of the legs, which start at -26, so they seem to come out from
    // under it. Its last curve ends where the first began.
    body.moveTo(-44, -50);
    body.cubicTo(-30, -62, 20, -62, 38, -56);
    body.cubicTo(46, -50, 46, -30, 40, -24);
    body.cubicTo(20, -18, -20, -18, -40, -22);
    body.cubicTo(-50, -28, -50, -44, -44, -50);
    p.drawPath(body);
    // Tail.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(-46, -48), QPointF(-50, -20));
    // Head and neck.
    p.setBrush(hide);
    QPainterPath head;
    // The neck's rear edge lies at x 36 to 38, against the front of the body, so no gap opens
    // between them when the steer is scaled.
    head.moveTo(36, -56);
    head.cubicTo(48, -66, 58, -62, 64, -52);
    head.lineTo(66, -40);
    head.cubicTo(60, -36, 54, -40, 50, -44);
    head.cubicTo(46, -40, 42, -36, 38, -36);
    head.closeSubpath();
    p.drawPath(head);
    p.setBrush(QColor(235, 225, 200));
    p.drawEllipse(QPointF(52, -62), 5, 2.5);
    p.restore();
}

// Turns chart values, maturity 0 to 5 and marbling 0 to 9, into a point of the plot. Marbling is
// subtracted from the bottom because y grows downwards. With the chart's 430 x 405 plot at (140,
// 90), maturity 2 and marbling 5 give x = 140 + 172 = 312 and y = 495 - 225 = 270.
QPointF ChartPoint(const QRectF &plot, qreal maturity, qreal marbling)
{
    return {plot.left() + plot.width() * maturity / 5.0, plot.bottom() - plot.height() * marbling / 9.0};
}

} // namespace

// The palette is read at the time of the call, so a pixmap made earlier keeps its colours when the
// palette changes later.
QPixmap GreyedPixmap(const QPixmap &pixmap)
{
    // Dark parts take the colour of disabled text, light parts stay light; transparency is kept.
    const QColor disabled = QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    // This format holds 32 bits a pixel with colours not multiplied by alpha. The loop depends on
    // both: it reads a scan line as QRgb values and changes the colours while leaving alpha alone.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Maps grey 0 to the disabled colour's channel and 255 to 255, linearly between, so
            // the result cannot leave the byte range. With a channel of 120, grey 128 gives 120 +
            // 128 * 135 / 255 = 187. Multiplying before dividing matters, since the integer
            // quotient would otherwise be 0 for grey below 255.
            auto channel = [grey](int dark) { return dark + grey * (255 - dark) / 255; };
            line[x] = qRgba(channel(disabled.red()), channel(disabled.green()), channel(disabled.blue()), qAlpha(line[x]));
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    // The copy has to report the same ratio as its source, or a 64 pixel picture made for ratio 2
    // would be shown 64 units wide instead of 32.
    out.setDevicePixelRatio(pixmap.devicePixelRatio());
    return out;
}

// Rebuilds an icon with explicit Normal and Disabled pictures, so that the disabled look comes
// from GreyedPixmap and not from the style. A null icon is returned as it is.
QIcon WithGreyedDisabledState(const QIcon &icon)
{
    if (icon.isNull())
        return icon;
    // The fixed sizes are asked for even when the icon lists none, as scalable icons may do. Sizes
    // the icon reports are added if they are new and at most 64 wide: 40 x 40 joins the list, 32 x
    // 32 is already there and 128 x 128 is left out.
    QList<QSize> sizes = {QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    for (const QSize &size : icon.availableSizes())
        if (size.width() <= 64 && !sizes.contains(size))
            sizes.append(size);
    QIcon out;
    for (const QSize &size : std::as_const(sizes)) {
        const QPixmap normal = icon.pixmap(size);
        // A size the icon cannot supply is skipped for both modes, so the Normal and Disabled
        // pictures stay in pairs.
        if (normal.isNull())
            continue;
        out.addPixmap(normal, QIcon::Normal);
        out.addPixmap(GreyedPixmap(normal), QIcon::Disabled);
    }
    return out;
}

// Paints one button picture at 32 x 32 and returns it with its disabled look. The switch has no
// default, so a new ButtonPicture value needs a case here; without one the icon is fully
// transparent.
QIcon ButtonIcon(ButtonPicture picture)
{
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case ButtonPicture::Clean: DrawCleanPicture(p); break;
    case ButtonPicture::Copy: DrawCopyPicture(p); break;
    case ButtonPicture::Save: DrawSavePicture(p); break;
    case ButtonPicture::Print: DrawPrintPicture(p); break;
    case ButtonPicture::Return: DrawReturnPicture(p); break;
    case ButtonPicture::Ok: DrawOkPicture(p); break;
    case ButtonPicture::Cancel: DrawCancelPicture(p); break;
    case ButtonPicture::Publications: DrawPublicationsPicture(p); break;
    case ButtonPicture::SystemInfo: DrawSystemInfoPicture(p); break;
    case ButtonPicture::Pen: DrawPenPicture(p); break;
    case ButtonPicture::Owner: DrawOwnerPicture(p); break;
    }
    // Painting has to end before the icon takes the pixmap and its pixels are read for greying,
    // because the painter still holds the pixmap until then.
    p.end();
    return WithGreyedDisabledState(QIcon(pixmap));
}

QPixmap ProgramPicture(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for the border: its pen is 2 wide and centred on the edge, so it
    // fills 0 to 2 and is not cut off at the pixmap's rim.
    const QRectF r(1, 1, size.width() - 2, size.height() - 2);
    // For a square picture the corners lie about 0.707 of the width from the centre, so a radius
    // of 0.7 brings the darkest blue just to the corners.
    QRadialGradient sky(r.center(), r.width() * 0.7);
    sky.setColorAt(0, QColor(170, 205, 240));
    sky.setColorAt(1, QColor(40, 90, 160));
    p.setPen(QPen(QColor(20, 50, 100), 2));
    p.setBrush(sky);
    p.drawRoundedRect(r, 10, 10);
    // The head is sized by the shorter side so that it fits pictures of other proportions, and is
    // lowered by 6 % of its size because its drawing sits high. At 100 x 100 the side is 88.2 and
    // the shift about 5.3, which leaves roughly 9 above the horns and 11 below the muzzle.
    const qreal side = qMin(r.width(), r.height()) * 0.9;
    DrawSteerHead(p, QPointF(r.center().x(), r.center().y() + side * 0.06), side, QColor(140, 70, 35));
    return pixmap;
}

// Only image 2 gets the brown head with the arrow; any other value, including ones outside an
// expected range, gives the plain dark head.
QPixmap StatusPicture(QSize size, int image)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(size.width(), size.height());
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    if (image != 2) {
        DrawSteerHead(p, centre + QPointF(0, 2), side, QColor(30, 30, 30));
        return pixmap;
    }
    // A smaller head inside a turning arrow.
    DrawSteerHead(p, centre + QPointF(0, 1), side * 0.62, QColor(150, 70, 10));
    const QRectF ring(centre.x() - side * 0.44, centre.y() - side * 0.44, side * 0.88, side * 0.88);
    // The ring's line scales with the picture but never gets thinner than 1.5: side 32 gives 2.24,
    // while side 16 would give 1.12 and is raised.
    p.setPen(QPen(QColor(150, 70, 10), qMax<qreal>(1.5, side * 0.07), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // starts at 100 degrees and spans 290, ending at 390, which is 30, and leaves a gap of 70
    // degrees at the upper right.
    p.drawArc(ring, 100 * 16, 290 * 16);
    // The point on the ring at 30 degrees, where the arc ends, so the arrowhead sits on that end.
    // The sine is subtracted because y grows downwards. At side 32 around (16, 16) it is about
    // (28.2, 9.0). A change of the arc's angles has to be repeated here.
    const QPointF tip(centre.x() + side * 0.44 * std::cos(qDegreesToRadians(30.0)),
                      centre.y() - side * 0.44 * std::sin(qDegreesToRadians(30.0)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 70, 10));
    p.drawPolygon(QPolygonF{tip + QPointF(-side * 0.14, -side * 0.02), tip + QPointF(side * 0.06, -side * 0.12),
                            tip + QPointF(side * 0.04, side * 0.1)});
    return pixmap;
}

// Paints the scene from back to front, with positions and sizes as fractions of the area, so it
// fits any size; only pen widths and corner radii are fixed.
void DrawSplashPicture(QPainter &p, const QRectF &area)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = area.width();
    const qreal h = area.height();
    // The sky's fill ends and the pasture's begins on this line; the hills and the fence are also
    // measured from it.
    const qreal horizon = area.top() + h * 0.40;
    QLinearGradient sky(area.topLeft(), QPointF(area.left(), horizon));
    sky.setColorAt(0, QColor(95, 150, 215));
    sky.setColorAt(1, QColor(225, 238, 248));
    p.fillRect(QRectF(area.left(), area.top(), w, horizon - area.top()), sky);
    // Clouds.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    // A cloud is three overlapping ellipses around one point, the right one raised and the left
    // one lowered slightly. The offsets are fractions too, so the puffs stay together when the
    // area is resized.
    for (const QPointF &c : {QPointF(0.18, 0.14), QPointF(0.72, 0.1), QPointF(0.86, 0.24)}) {
        const QPointF at(area.left() + w * c.x(), area.top() + h * c.y());
        p.drawEllipse(at, w * 0.07, h * 0.03);
        p.drawEllipse(at + QPointF(w * 0.05, -h * 0.015), w * 0.05, h * 0.035);
        p.drawEllipse(at + QPointF(-w * 0.05, h * 0.005), w * 0.045, h * 0.025);
    }
    // Distant hills and the pasture.
    QPainterPath hills;
    hills.moveTo(area.left(), horizon);
    hills.cubicTo(area.left() + w * 0.25, horizon - h * 0.09, area.left() + w * 0.45, horizon - h * 0.02,
                  area.left() + w * 0.6, horizon - h * 0.06);
    hills.cubicTo(area.left() + w * 0.75, horizon - h * 0.1, area.left() + w * 0.9, horizon - h * 0.03,
                  area.right(), horizon - h * 0.05);
    // The hills reach one unit below the horizon, and the grass painted next covers that strip.
    // Ending exactly on the horizon could let a thin seam of sky show through.
    hills.lineTo(area.right(), horizon + 1);
    hills.lineTo(area.left(), horizon + 1);
    hills.closeSubpath();
    p.setBrush(QColor(120, 150, 95));
    p.drawPath(hills);
    QLinearGradient grass(QPointF(area.left(), horizon), area.bottomLeft());
    grass.setColorAt(0, QColor(140, 180, 80));
    grass.setColorAt(1, QColor(70, 125, 45));
    p.fillRect(QRectF(area.left(), horizon, w, area.bottom() - horizon), grass);
    // A feed bunk and fence across the middle distance.
    const qreal fenceTop = horizon + h * 0.05;
    p.setPen(QPen(QColor(110, 80, 50), 2));
    // Posts stand every 8 % of the width from 2 % to 98 %, thirteen in total. With an area of no
    // width the start equals the right edge, so the loop ends at once although its step is 0.
    for (qreal x = area.left() + w * 0.02; x < area.right(); x += w * 0.08)
        p.drawLine(QPointF(x, fenceTop), QPointF(x, fenceTop + h * 0.07));
    p.drawLine(QPointF(area.left(), fenceTop + h * 0.01), QPointF(area.right(), fenceTop + h * 0.01));
    p.drawLine(QPointF(area.left(), fenceTop + h * 0.04), QPointF(area.right(), fenceTop + h * 0.04));
    // Cattle in the pen.
    const QColor hides[] = {QColor(30, 30, 30), QColor(140, 70, 35), QColor(160, 90, 40), QColor(45, 40, 38),
                            QColor(120, 60, 30)};
    // x and y place the feet as fractions of the area and size is the length as a fraction of its
    // width. Animals lower in the picture are larger, which makes them look nearer. In an 800 x
    // 600 area the first stands at (96, 342) with length 96.
    const struct { qreal x, y, size; int facing; } herd[] = {
        {0.12, 0.57, 0.12, 1}, {0.33, 0.61, 0.14, -1}, {0.55, 0.56, 0.11, 1},
        {0.74, 0.63, 0.15, -1}, {0.9, 0.555, 0.10, 1}};
    int i = 0;
    // The remainder keeps the hide index within the five colours if more animals are added to the
    // herd.
    for (const auto &a : herd)
        DrawSteer(p, QPointF(area.left() + w * a.x, area.top() + h * a.y), w * a.size, a.facing, hides[i++ % 5]);
    // A band behind the texts.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(QRectF(area.left() + w * 0.08, area.top() + h * 0.05, w * 0.84, h * 0.24), 12, 12);
    // And a lighter field at the foot of the picture for the disclaimer.
    p.setBrush(QColor(255, 255, 255, 150));
    // The field begins at 0.655 of the height, just below the lowest feet at 0.63, so it does not
    // veil the cattle.
    p.drawRoundedRect(QRectF(area.left() + w * 0.015, area.top() + h * 0.655, w * 0.97, h * 0.33), 8, 8);
    p.restore();
}

void DrawUsdaGradingChart(QPainter &p, const QRectF &area)
{
    // Drawn on a fixed 600 x 827 canvas and scaled to the area.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scaling so that the area's offset is not scaled itself. The two
    // directions have their own factors, so an area of other proportions stretches the chart and
    // its texts.
    p.translate(area.topLeft());
    p.scale(area.width() / 600.0, area.height() / 827.0);
    p.fillRect(QRectF(0, 0, 600, 827), Qt::white);

    // The fonts are sized in pixels, meaning canvas units here, so texts keep their proportion to
    // the boxes around them whatever the resolution of a screen or printer.
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(20);
    title.setBold(true);
    QFont normal(QStringLiteral("Arial"));
    normal.setPixelSize(11);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(10);
    QFont grade(QStringLiteral("Arial"));
    grade.setPixelSize(15);
    grade.setBold(true);

    p.setPen(Qt::black);
    p.setFont(title);
    p.drawText(QRectF(0, 8, 600, 28), Qt::AlignCenter, QStringLiteral("USDA Quality Grades"));
    p.setFont(normal);
    p.drawText(QRectF(0, 34, 600, 18), Qt::AlignCenter,
               QStringLiteral("Relationship between marbling, maturity and carcass quality grade"));

    // Makes a maturity column 86 units wide and a marbling band 45 high. The space to the left
    // holds the band names, and the axis texts below end at 549, above the yield section at 570.
    const QRectF plot(140, 90, 430, 405);
    // Listed from the bottom band up, since index 0 labels marbling 0 to 1. The label loops run
    // over fixed counts, so this list needs nine entries and the next two need five each.
    const QStringList marbling = {
        QStringLiteral("Practically devoid"), QStringLiteral("Traces"), QStringLiteral("Slight"),
        QStringLiteral("Small"), QStringLiteral("Modest"), QStringLiteral("Moderate"),
        QStringLiteral("Slightly abundant"), QStringLiteral("Moderately abundant"), QStringLiteral("Abundant")};
    const QStringList maturity = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D"), QStringLiteral("E")};
    const QStringList ages = {QStringLiteral("9 to 30 mo"), QStringLiteral("30 to 42 mo"),
                              QStringLiteral("42 to 72 mo"), QStringLiteral("72 to 96 mo"),
                              QStringLiteral("over 96 mo")};

    auto pt = [&](qreal m, qreal b) { return ChartPoint(plot, m, b); };
    // Fills a polygon given by (maturity, marbling) corners, without an outline; the limits are
    // drawn later so that they lie on top of the fills.
    auto region = [&](const QList<QPointF> &corners, const QColor &fill) {
        QPolygonF polygon;
        for (const QPointF &c : corners)
            polygon << pt(c.x(), c.y());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPolygon(polygon);
    };
    // Lower limits of the grades (maturity 0 to 5 across A to E, marbling 0 to 9 from devoid up).
    region({{0, 6}, {1, 6}, {2, 7}, {2, 9}, {0, 9}}, QColor(150, 40, 60));                  // Prime
    region({{0, 3}, {1, 3}, {2, 5}, {2, 7}, {1, 6}, {0, 6}}, QColor(200, 80, 70));          // Choice
    region({{0, 2}, {1, 2}, {1, 3}, {0, 3}}, QColor(235, 150, 90));                         // Select
    region({{0, 0}, {2, 0}, {2, 5}, {1, 3}, {1, 2}, {0, 2}}, QColor(245, 210, 130));        // Standard
    region({{2, 3}, {3, 5}, {4, 5}, {5, 6}, {5, 9}, {2, 9}}, QColor(120, 150, 200));        // Commercial
    region({{2, 0}, {3, 0}, {4, 1}, {5, 2}, {5, 6}, {4, 5}, {3, 5}, {2, 3}}, QColor(170, 200, 225)); // Utility
    region({{3, 0}, {5, 0}, {5, 2}, {4, 1}}, QColor(215, 225, 235));                        // Cutter

    // Grid: marbling bands and maturity columns.
    p.setPen(QPen(QColor(0, 0, 0, 70), 0.7, Qt::DotLine));
    for (int b = 1; b < 9; ++b)
        p.drawLine(pt(0, b), pt(5, b));
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    for (int m = 1; m < 5; ++m)
        p.drawLine(pt(m, 0), pt(m, 9));
    // The brush still holds the last region's colour; without this the frame's drawRect would fill
    // the whole plot and hide the regions.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawRect(plot);
    // Grade limits.
    p.setPen(QPen(Qt::black, 2));
    p.drawPolyline(QPolygonF({pt(0, 6), pt(1, 6), pt(2, 7)}));
    p.drawPolyline(QPolygonF({pt(0, 3), pt(1, 3), pt(2, 5)}));
    p.drawPolyline(QPolygonF({pt(0, 2), pt(1, 2), pt(1, 3)}));
    p.drawPolyline(QPolygonF({pt(2, 3), pt(3, 5), pt(4, 5), pt(5, 6)}));
    p.drawPolyline(QPolygonF({pt(3, 0), pt(4, 1), pt(5, 2)}));
    p.drawLine(pt(2, 0), pt(2, 9));

    // Labels of the axes.
    p.setPen(Qt::black);
    p.setFont(small);
    for (int b = 0; b < 9; ++b) {
        // The half step centres the name in its band: band 0 is labelled around y = 495 - 22.5 =
        // 472.5. The text box ends 6 units left of the plot.
        const QPointF mid = pt(0, b + 0.5);
        p.drawText(QRectF(10, mid.y() - 9, plot.left() - 16, 18), Qt::AlignRight | Qt::AlignVCenter, marbling[b]);
    }
    p.setFont(normal);
    for (int m = 0; m < 5; ++m) {
        const QPointF bottom = pt(m + 0.5, 0);
        // The box is as wide as a column, 43 to either side of its middle, so column A's texts are
        // centred between 140 and 226. The font goes small for the age and back to normal for the
        // next letter and for the axis title after the loop.
        p.drawText(QRectF(bottom.x() - 43, plot.bottom() + 4, 86, 16), Qt::AlignCenter, maturity[m]);
        p.setFont(small);
        p.drawText(QRectF(bottom.x() - 43, plot.bottom() + 20, 86, 14), Qt::AlignCenter, ages[m]);
        p.setFont(normal);
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + 38, plot.width(), 16), Qt::AlignCenter,
               QStringLiteral("Maturity (approximate age of the animal)"));
    p.save();
    // The origin moves to the middle of the left margin before the turn, so the text box can be
    // centred on 0 and the title reads upwards beside the plot.
    p.translate(14, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-80, -12, 160, 16), Qt::AlignCenter, QStringLiteral("Degree of marbling"));
    p.restore();

    // Grade names.
    p.setFont(grade);
    // The pen alternates with the fills: white on the dark regions, black on the light ones.
    p.setPen(Qt::white);
    // The boxes are given by top left and bottom right corner, so the first point needs the higher
    // marbling; swapped, the height would be negative. This one spans x 140 to 312 and y 108 to
    // 171.
    p.drawText(QRectF(pt(0, 8.6), pt(2, 7.2)), Qt::AlignCenter, QStringLiteral("PRIME"));
    p.drawText(QRectF(pt(0, 5.6), pt(1.6, 4.0)), Qt::AlignCenter, QStringLiteral("CHOICE"));
    p.setPen(Qt::black);
    p.drawText(QRectF(pt(0, 3), pt(1, 2)), Qt::AlignCenter, QStringLiteral("SELECT"));
    p.drawText(QRectF(pt(0, 1.8), pt(2, 0.2)), Qt::AlignCenter, QStringLiteral("STANDARD"));
    p.setPen(Qt::white);
    p.drawText(QRectF(pt(2, 8.6), pt(5, 6.4)), Qt::AlignCenter, QStringLiteral("COMMERCIAL"));
    p.setPen(Qt::black);
    p.drawText(QRectF(pt(2.2, 3.6), pt(5, 2.2)), Qt::AlignCenter, QStringLiteral("UTILITY"));
    p.drawText(QRectF(pt(3.8, 1.2), pt(5, 0.1)), Qt::AlignCenter, QStringLiteral("CUTTER"));

    // Yield grade.
    const qreal top = 570;
    p.setPen(Qt::black);
    p.setFont(title);
    p.drawText(QRectF(0, top, 600, 26), Qt::AlignCenter, QStringLiteral("USDA Yield Grades"));
    p.setFont(normal);
    p.drawText(QRectF(30, top + 32, 540, 36), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Yield grade = 2.50 + 2.50 x fat thickness over the ribeye (in) + 0.20 x kidney, pelvic "
                              "and heart fat (%) + 0.0038 x hot carcass weight (lb) - 0.32 x ribeye area (sq in)"));
    const QStringList heads = {QStringLiteral("Yield grade"),
                               QStringLiteral("Boneless, closely trimmed retail cuts from the round, loin, rib and chuck")};
    const QStringList grades = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5")};
    const QStringList yields = {QStringLiteral("52.3 % or more"), QStringLiteral("50.0 to 52.3 %"),
                                QStringLiteral("47.7 to 50.0 %"), QStringLiteral("45.4 to 47.7 %"),
                                QStringLiteral("less than 45.4 %")};
    const QRectF table(90, top + 80, 420, 150);
    // One heading row and five grades share the table's 150 units, 25 each; the loop below relies
    // on the same six.
    const qreal rowHeight = table.height() / 6.0;
    p.setPen(QPen(Qt::black, 1));
    for (int r = 0; r < 6; ++r) {
        const QRectF left(table.left(), table.top() + r * rowHeight, 110, rowHeight);
        const QRectF right(table.left() + 110, table.top() + r * rowHeight, table.width() - 110, rowHeight);
        // The heading is pale blue, and the grades darken from (241, 239, 215) in row 1 to (185,
        // 215, 135) in row 5. More rows would need smaller steps at some point, as a channel must
        // not fall below 0.
        const QColor shade = r == 0 ? QColor(220, 225, 235) : QColor(255 - r * 14, 245 - r * 6, 235 - r * 20);
        p.setBrush(shade);
        p.drawRect(left);
        p.drawRect(right);
        p.setFont(r == 0 ? small : normal);
        // Row 0 takes the heading, so row r shows entry r - 1 of the grades and yields; the
        // condition also keeps the index from becoming -1.
        p.drawText(left, Qt::AlignCenter, r == 0 ? heads[0] : grades[r - 1]);
        p.drawText(right.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, r == 0 ? heads[1] : yields[r - 1]);
    }
    p.restore();
}

} // namespace tarv
