#pragma once
// The scenario window "Growing/Finishing Cattle": one per open scenario, a child of the main window.
// Its widgets show a GrowState and forward the user's actions to a GrowController.

#include "GrowController.h"
#include "GrowState.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QShortcut;
class QTabWidget;
class QTableWidget;

namespace tarv {

class GrowthModel;
class ResultGridView;
class frmInfo;

class frmGrow : public QWidget {
    Q_OBJECT
public:
    explicit frmGrow(QWidget *parent = nullptr);
    ~frmGrow() override;

    GrowState state;
    GrowController controller{state};

    // The window's load (new scenario or the pending scenario file); shows the state afterwards.
    void Form_Load();
    // The closing question; false keeps the window open.
    bool QueryUnload(GrowController::UnloadMode mode);
    // The main window has had the closing confirmed already: close without asking again.
    void SetCloseConfirmed() { closeConfirmed_ = true; }

    // Shows the state in the widgets.
    void Refresh();
    // Reads the current tabs of the tab controls back into the state.
    void SetCaption(const QString &caption);

    // The buttons along the bottom edge.
    void Load_Click();
    void Save_Click();
    void SaveAs_Click();
    // "Pr&int": prints the shown tab. While batchPrinting is set the printer document stays open for the
    // next tab of the Report menu, which ends it.
    void Print_Click(bool batchPrinting = false);
    void Return_Click();
    void Calculate_Click();
    // Any button by name; HasAction tells whether its action exists (buttons without one are disabled).
    void ButtonClicked(const QString &name);
    bool HasAction(const QString &name) const;

    // The actions other subsystems give the buttons; a button whose action is not set does nothing.
    struct Actions {
        // The buttons and picture buttons by name ("Command11", "EnvOpen", "Copy(0)").
        std::map<QString, std::function<void(frmGrow &)>> buttons;
    };
    static Actions &actions();

    // The growth model of "Calculate"; nullptr: the process's Quendal of the growth library.
    GrowthModel *growthModel = nullptr;
    // The result grid's table, shown from ResultGrid.
    ResultGridView *ResultView() const { return resultView_; }
    // The window's calculation log ("Calculation"): created on first use, kept while the window lives.
    frmInfo &CalculationLog();

    // Tab controls, by name, for the main window's Report menu.
    QTabWidget *SSTab1 = nullptr, *SSTab2 = nullptr, *SSTab3 = nullptr, *SSTab4 = nullptr;
    // Every control by name ("InputCell(5)", "Check13", "FG1", "Return").
    QWidget *Widget(const QString &name) const { return widgets_.value(name); }

signals:
    // A scenario file was loaded or saved: the main window's recent-file list takes it.
    void fileUsed(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Forwards a control's loss of the focus to the controller.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GrowLayout;
    void ShowGrid(QTableWidget *table, const GridState &grid);
    void GridEdited(const QString &name, int row, int col, const QString &text);

    // Stores what open cell editors hold before saving, printing or running.
    void CommitEditors();

    QMap<QString, QWidget *> widgets_;
    QList<class FloatingCellEditor *> floatingEditors_;
    QMap<QString, QTableWidget *> grids_;
    ResultGridView *resultView_ = nullptr;
    QPointer<frmInfo> calculationLog_;
    bool closeConfirmed_ = false;
    bool refreshing_ = false;
    bool destroying_ = false;
    QList<QShortcut *> calculateShortcuts_;
};

} // namespace tarv
