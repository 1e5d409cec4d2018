#include "launch.h"
#include "sessionwindow.h"
#include "stepperfixture.h"
#include "xdriver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// Runs the real Project1 on the X server and uses it from outside, as a user
// does: clicks on its buttons, watches its memory cells change colour with
// every step, and closes it with the window manager's close request. The
// program must then end at once, with exit status 0 and nothing on stderr
// (which under the leak check's wrapper holds valgrind's findings).

namespace {

using namespace SessionWindow;

// Inside the cell of a, within its edges: where its value shows.
const QRect valueOfA(4 + 320 + 271 + 4, 24 + 27 + 71 + 4, 120 - 8, 81 - 8);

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
    enum class Step { Begun, Drawn, Printed, Counted, Ended };

    bool launch();
    bool waitFor(Step step, int timeoutMs = patience);
    bool performRun(QPoint button);
    QList<QImage> firstNumbers(int count);
    void closeAndExpectCleanEnd(int withinMs);

    XDriver x;
    QTemporaryDir runtimeDir;
    std::unique_ptr<QProcess> program;
    xcb_window_t window = XCB_NONE;
    QRgb normal = 0;
    QRgb written = 0;
    QRgb read = 0;
};

void tst_SessionX11::initTestCase()
{
    QVERIFY2(x.isConnected(), "no X server (DISPLAY)");
    QVERIFY(runtimeDir.isValid());
    // The program's palette is this process's: same platform, same theme.
    normal = clInfoBk().rgb();
    written = clYellow.rgb();
    read = readColor.rgb();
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

// The colours of the two cells tell which step was performed last, and no
// two steps in a row leave the same pair.
bool tst_SessionX11::waitFor(Step step, int timeoutMs)
{
    QRgb i = normal;
    QRgb a = normal;
    switch (step) {
    case Step::Begun:
    case Step::Counted:
        i = written;
        break;
    case Step::Drawn:
        a = written;
        break;
    case Step::Printed:
        a = read;
        break;
    case Step::Ended:
        break;
    }
    return waitForCells(x, window, i, a, timeoutMs);
}

bool tst_SessionX11::performRun(QPoint button)
{
    // Start and 31 clicks on Next, or Auto and 31 ticks of its timer: ten
    // passes of draw, print and count, then the end.
    const bool byHand = button == startButton;
    x.click(window, button);
    if (!waitFor(Step::Begun))
        return false;
    const Step pass[] = {Step::Drawn, Step::Printed, Step::Counted};
    for (int k = 0; k < 31; ++k) {
        if (byHand)
            x.click(window, nextButton);
        if (!waitFor(k == 30 ? Step::Ended : pass[k % 3]))
            return false;
    }
    return true;
}

void tst_SessionX11::closeAndExpectCleanEnd(int withinMs)
{
    QElapsedTimer clock;
    clock.start();
    x.requestClose(window);
    QVERIFY2(program->waitForFinished(withinMs),
             qPrintable(QStringLiteral("still running %1 ms after the close request").arg(clock.elapsed())));
    const QByteArray errors = program->readAllStandardError();
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QVERIFY2(errors.isEmpty(), errors.constData());
    QCOMPARE(program->exitCode(), 0);
    qInfo("ended %lld ms after the close request", clock.elapsed());
}

void tst_SessionX11::closeDuringAutomaticRun()
{
    QVERIFY(launch());
    x.click(window, autoButton);
    QVERIFY2(waitFor(Step::Begun), qPrintable(cells(x, window)));
    // One tick has come and the next countdown is running when the window closes.
    QVERIFY2(waitFor(Step::Drawn, 5000), qPrintable(cells(x, window)));
    // The run would go on for 30 more seconds; a program that waits for it,
    // or for one more tick, is not ending at once.
    closeAndExpectCleanEnd(900);
}

// The pictures of a's cell when the first numbers of a manual run have just been drawn.
QList<QImage> tst_SessionX11::firstNumbers(int count)
{
    QList<QImage> shown;
    x.click(window, startButton);
    if (!waitFor(Step::Begun))
        return {};
    for (int k = 0; k < count; ++k) {
        x.click(window, nextButton);
        if (!waitFor(Step::Drawn))
            return {};
        shown.append(x.image(window, valueOfA));
        x.click(window, nextButton);
        if (!waitFor(Step::Printed))
            return {};
        x.click(window, nextButton);
        if (!waitFor(Step::Counted))
            return {};
    }
    return shown;
}

void tst_SessionX11::launchesDrawDifferentNumbers()
{
    // Each launch seeds its generator from the clock, so two launches show
    // different numbers. Three numbers from each are compared: with 100
    // values each, two fair launches agree on all three once in a million.
    QList<QImage> launches[2];
    for (QList<QImage> &numbers : launches) {
        QVERIFY(launch());
        numbers = firstNumbers(3);
        QCOMPARE(numbers.size(), 3);
        for (const QImage &number : std::as_const(numbers))
            QVERIFY(!number.isNull());
        closeAndExpectCleanEnd(patience);
        if (QTest::currentTestFailed())
            return;
        program.reset();
    }
    QVERIFY2(launches[0] != launches[1], "two launches drew the same three numbers");
}

void tst_SessionX11::wholeSession()
{
    QVERIFY(launch());
    QVERIFY2(performRun(startButton), qPrintable(cells(x, window)));
    QVERIFY2(performRun(autoButton), qPrintable(cells(x, window)));
    x.click(window, autoButton);
    QVERIFY2(waitFor(Step::Drawn), qPrintable(cells(x, window)));
    closeAndExpectCleanEnd(patience);
}

QTEST_MAIN(tst_SessionX11)
#include "tst_session_x11.moc"
