// scripts/run's check for a desktop, which comes before it installs anything: a copy of the script whose
// installer stand-in only says that it was reached, against an X server of its own (Xvfb), a Wayland
// compositor's socket of its own and displays that are not there. What it writes goes into the test program's
// runtime folder, so that a kill leaves nothing.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int InstallerStatus = 42;
const char InstallerReached[] = "the installer was reached";
const char NoDesktop[] = "TARV needs a graphical desktop and none was found";

// The runtime folder that the test program made for itself, which goes with it however it ends.
QString RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// DISPLAY: unset, the X server of the tests, or a socket where none answers.
enum class X { None, Live, Dead };
// WAYLAND_DISPLAY: unset, a compositor, a socket where none answers; or unset beside a compositor on the
// default socket (wayland-0).
enum class Wayland { None, Live, Dead, LiveUnnamed };

// What a run of the script gave: its exit status and its two outputs.
struct Outcome {
    int status = -1;
    QString output, errors;
};

class RunScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new QProcess;
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb (package xvfb, which scripts/install-deps installs) is missing";
        // Xvfb writes its display number once it takes connections.
        // It ends with this program however this program ends.
        server_->setStandardErrorFile(QProcess::nullDevice());
        server_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        while (!server_->canReadLine() && server_->state() != QProcess::NotRunning)
            server_->waitForReadyRead(1000);
        const QByteArray number = server_->readLine().trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb did not start";
        xDisplay_ = new QString(QStringLiteral(":") + QString::fromLatin1(number));
    }
    static void TearDownTestSuite()
    {
        if (server_ != nullptr) {
            server_->terminate();
            server_->waitForFinished(-1);
        }
        delete server_;
        delete xDisplay_;
        server_ = nullptr;
        xDisplay_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        const QString scripts = folder_.filePath(QStringLiteral("checkout/scripts"));
        ASSERT_TRUE(QDir().mkpath(scripts));
        ASSERT_TRUE(QDir().mkpath(folder_.filePath(QStringLiteral("run"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARV_TEST_DATA_DIR "/../../scripts/run"), scripts + QStringLiteral("/run")));
        QFile installer(scripts + QStringLiteral("/install-deps"));
        ASSERT_TRUE(installer.open(QIODevice::WriteOnly));
        installer.write(QByteArray("#!/bin/sh\necho '") + InstallerReached + "'\nexit " + QByteArray::number(InstallerStatus) + "\n");
        installer.close();
        ASSERT_TRUE(installer.setPermissions(installer.permissions() | QFile::ExeOwner));

        // The script's runtime folder goes by a short name, this program's descriptor of it, so that its
        // sockets' paths fit in a socket address (108 bytes) however long the temporary folder's path is.
        runFolder_ = open(QFile::encodeName(folder_.filePath(QStringLiteral("run"))).constData(),
                          O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(runFolder_, 0);
        runtime_ = QStringLiteral("/proc/%1/fd/%2").arg(getpid()).arg(runFolder_);

        // A compositor as the script sees one: a socket that takes connections, in the runtime folder.
        compositor_ = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(compositor_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(runtime_ + QStringLiteral("/wayland-live"));
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        std::copy(path.begin(), path.end(), address.sun_path);
        ASSERT_EQ(bind(compositor_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(listen(compositor_, 16), 0);
    }
    void TearDown() override
    {
        if (compositor_ >= 0)
            close(compositor_);
        if (runFolder_ >= 0)
            close(runFolder_);
    }

    // scripts/run started with the displays given, QT_QPA_PLATFORM (unset when null) and the arguments.
    Outcome Run(X x, Wayland wayland, const char *platformVariable, const QStringList &arguments)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), folder_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        if (x == X::Live)
            environment.insert(QStringLiteral("DISPLAY"), *xDisplay_);
        else if (x == X::Dead)
            environment.insert(QStringLiteral("DISPLAY"), folder_.filePath(QStringLiteral("no-x-server")));
        if (wayland == Wayland::Live)
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-live"));
        else if (wayland == Wayland::Dead)
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-dead"));
        else if (wayland == Wayland::LiveUnnamed) {
            EXPECT_TRUE(QFile::link(folder_.filePath(QStringLiteral("run/wayland-live")),
                                    folder_.filePath(QStringLiteral("run/wayland-0"))));
        }
        if (platformVariable != nullptr)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(platformVariable));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(folder_.path());
        run.start(QStringLiteral("bash"), QStringList{folder_.filePath(QStringLiteral("checkout/scripts/run"))} + arguments);
        EXPECT_TRUE(run.waitForFinished(-1));
        Outcome outcome;
        outcome.status = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
        outcome.output = QString::fromUtf8(run.readAllStandardOutput());
        outcome.errors = QString::fromUtf8(run.readAllStandardError());
        return outcome;
    }

    static QProcess *server_;
    static QString *xDisplay_;
    QTemporaryDir folder_{RuntimeFolder() + QStringLiteral("/run-script-XXXXXX")};
    int runFolder_ = -1;
    QString runtime_;   // the script's runtime folder (folder_'s "run")
    int compositor_ = -1;
};

QProcess *RunScriptTest::server_ = nullptr;
QString *RunScriptTest::xDisplay_ = nullptr;

struct Case {
    const char *what;
    X x;
    Wayland wayland;
    const char *platformVariable;
    QStringList arguments;
};

// The script went on to install.
void ExpectGoesOn(const Case &c, const Outcome &outcome)
{
    EXPECT_EQ(outcome.status, InstallerStatus) << c.what << ": " << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.output.contains(QLatin1String(InstallerReached))) << c.what;
}

// The script stopped before installing, with one line that holds every part said.
void ExpectRefusedInOneLine(const Case &c, const Outcome &outcome, const QStringList &said)
{
    EXPECT_EQ(outcome.status, 1) << c.what << ": " << outcome.output.toStdString();
    EXPECT_FALSE(outcome.output.contains(QLatin1String(InstallerReached))) << c.what;
    EXPECT_EQ(outcome.errors.count(QLatin1Char('\n')), 1) << c.what << ": " << outcome.errors.toStdString();
    for (const QString &part : said) {
        EXPECT_TRUE(outcome.errors.contains(part)) << c.what << ": \"" << part.toStdString() << "\" not in "
                                                   << outcome.errors.toStdString();
    }
}

// A desktop of the platform that the program will take answers: the script goes on to install.
TEST_F(RunScriptTest, GoesOnWhereTheChosenPlatformHasADesktopOrNeedsNone)
{
    const Case cases[] = {
        {"X server, no choice", X::Live, Wayland::None, nullptr, {}},
        {"compositor alone, no choice", X::None, Wayland::Live, nullptr, {}},
        {"a dead DISPLAY beside a compositor", X::Dead, Wayland::Live, nullptr, {}},
        {"an empty QT_QPA_PLATFORM is no choice", X::Live, Wayland::None, "", {}},
        {"QT_QPA_PLATFORM=xcb, X server", X::Live, Wayland::Live, "xcb", {}},
        {"QT_QPA_PLATFORM=wayland, compositor", X::Live, Wayland::Live, "wayland", {}},
        {"a list whose second platform answers", X::Dead, Wayland::Live, "xcb;wayland", {}},
        {"QT_QPA_PLATFORM=wayland-egl, compositor", X::None, Wayland::Live, "wayland-egl", {}},
        {"QT_QPA_PLATFORM=wayland, the default socket", X::None, Wayland::LiveUnnamed, "wayland", {}},
        {"-platform wayland with a file", X::None, Wayland::Live, nullptr, {"Steers.TRH", "-platform", "wayland"}},
        {"--platform xcb", X::Live, Wayland::None, nullptr, {"--platform", "xcb"}},
        {"-platform wins over QT_QPA_PLATFORM", X::Live, Wayland::None, "wayland", {"-platform", "xcb"}},
        {"the last -platform wins", X::Live, Wayland::None, nullptr, {"-platform", "wayland", "-platform", "xcb"}},
        {"-platform offscreen, no desktop", X::None, Wayland::None, nullptr, {"-platform", "offscreen"}},
        {"-platform minimal, dead displays", X::Dead, Wayland::Dead, nullptr, {"-platform", "minimal"}},
        {"-platform vnc with its options", X::None, Wayland::None, nullptr, {"-platform", "vnc:size=800x600"}},
        {"QT_QPA_PLATFORM=offscreen, no desktop", X::None, Wayland::None, "offscreen", {}},
        {"a list with a platform that needs none", X::None, Wayland::None, "xcb;offscreen", {}},
    };
    for (const Case &c : cases) {
        ExpectGoesOn(c, Run(c.x, c.wayland, c.platformVariable, c.arguments));
    }
}

// No desktop of the platform that the program will take answers: one line says which platform and where
// its desktop was looked for, and nothing is installed.
TEST_F(RunScriptTest, RefusesInOneLineWhenNoDesktopOfTheChosenPlatformAnswers)
{
    struct Refusal {
        Case c;
        QStringList said; // what the line holds
    } refusals[] = {
        {{"nothing, no choice", X::None, Wayland::None, nullptr, {}}, {NoDesktop}},
        {{"dead displays, no choice", X::Dead, Wayland::Dead, "", {}}, {NoDesktop}},
        {{"-platform without a name is no choice", X::None, Wayland::None, nullptr, {"-platform"}}, {NoDesktop}},
        {{"QT_QPA_PLATFORM=xcb beside a compositor alone", X::None, Wayland::Live, "xcb", {}},
         {"platform xcb (chosen by QT_QPA_PLATFORM)", "no X server", "DISPLAY is not set"}},
        {{"QT_QPA_PLATFORM=xcb, a dead DISPLAY", X::Dead, Wayland::Live, "xcb", {}},
         {"platform xcb (chosen by QT_QPA_PLATFORM)", "no X server answers on DISPLAY=", "/no-x-server"}},
        {{"QT_QPA_PLATFORM=wayland beside an X server alone", X::Live, Wayland::None, "wayland", {}},
         {"platform wayland (chosen by QT_QPA_PLATFORM)", "no Wayland compositor answers on wayland-0"}},
        {{"QT_QPA_PLATFORM=wayland, a dead WAYLAND_DISPLAY", X::Live, Wayland::Dead, "wayland", {}},
         {"platform wayland (chosen by QT_QPA_PLATFORM)", "no Wayland compositor answers on WAYLAND_DISPLAY=wayland-dead"}},
        {{"-platform xcb beside a compositor alone", X::None, Wayland::Live, nullptr, {"-platform", "xcb"}},
         {"platform xcb (chosen by -platform)", "no X server"}},
        {{"--platform wayland beside an X server alone", X::Live, Wayland::None, nullptr, {"Steers.TRH", "--platform", "wayland"}},
         {"platform wayland (chosen by -platform)", "no Wayland compositor"}},
        {{"-platform wins over an offscreen QT_QPA_PLATFORM", X::None, Wayland::None, "offscreen", {"-platform", "xcb"}},
         {"platform xcb (chosen by -platform)"}},
        {{"-platform with an empty name", X::Live, Wayland::Live, nullptr, {"-platform", ""}},
         {"the platform that -platform names, and it names none"}},
        {{"a list of which none answers", X::Dead, Wayland::Dead, "xcb;wayland", {}},
         {"platforms xcb;wayland (chosen by QT_QPA_PLATFORM)", "no X server answers", "no Wayland compositor answers"}},
    };
    for (const Refusal &r : refusals) {
        const Case &c = r.c;
        const Outcome outcome = Run(c.x, c.wayland, c.platformVariable, c.arguments);
        ExpectRefusedInOneLine(c, outcome, r.said);
        if (c.platformVariable != nullptr && *c.platformVariable != '\0') {
            EXPECT_FALSE(outcome.errors.contains(QLatin1String(NoDesktop))) << c.what;
        }
    }
}

// Qt reads a platform's name in any letter case, and as the first of its parts between colons that is not
// empty: the script counts the desktop of the platform that Qt takes, however the name is written.
TEST_F(RunScriptTest, ReadsThePlatformsNameAsQtDoes)
{
    struct Reading {
        Case c;
        QStringList said; // what the script's one line holds; none when it goes on to install
    } readings[] = {
        {{"QT_QPA_PLATFORM=XCB, no desktop", X::None, Wayland::None, "XCB", {}},
         {"platform XCB (chosen by QT_QPA_PLATFORM)", "no X server (DISPLAY is not set)"}},
        {{"-platform Wayland, no desktop", X::None, Wayland::None, nullptr, {"-platform", "Wayland"}},
         {"platform Wayland (chosen by -platform)", "no Wayland compositor answers on wayland-0"}},
        {{"QT_QPA_PLATFORM=Wayland-EGL beside an X server alone", X::Live, Wayland::None, "Wayland-EGL", {}},
         {"platform Wayland-EGL (chosen by QT_QPA_PLATFORM)", "no Wayland compositor answers"}},
        {{"--platform xCb with options beside a compositor alone", X::None, Wayland::Live, nullptr, {"--platform", "xCb:foo"}},
         {"platform xCb:foo (chosen by -platform)", "no X server"}},
        {{"QT_QPA_PLATFORM=:XCB beside a compositor alone", X::None, Wayland::Live, ":XCB", {}},
         {"platform :XCB (chosen by QT_QPA_PLATFORM)", "no X server"}},
        {{"a list in capitals of which none answers", X::Dead, Wayland::Dead, "XCB;WAYLAND", {}},
         {"platforms XCB;WAYLAND (chosen by QT_QPA_PLATFORM)", "no X server answers", "no Wayland compositor answers"}},
        {{"-platform OFFSCREEN, no desktop", X::None, Wayland::None, nullptr, {"-platform", "OFFSCREEN"}}, {}},
        {{"QT_QPA_PLATFORM=Offscreen, no desktop", X::None, Wayland::None, "Offscreen", {}}, {}},
        {{"-platform ::Offscreen, no desktop", X::None, Wayland::None, nullptr, {"-platform", "::Offscreen"}}, {}},
        {{"QT_QPA_PLATFORM=XCB, X server", X::Live, Wayland::None, "XCB", {}}, {}},
        {{"-platform WAYLAND, compositor", X::None, Wayland::Live, nullptr, {"-platform", "WAYLAND"}}, {}},
        {{"a list whose second platform answers", X::Dead, Wayland::Live, "Xcb;Wayland", {}}, {}},
    };
    for (const Reading &r : readings) {
        const Case &c = r.c;
        const Outcome outcome = Run(c.x, c.wayland, c.platformVariable, c.arguments);
        if (r.said.isEmpty())
            ExpectGoesOn(c, outcome);
        else
            ExpectRefusedInOneLine(c, outcome, r.said);
    }
}

} // namespace
