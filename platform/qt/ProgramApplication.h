#pragma once
// The program's application object. Every event goes through one guard: an error that no handler
// caught (a run-time error, a database error, any other exception) is reported in a message box and the
// program runs on, instead of ending.

#include <QApplication>
#include <QString>

namespace tarv {

class ProgramApplication : public QApplication {
public:
    ProgramApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The message of an error that no handler caught: "The action stopped because of an unexpected error:",
// a line break and the error's description.
QString UnexpectedErrorMessage(const QString &description);

} // namespace tarv
