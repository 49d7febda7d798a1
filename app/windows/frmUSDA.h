#pragma once
// frmUSDA: the USDA grading chart ("USDA Grading System"), stretched to the window's size.
//
// The "USDA Grade" menu item: ShowUSDA() shows the one shared instance without waiting.

#include <QRect>
#include <QWidget>

namespace tarv {

// The chart's place for an outer window size in twips.
QRect UsdaChartPlace(int outerWidth, int outerHeight);

class frmUSDA : public QWidget {
    Q_OBJECT
public:
    explicit frmUSDA(QWidget *parent = nullptr);

    QWidget *Image1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

frmUSDA *ShowUSDA();

} // namespace tarv
