#include "ProgramApplication.h"

#include "Database.h"
#include "RuntimeError.h"
#include "UiServices.h"

#include <new>
#include <stdexcept>

namespace tarv {

namespace {

// Set while an error is being reported: an error inside the report itself (or in the events its
// message box lets run) goes to the log instead of a second box.
bool g_reporting = false;

void Report(const QString &description)
{
    if (g_reporting) {
        qWarning("Unexpected error while another was reported: %s", qPrintable(description));
        return;
    }
    g_reporting = true;
    try {
        Ui().Message(UnexpectedErrorMessage(description), MsgButtons::OK, MsgIcon::Critical);
    } catch (...) {
        qWarning("Unexpected error: %s", qPrintable(description));
    }
    g_reporting = false;
}

} // namespace

QString UnexpectedErrorMessage(const QString &description)
{
    return QStringLiteral("The action stopped because of an unexpected error:\n") + description;
}

ProgramApplication::ProgramApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject *receiver, QEvent *event)
{
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const rt::RuntimeError &e) {
        failure = QString::fromStdString(e.description());
    } catch (const db::Error &e) {
        failure = e.description;
    } catch (const std::bad_alloc &) {
        failure = QString::fromStdString(rt::ErrorDescription(rt::ErrOutOfMemory));
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown failure.");
    }
    Report(failure);
    return false;
}

} // namespace tarv
