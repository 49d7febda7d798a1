#pragma once
// frmDatabase: the table editor window, a child of the main window, one per use. It shows the records of
// its TableEditor in a grid with the buttons "&Add", "&Update", "&Delete", "&Refresh" and "&Close" and the
// data control's record position, and forwards the user's actions to the editor.

#include "TableEditor.h"

#include <QWidget>

#include <memory>

class QLabel;
class QMdiSubWindow;
class QPushButton;
class QTableView;
class QToolButton;

namespace tarv {

class frmDatabase : public QWidget {
    Q_OBJECT
public:
    explicit frmDatabase(std::unique_ptr<TableEditor> editor, QWidget *parent = nullptr);
    ~frmDatabase() override;

    // Shows an opened editor without waiting: as a child window of the main window that holds opener
    // (a top-level window when there is none).
    static frmDatabase *Show(std::unique_ptr<TableEditor> editor, QWidget *opener);

    TableEditor &Editor() { return *editor_; }

    // Controls, for the window's wiring and tests.
    QLabel *GridCaption = nullptr;       // the heading line of grdDataGrid
    QTableView *grdDataGrid = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *datPrimaryRS = nullptr;      // the data control's caption
    QToolButton *MoveFirst = nullptr, *MovePrevious = nullptr, *MoveNext = nullptr, *MoveLast = nullptr;

    QSize sizeHint() const override;

    // The window became the active one.
    void Activated();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ShowCurrentRow();
    void ApplyLayout();
    QMdiSubWindow *SubWindow() const;

    std::unique_ptr<TableEditor> editor_;
    QWidget *picButtons_ = nullptr;
    QWidget *dataControl_ = nullptr;
    bool released_ = false;
};

} // namespace tarv
