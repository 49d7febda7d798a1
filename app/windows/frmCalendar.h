#pragma once
// frmCalendar: "Calendar", a fixed dialog without control box, outside the task bar, filled by its
// picture box; centred and topmost when loaded. Nothing in the program shows it.

#include "SmallWindows.h"

#include <QDialog>

namespace tarv {

class frmCalendar : public QDialog {
    Q_OBJECT
public:
    explicit frmCalendar(QWidget *parent = nullptr);

    CalendarState &state() { return state_; }
    CalendarController &controller() { return controller_; }
    // Shows the window; HideCalendar hides it.
    void ShowCalendar();
    void HideCalendar();

    QWidget *Calendar1 = nullptr;

private:
    void Refresh();

    CalendarState state_;
    CalendarController controller_{state_};
};

} // namespace tarv
