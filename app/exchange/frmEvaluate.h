#pragma once
// "Model Evaluation": hands the predicted and observed values of one variable of the database to an
// outside evaluation program. One window for the whole program, modeless; while it is open the main
// window stays minimised.

#include "EvaluationWindow.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tarv {

class frmEvaluate : public QWidget {
    Q_OBJECT
public:
    // The "Evaluation" button: loads the window when it is not loaded (centred, every control as at the
    // start), hands it the database and the factors, minimises the main window and brings the window to
    // the front.
    static frmEvaluate *Open(const EvaluationOpening &opening, QWidget *mainWindow);
    // The loaded window, or nullptr.
    static frmEvaluate *Loaded();

    EvaluateState state;
    EvaluateController controller{state};
    // Shows the state in the widgets.
    void Refresh();

    QLabel *Label1, *Label2, *Label3;
    std::array<QRadioButton *, 5> Option1{};
    QGroupBox *Frame1;
    std::array<QRadioButton *, 2> Option2{};
    std::array<QCheckBox *, EvaluateCheck::Count> Check1{};
    QPushButton *Command1, *Command2;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit frmEvaluate(QWidget *mainWindow);
    void Centre();

    QPointer<QWidget> mainWindow_;
    bool refreshing_ = false;
};

} // namespace tarv
