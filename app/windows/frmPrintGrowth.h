#pragma once
// frmPrintGrowth: the modal choice of what to print of the daily result grid: a check list of the
// grid's column headings and a range of days on feed. One shared instance stays loaded, hidden,
// between prints, so the starting day typed once is offered again.
//
// Opener (the result grid's print): frmPrintGrowth::Instance(), Prepare(headings, lastDay),
// ExecModal(), then Selection().

#include "group_projection/GridPrintSelection.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarv {

struct PrintGrowthItem {
    QString text;
    bool checked = false;
};

struct PrintGrowthState {
    QList<PrintGrowthItem> items;               // List1
    std::array<QString, 2> inputCell = {QStringLiteral("0"), QString()};   // first and last day
};

class PrintGrowthController {
public:
    explicit PrintGrowthController(PrintGrowthState &state) : state_(state) {}

    // The default set of items, by index.
    static const QList<int> &DefaultSet();

    void SelectAll();
    void SelectNone();
    void Default();
    void Cancel();

    // The opener's filling: the last day (with a leading blank) and the non-empty headings,
    // with the default set ticked. The starting day keeps what it had.
    void Prepare(const QStringList &headings, long lastDay);
    // The opener's reading of the days and ticks.
    PrintGrowthSelection Selection() const;

private:
    PrintGrowthState &state_;
};

class frmPrintGrowth : public QDialog {
    Q_OBJECT
public:
    // The one shared instance, created hidden on first use and kept.
    static frmPrintGrowth &Instance();
    static void Unload();

    PrintGrowthState &state() { return state_; }
    PrintGrowthController &controller() { return controller_; }

    void Prepare(const QStringList &headings, long lastDay);
    // Shows the window modal until "&Ok" or "&Cancel" hides it.
    void ExecModal();
    PrintGrowthSelection Selection() const { return controller_.Selection(); }
    // "&Cancel", the close box and Escape: nothing is printed.
    void reject() override;

    QListWidget *List1 = nullptr;
    QPushButton *Command4 = nullptr;   // &Default
    QPushButton *Command1 = nullptr;   // Select &All
    QPushButton *Command2 = nullptr;   // Select &None
    QPushButton *Command5 = nullptr;   // &Cancel
    QPushButton *Command3 = nullptr;   // &Ok
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    std::array<QLineEdit *, 2> InputCell = {nullptr, nullptr};

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    frmPrintGrowth();
    void refresh();
    void readControls();

    PrintGrowthState state_;
    PrintGrowthController controller_;
    bool refreshing_ = false;
};

} // namespace tarv
