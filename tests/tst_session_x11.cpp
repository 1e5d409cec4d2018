#include "launch.h"
#include "lesson.h"
#include "sessionwindow.h"
#include "xdriver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// Runs the real Project1 on the X server and uses it from outside, as a user
// does: clicks on its buttons, watches its memory cells change colour with
// every step, and closes it with the window manager's close request. The
// window must then go at once and the program end, with exit status 0 and
// nothing on stderr (which under the leak check's wrapper holds valgrind's
// findings).

namespace {

using namespace SessionWindow;

// Inside the cell of a, within its edges: where its value shows.
const QRect valueOfA = Lesson::place("a").adjusted(4, 4, -4, -4);

// Start-up under valgrind takes many seconds; waits end as soon as they can.
constexpr int patience = 180000;

} // namespace

class tst_SessionX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void closeDuringAutomaticRun();
    void launchesDrawDifferentNumbers();
    void wholeSession();

private:
    bool launch();
    bool waitForStep(int step, int timeoutMs = patience);
    bool perform(QPoint button, int steps, QList<QImage> *drawn = nullptr);
    void closeAndExpectCleanEnd(int goneWithinMs, int endedWithinMs);

    XDriver x;
    QTemporaryDir runtimeDir;
    std::unique_ptr<QProcess> program;
    xcb_window_t window = XCB_NONE;
    CellColours colours = {};
};

void tst_SessionX11::initTestCase()
{
    QVERIFY2(x.isConnected(), "no X server (DISPLAY)");
    QVERIFY(runtimeDir.isValid());
    // The program's palette is this process's: same platform, same theme.
    colours = {clInfoBk().rgb(), clYellow.rgb(), Lesson::readColor.rgb()};
}

void tst_SessionX11::cleanup()
{
    if (program && program->state() != QProcess::NotRunning) {
        program->kill();
        program->waitForFinished();
    }
    program.reset();
    window = XCB_NONE;
}

bool tst_SessionX11::launch()
{
    program = std::make_unique<QProcess>();
    if (!Launch::start(*program, Launch::withRuntimeDir(runtimeDir.path())))
        return false;
    window = x.waitForWindow(program->processId(), patience);
    return window != XCB_NONE && x.size(window) == QSize(854, 533);
}

bool tst_SessionX11::waitForStep(int step, int timeoutMs)
{
    return waitForCells(x, window, colours.afterStep(step), timeoutMs);
}

// Start and clicks on Next, or Auto and the ticks of its timer, up to the
// step given; with drawn, the pictures of a's value after each draw.
bool tst_SessionX11::perform(QPoint button, int steps, QList<QImage> *drawn)
{
    const bool byHand = button == startButton;
    x.click(window, button);
    for (int step = 0; step <= steps; ++step) {
        if (byHand && step > 0)
            x.click(window, nextButton);
        if (!waitForStep(step))
            return false;
        if (drawn && step % 3 == 1)
            drawn->append(x.image(window, valueOfA));
    }
    return true;
}

// The window goes from the screen first; the program then ends, which takes
// longest where its exit is checked (the sanitizers' leak check).
void tst_SessionX11::closeAndExpectCleanEnd(int goneWithinMs, int endedWithinMs)
{
    QElapsedTimer clock;
    clock.start();
    x.requestClose(window);
    while (x.isViewable(window) && !clock.hasExpired(goneWithinMs))
        QThread::msleep(5);
    const qint64 gone = clock.elapsed();
    QVERIFY2(!x.isViewable(window),
             qPrintable(QStringLiteral("window still shown %1 ms after the close request").arg(gone)));
    QVERIFY2(program->waitForFinished(endedWithinMs),
             qPrintable(QStringLiteral("still running %1 ms after the close request").arg(clock.elapsed())));
    const QByteArray errors = program->readAllStandardError();
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QVERIFY2(errors.isEmpty(), errors.constData());
    QCOMPARE(program->exitCode(), 0);
    qInfo("window gone %lld ms and program ended %lld ms after the close request", gone, clock.elapsed());
}

void tst_SessionX11::closeDuringAutomaticRun()
{
    QVERIFY(launch());
    QVERIFY2(perform(autoButton, 0), qPrintable(cells(x, window)));
    // One tick has come (a drawn) and the next countdown is running when the
    // window closes.
    QVERIFY2(waitForStep(1, 5000), qPrintable(cells(x, window)));
    // The window must go at once, not at the next tick, which is due in
    // about a second; the run would go on for 30 more seconds, and the
    // program must have ended long before it could.
    closeAndExpectCleanEnd(500, 15000);
}

void tst_SessionX11::launchesDrawDifferentNumbers()
{
    // Each launch seeds its generator from the clock, so two launches show
    // different numbers. Three numbers from each are compared, each seen
    // when just drawn: with 100 values each, two fair launches agree on all
    // three once in a million.
    QList<QImage> launches[2];
    for (QList<QImage> &numbers : launches) {
        QVERIFY(launch());
        QVERIFY2(perform(startButton, 9, &numbers), qPrintable(cells(x, window)));
        for (const QImage &number : std::as_const(numbers))
            QVERIFY(!number.isNull());
        closeAndExpectCleanEnd(patience, patience);
        if (QTest::currentTestFailed())
            return;
        program.reset();
    }
    QVERIFY2(launches[0] != launches[1], "two launches drew the same three numbers");
}

void tst_SessionX11::wholeSession()
{
    QVERIFY(launch());
    QVERIFY2(perform(startButton, runSteps), qPrintable(cells(x, window)));
    QVERIFY2(perform(autoButton, runSteps), qPrintable(cells(x, window)));
    QVERIFY2(perform(autoButton, 1), qPrintable(cells(x, window)));
    closeAndExpectCleanEnd(patience, patience);
}

QTEST_MAIN(tst_SessionX11)
#include "tst_session_x11.moc"
