#pragma once
// "ME and NE Conversion": NE to ME and ME to NEm and NEg, in Mcal/kg or Mcal/lb.

#include "MEandNEConversion.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarv {

class frmMEandNE : public QDialog {
    Q_OBJECT
public:
    explicit frmMEandNE(QWidget *parent = nullptr);

    MEandNEState &state() { return state_; }
    MEandNEController &controller() { return controller_; }
    // Shows the state in the widgets.
    void Refresh();

    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    QLineEdit *Text1, *Text2;
    std::array<QRadioButton *, 4> Option1{};   // 0 Mcal/kg, 1 Mcal/lb, 2 Growth, 3 Maintenance
    QCheckBox *Check1;
    QPushButton *Command2;

private:
    MEandNEState state_;
    MEandNEController controller_{state_};
    bool syncing_ = false;
};

// The Tools menu's "&ME and NE conversion": a new window, topmost and centred, shown modal; returns
// when it is closed.
void ShowMEandNEConversion(QWidget *parent = nullptr);

} // namespace tarv
