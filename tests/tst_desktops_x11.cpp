#include "launch.h"
#include "sessionwindow.h"
#include "toolkit/colors.h"
#include "xdriver.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cerrno>

#include <signal.h>
#include <unistd.h>

// Runs the real Project1 under real window managers on Xvfb and checks from
// outside what the learner sees: the outer frame (client area plus the
// _NET_FRAME_EXTENTS the window manager publishes) centred on the whole
// desktop, all monitors together, or, where it does not fit, with its top-left
// inside the work area; no maximising or resizing offered; and a size forced
// by the window manager leaving the layout where it was.
//
// The screen set-up comes from the test's environment: the Xvfb screen is the
// desktop; LESSON_MONITORS, when set, lists xrandr --setmonitor arguments,
// split by ';', that cut it into monitors; LESSON_SCALE is Project1's
// QT_SCALE_FACTOR. Each window manager runs in its own process group (with
// the session bus most of them want) and a fresh home directory for its
// settings, ended as a whole before the next starts. The program is started
// several times under each: some window managers place a new window
// differently from one time to the next.
//
// Inside a Wayland session (WAYLAND_DISPLAY set, LESSON_DESKTOP naming the
// desktop for XDG_CURRENT_DESKTOP) the session's compositor is the window
// manager: the program is started as that desktop starts it, with no
// platform asked for, and the window must show on XWayland, framed by the
// compositor.

namespace {

using namespace SessionWindow;

constexpr int patience = 30000;
constexpr int launches = 3;

} // namespace

class tst_DesktopsX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void frameOnTheDesktop_data();
    void frameOnTheDesktop();
    void fixedSize_data();
    void fixedSize();

private:
    static void windowManagers();
    bool startWindowManager(const QStringList &command);
    bool launch();
    void endProgram();
    QRect frame();
    bool framePlaced(bool acrossMonitors);
    QString placement();

    XDriver x;
    QTemporaryDir runtimeDir;
    std::unique_ptr<QTemporaryDir> windowManagerHome;
    std::unique_ptr<QProcess> windowManager;
    std::unique_ptr<QProcess> program;
    xcb_window_t window = XCB_NONE;
};

void tst_DesktopsX11::initTestCase()
{
    QVERIFY2(x.isConnected(), "no X server (DISPLAY)");
    QVERIFY(runtimeDir.isValid());
    const bool session = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    QVERIFY2(session || !x.waitForWindowManager(0), "a window manager already runs on this display");
    // Monitors set here last while this connection keeps the server from resetting.
    const QStringList monitors = qEnvironmentVariable("LESSON_MONITORS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &monitor : monitors) {
        QStringList arguments{QStringLiteral("--setmonitor")};
        arguments += monitor.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(QProcess::execute(QStringLiteral("xrandr"), arguments), 0);
    }
    if (!monitors.isEmpty()) {
        QProcess xrandr;
        xrandr.start(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
        QVERIFY(xrandr.waitForFinished());
        const QByteArray listed = xrandr.readAllStandardOutput();
        QVERIFY2(listed.startsWith("Monitors: " + QByteArray::number(monitors.size())), listed.constData());
    }
}

void tst_DesktopsX11::endProgram()
{
    if (program) {
        program->kill();
        program->waitForFinished();
        program.reset();
    }
    window = XCB_NONE;
}

void tst_DesktopsX11::cleanup()
{
    endProgram();
    if (windowManager) {
        // The whole group must be gone, not only the process started, before
        // the next window manager may start.
        const pid_t group = pid_t(windowManager->processId());
        const auto groupGone = [group] { return ::kill(-group, 0) == -1 && errno == ESRCH; };
        if (group > 0) {
            ::kill(-group, SIGTERM);
            if (!QTest::qWaitFor(groupGone, patience))
                ::kill(-group, SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(groupGone(), patience);
        }
        windowManager->waitForFinished();
        windowManager.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!x.waitForWindowManager(0), patience);
    }
    windowManagerHome.reset();
}

void tst_DesktopsX11::windowManagers()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArrayList>("forbidden");
    QTest::addColumn<bool>("obeysForcedSize");
    QTest::addColumn<bool>("limitsOversized");
    QTest::addColumn<bool>("spansMonitors");

    const QByteArrayList sizing = {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                   "_NET_WM_ACTION_RESIZE"};
    const QByteArrayList noMinimise = sizing + QByteArrayList{"_NET_WM_ACTION_MINIMIZE"};
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        // Mutter's frame for an XWayland window offers no minimising.
        QTest::newRow(qPrintable(qEnvironmentVariable("LESSON_DESKTOP") + QStringLiteral(" Wayland session")))
            << QStringList() << noMinimise << false << false << true;
        return;
    }
    const auto withBus = [](const QStringList &command) {
        return QStringList{QStringLiteral("dbus-run-session"), QStringLiteral("--")} + command;
    };
    // openbox and KWin offer minimising to every ordinary window; icewm offers
    // resizing whatever the size hints say, and does resize when asked.
    QTest::newRow("openbox") << QStringList{QStringLiteral("openbox")} << sizing << false << false << true;
    // xfwm4 keeps its settings in xfconf, which it reaches over a session bus.
    QTest::newRow("xfwm4") << withBus({QStringLiteral("xfwm4"), QStringLiteral("--compositor=off")}) << noMinimise
                           << false << false << true;
    // metacity and marco move a new window that would span two monitors onto one.
    QTest::newRow("metacity") << QStringList{QStringLiteral("metacity")} << noMinimise << false << false << false;
    QTest::newRow("icewm") << QStringList{QStringLiteral("icewm")}
                           << QByteArrayList{"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}
                           << true << true << true;
    QTest::newRow("kwin_x11") << withBus({QStringLiteral("kwin_x11")}) << sizing << false << false << true;
    QTest::newRow("marco") << withBus({QStringLiteral("marco")}) << noMinimise << false << false << false;
    // mutter leaves settings on the display (KWin's title bar after it is
    // 37 px instead of 41): it comes last.
    QTest::newRow("mutter") << withBus({QStringLiteral("mutter"), QStringLiteral("--x11"), QStringLiteral("--replace")})
                            << noMinimise << false << false << true;
}

bool tst_DesktopsX11::startWindowManager(const QStringList &command)
{
    if (command.isEmpty())
        return x.waitForWindowManager(patience) && x.waitForWindowManagement(patience);
    windowManagerHome = std::make_unique<QTemporaryDir>();
    if (!windowManagerHome->isValid())
        return false;
    windowManager = std::make_unique<QProcess>();
    QProcessEnvironment environment = Launch::withRuntimeDir(runtimeDir.path());
    environment.insert(QStringLiteral("HOME"), windowManagerHome->path());
    windowManager->setProcessEnvironment(environment);
    windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager->setStandardOutputFile(QProcess::nullDevice());
    windowManager->setChildProcessModifier([] { ::setpgid(0, 0); });
    windowManager->start(command.first(), command.mid(1));
    return windowManager->waitForStarted() && x.waitForWindowManager(patience)
        && x.waitForWindowManagement(patience);
}

bool tst_DesktopsX11::launch()
{
    const bool session = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    QProcessEnvironment environment = session ? Launch::inWaylandSession() : Launch::withRuntimeDir(runtimeDir.path());
    if (!session)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Without a session bus libdbus would start one for the display, which
    // can take long when several start at once.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=%1/no-bus").arg(runtimeDir.path()));
    if (qEnvironmentVariableIsSet("LESSON_SCALE"))
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), qEnvironmentVariable("LESSON_SCALE"));
    program = std::make_unique<QProcess>();
    if (!Launch::start(*program, environment))
        return false;
    window = x.waitForWindow(program->processId(), patience);
    if (window == XCB_NONE)
        qWarning("no window; Project1 %s: %s", program->state() == QProcess::Running ? "runs" : "ended",
                 program->readAllStandardError().constData());
    return window != XCB_NONE;
}

QRect tst_DesktopsX11::frame()
{
    return x.geometryOnRoot(window).marginsAdded(x.frameExtents(window));
}

// Along each axis: where the frame fits in the work area, it is centred on the
// desktop within a pixel, or moved just inside the work area where the centre
// would put it over a panel; where it does not fit, it starts where the work
// area starts (a pixel further at a fractional scale), so that the title bar
// can be reached.
bool tst_DesktopsX11::framePlaced(bool acrossMonitors)
{
    if (x.frameExtents(window).isNull())
        return false;
    const QSize desktop = x.size(x.root());
    const QRect area = x.workArea();
    const auto along = [](int start, int size, int desktopSize, int areaStart, int areaSize) {
        if (size > areaSize)
            return start >= areaStart && start <= areaStart + 1;
        const int centred = (desktopSize - size) / 2;
        const int inArea = qBound(areaStart, centred, areaStart + areaSize - size);
        return qAbs(start - centred) <= 1 || qAbs(start - inArea) <= 1;
    };
    const QRect now = frame();
    return (!acrossMonitors || along(now.x(), now.width(), desktop.width(), area.x(), area.width()))
        && along(now.y(), now.height(), desktop.height(), area.y(), area.height());
}

QString tst_DesktopsX11::placement()
{
    const QRect outer = frame();
    const QRect area = x.workArea();
    return QStringLiteral("frame %1x%2 at %3,%4 (extents %5,%6,%7,%8), desktop %9x%10, work area %11x%12 at %13,%14")
        .arg(outer.width()).arg(outer.height()).arg(outer.x()).arg(outer.y())
        .arg(x.frameExtents(window).left()).arg(x.frameExtents(window).top())
        .arg(x.frameExtents(window).right()).arg(x.frameExtents(window).bottom())
        .arg(x.size(x.root()).width()).arg(x.size(x.root()).height())
        .arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
}

void tst_DesktopsX11::frameOnTheDesktop_data()
{
    windowManagers();
    if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        QTest::newRow("a manager whose own placement comes after the request")
            << QStringList{QStringLiteral(LESSON_LATE_WM)} << QByteArrayList() << false << false << true;
    }
}

// The frame is placed as framePlaced() says at every launch. xfwm4
// publishes the primary monitor's work area only, which a frame centred on
// two monitors leaves: centred on the desktop is right wherever it is.
void tst_DesktopsX11::frameOnTheDesktop()
{
    QFETCH(QStringList, command);
    QFETCH(bool, limitsOversized);
    QFETCH(bool, spansMonitors);
    const bool acrossMonitors = spansMonitors || !qEnvironmentVariableIsSet("LESSON_MONITORS");
    QVERIFY2(startWindowManager(command), "the window manager did not announce itself");
    for (int run = 1; run <= launches; ++run) {
        QVERIFY(launch());
        QTRY_VERIFY_WITH_TIMEOUT(!x.frameExtents(window).isNull(), patience);
        const QRect area = x.workArea();
        const QSize outer = frame().size();
        if (limitsOversized && (outer.width() > area.width() || outer.height() > area.height()))
            QSKIP("icewm moves the client area of a window bigger than its work area to the work area's edge");
        QTRY_VERIFY2_WITH_TIMEOUT(framePlaced(acrossMonitors), qPrintable(placement()), patience);
        qInfo("launch %d: %s", run, qPrintable(placement()));
        endProgram();
    }
}

void tst_DesktopsX11::fixedSize_data()
{
    windowManagers();
}

void tst_DesktopsX11::fixedSize()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArrayList, forbidden);
    QFETCH(bool, obeysForcedSize);
    QVERIFY2(startWindowManager(command), "the window manager did not announce itself");
    QVERIFY(launch());
    const QSize fixed = x.size(window);
    // Until its frame stands where it belongs the program moves its window,
    // each time at its own size: a size forced before that would be undone.
    QTRY_VERIFY2_WITH_TIMEOUT(framePlaced(true), qPrintable(placement()), patience);

    QTRY_VERIFY_WITH_TIMEOUT(!x.atomNames(window, "_NET_WM_ALLOWED_ACTIONS").isEmpty(), patience);
    const QByteArrayList allowed = x.atomNames(window, "_NET_WM_ALLOWED_ACTIONS");
    qInfo("allowed: %s", allowed.join(' ').constData());
    QVERIFY(allowed.contains("_NET_WM_ACTION_CLOSE"));
    for (const QByteArray &action : std::as_const(forbidden))
        QVERIFY2(!allowed.contains(action), action.constData());

    if (!obeysForcedSize)
        return;
    const QSize forced = fixed + QSize(146, 167);
    x.resize(window, forced);
    QTRY_COMPARE_WITH_TIMEOUT(x.size(window), forced, patience);
    // The button bar stays at the bottom of the original layout: a layout
    // stretched to the new size would have moved it down, out of the click.
    QVERIFY2(x.pixel(window, cellI) != clYellow.rgb(), "i shows written before Start");
    x.click(window, startButton);
    QTRY_COMPARE_WITH_TIMEOUT(x.pixel(window, cellI), clYellow.rgb(), patience);
}

QTEST_GUILESS_MAIN(tst_DesktopsX11)
#include "tst_desktops_x11.moc"
