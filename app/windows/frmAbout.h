#pragma once
// frmAbout: the about box: title, version, description, the program's picture, the disclaimer or
// (on request) the publications behind the program, a legal notice, and "System information".
//
// The Help menu: ShowAbout(DisclaimerText) shows the one shared instance without waiting.

#include "common/AppVersion.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace tarv {

// The version line: "Version " and major.minor.revision.
QString AboutVersionText(const AppVersion &version);
QString AboutDescription();
QString PublicationList();
QString LegalNotice();

// The desktop's system-information viewer, found by its fixed program name.
inline constexpr char SystemInfoProgram[] = "hardinfo";

// Starts the system-information viewer; without one (or when it cannot start) reports
// "System Information Is Unavailable At This Time". searchPaths: where to look (empty: PATH).
bool StartSysInfo(const QStringList &searchPaths = {});

class frmAbout : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(const QString &disclaimer, QWidget *parent = nullptr);

    // "Publications/Disclaimer": shows the publications where the disclaimer was, and back.
    void TogglePublications();
    QString Command1Tag() const { return command1Tag_; }

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QPlainTextEdit *lblDisclaimer = nullptr;
    QPlainTextEdit *lblPublication = nullptr;
    QToolButton *Command1 = nullptr;
    QToolButton *cmdSysInfo = nullptr;
    QToolButton *cmdOK = nullptr;
    QPlainTextEdit *Text1 = nullptr;

    // Where StartSysInfo looks (tests point it at a folder of their own).
    QStringList sysInfoSearchPaths;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString command1Tag_ = QStringLiteral("Pub");
};

// Shows the shared instance without waiting (created when there is none); returns it.
frmAbout *ShowAbout(const QString &disclaimer);

} // namespace tarv
