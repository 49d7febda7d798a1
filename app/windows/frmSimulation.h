#pragma once
// frmSimulation: "Simulation selection", the type of simulation in four option buttons (two of them
// disabled), "&Ok" and "&Cancel"; centred when loaded. Nothing in the program shows it, and the
// choice made in it is used nowhere.

#include "SmallWindows.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tarv {

class frmSimulation : public QDialog {
    Q_OBJECT
public:
    explicit frmSimulation(QWidget *parent = nullptr);

    SimulationState &state() { return state_; }
    SimulationController &controller() { return controller_; }

    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, SimulationTypeCount> Option1{};
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Refresh();

    SimulationState state_;
    SimulationController controller_{state_};
};

} // namespace tarv
