#pragma once
// "Interpolation": known (X, Y) points in one grid, X values to estimate in another, five methods.

#include "InterpolationTool.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QTableWidget;
class QGroupBox;
class QRadioButton;
class QPushButton;

namespace tarv {

class frmInterpolation : public QWidget {
    Q_OBJECT
public:
    explicit frmInterpolation(QWidget *parent = nullptr);

    InterpolationState &state() { return state_; }
    InterpolationController &controller() { return controller_; }
    // Shows the state in the widgets.
    void Refresh();

    QLabel *Label1, *Label2, *Label3, *Label4;
    QTableWidget *FG1, *FG2;
    QLineEdit *Text1, *Text2;
    QPushButton *Command9, *Command3, *Command1, *Command2;
    QGroupBox *Frame2;
    std::array<QRadioButton *, 5> Option1{};
    QLineEdit *TxtEdit1, *TxtEdit2;

private:
    QTableWidget *grid(int index) const { return index == 0 ? FG1 : FG2; }
    void RefreshGrid(int index);

    InterpolationState state_;
    InterpolationController controller_{state_};
    std::array<class FloatingCellEditor *, 2> floating_{};
    bool syncing_ = false;
};

// The Tools menu's "Interpolation and &Regression": shows the program-wide window without waiting,
// creating it when it is not open. With the main window as parent it closes with the program.
void ShowInterpolationTool(QWidget *parent = nullptr);

} // namespace tarv
