/*
 * Shows one shared chart window and fits its picture to it. ShowUSDA makes the window when none
 * exists and places it only while it is hidden. A resize turns the inner size into outer twips and
 * derives the picture's rectangle from that.
 */
#include "frmUSDA.h"

#include "Twips.h"
#include "WindowPictures.h"
#include "WindowSupport.h"

#include <QPainter>
#include <QPointer>

namespace tarv {
namespace {

// The chart picture, drawn to whatever size the control has.
class ChartImage final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        DrawUsdaGradingChart(painter, QRectF(rect()));
    }
};

// Closing deletes the window and this guarded pointer then turns null, so the next ShowUSDA makes
// a new one.
QPointer<frmUSDA> usda;

} // namespace

QRect UsdaChartPlace(int outerWidth, int outerHeight)
{
    // An outer size of 9150 by 12555 gives a picture of 8880 by 12005 twips.
    return {100, 100, outerWidth - 270, outerHeight - 550};
}

frmUSDA::frmUSDA(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("USDA Grading System"));
    Image1 = new ChartImage(this);
    Image1->setGeometry(TwipsRect(100, 100, 9000, 12400));
    resize(InnerSizeOfOuterTwips(9150, 12555));
}

void frmUSDA::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize outer = OuterTwipsOfInner(size());
    const QRect place = UsdaChartPlace(outer.width(), outer.height());
    if (place.width() > 0 && place.height() > 0)
        Image1->setGeometry(TwipsRect(place.left(), place.top(), place.width(), place.height()));
}

frmUSDA *ShowUSDA()
{
    if (!usda)
        usda = new frmUSDA();
    if (!usda->isVisible())
        PlaceOnScreen(usda);
    usda->show();
    usda->raise();
    return usda;
}

} // namespace tarv
