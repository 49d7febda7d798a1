#pragma once
// "TARV Import/Export": the one import/export window of the program. The database tab's "Imp/Exp"
// opens it with the database path and the projection flag and minimises the main window; closing it
// brings the main window back.

#include "ImpExpWindow.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tarv {

class frmImpExp : public QWidget {
    Q_OBJECT
public:
    // The one instance: made and centred on the first use; after it closes the next use makes it anew
    // with the defaults.
    static frmImpExp &Touch();
    static bool Loaded();
    // What the "Imp/Exp" button does: hands over the path and the flag, minimises the main window and
    // shows this window modeless.
    static frmImpExp &Open(const QString &databasePath, bool projection, QWidget *mainWindow);

    exchange::ImpExpState state;
    exchange::ImpExpController controller{state};

    // Shows the state in the widgets.
    void Refresh();

    QLabel *Label1, *Label2;
    QGroupBox *Frame1;
    std::array<QRadioButton *, 2> TypeImpExp{};
    std::array<QCheckBox *, 9> Check{};   // Check1 .. Check8 at their numbers
    QPushButton *Template, *Export, *Import, *Command3;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    frmImpExp();

    QPointer<QWidget> mainWindow_;
    bool syncing_ = false;
};

inline constexpr int ImpExpWidthTwips = 5430;
inline constexpr int ImpExpHeightTwips = 4200;

} // namespace tarv
