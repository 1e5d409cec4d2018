#include "lesson.h"
#include "sessionwindow.h"
#include "xdriver.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>

// Runs the Windows build of the program under Wine on the X server and uses
// it from outside (make windows-check): a whole run by clicks on Start and
// Next, the screen's text read back through the clipboard with Ctrl+A and
// Ctrl+C as a learner would copy it, then the window closed as a user closes
// it. Wine shows the window's client area as the X window, so its size is
// the client area's.
//
// LESSON_WINDOWS_PROGRAM is the .exe to run, LESSON_WINE the Wine loader
// (Debian's wine64 when not given), LESSON_WINDOWS_PICTURE where to leave a
// picture of the window at the end of the run; the Wine prefix (WINEPREFIX)
// is made ready by scripts/check-windows.

namespace {

using namespace SessionWindow;

// Wine starts its services with the first program: many seconds on a
// loaded machine.
constexpr int patience = 120000;

} // namespace

class tst_SessionWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void manualRun();

private:
    void click(QPoint at);

    XDriver x;
    QString program;
    std::unique_ptr<QProcess> wine;
    xcb_window_t window = XCB_NONE;
};

void tst_SessionWine::initTestCase()
{
    QVERIFY2(x.isConnected(), "no X server (DISPLAY)");
    program = qEnvironmentVariable("LESSON_WINDOWS_PROGRAM");
    QVERIFY2(QFileInfo(program).isFile(), "LESSON_WINDOWS_PROGRAM names no program");
}

void tst_SessionWine::cleanupTestCase()
{
    if (wine && wine->state() != QProcess::NotRunning) {
        wine->kill();
        wine->waitForFinished();
    }
}

// Wine drops a press that comes with the pointer's move onto another
// control: the pointer gets there first, as a user's hand does.
void tst_SessionWine::click(QPoint at)
{
    x.moveTo(window, at);
    QThread::msleep(200);
    x.click(window, at);
}

void tst_SessionWine::manualRun()
{
    wine = std::make_unique<QProcess>();
    wine->start(qEnvironmentVariable("LESSON_WINE", QStringLiteral("/usr/lib/wine/wine64")), {program});
    QVERIFY(wine->waitForStarted());
    window = x.waitForWindow(QFileInfo(program).fileName().toLatin1(), patience);
    QVERIFY2(window != XCB_NONE, wine->readAllStandardError().constData());
    QCOMPARE(x.title(window), Lesson::title);
    QCOMPARE(x.size(window), QSize(854, 533));

    // The cells' resting colour is Windows' tooltip colour, Wine's own here,
    // read once the window has been painted: the unpainted window is black.
    QRgb normal = 0;
    QTRY_VERIFY_WITH_TIMEOUT((normal = x.pixel(window, cellI)) == x.pixel(window, cellA)
                                 && normal != qRgb(0, 0, 0),
                             patience);
    const CellColours colours = {normal, clYellow.rgb(), Lesson::readColor.rgb()};
    for (int step = 0; step <= runSteps; ++step) {
        click(step == 0 ? startButton : nextButton);
        QVERIFY2(waitForCells(x, window, colours.afterStep(step), patience),
                 qPrintable(QStringLiteral("after step %1: ").arg(step) + cells(x, window)));
    }

    const QString picture = qEnvironmentVariable("LESSON_WINDOWS_PICTURE");
    if (!picture.isEmpty())
        QVERIFY2(x.grab(window).save(picture), qPrintable(picture));

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    click(screen);
    x.key('a', true);
    x.key('c', true);
    QTRY_VERIFY_WITH_TIMEOUT(!clipboard->text().isEmpty(), 10000);
    const QStringList lines =
        clipboard->text().remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Ten numbers of 0 to 99, each right-aligned in three characters.
    QVERIFY2(QRegularExpression(QStringLiteral("^(  \\d| [1-9]\\d){10}$")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], Lesson::closingLine);

    QElapsedTimer clock;
    clock.start();
    x.requestClose(window);
    QVERIFY2(wine->waitForFinished(patience), wine->readAllStandardError().constData());
    QCOMPARE(wine->exitStatus(), QProcess::NormalExit);
    QCOMPARE(wine->exitCode(), 0);
    qInfo("ended %lld ms after the close request", clock.elapsed());
}

QTEST_MAIN(tst_SessionWine)
#include "tst_session_wine.moc"
