#include "stepperfixture.h"
#include "timeraccess.h"
#include "toolkit/runtime.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/ttabsheet.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QThread>

#include <memory>

class tst_AutoRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wholeRunByTicks();
    void pauseStepResume();
    void pauseTurnsManualRunAutomatic();
    void stopEndsAutomaticRunAtOnce();
    void switchingTabsChangesNothing();
    void tickFollowsStepAfterOneSecond();
    void countdownStartsWhenTheStepHasEnded();

private:
    std::unique_ptr<StepperFixture> f;
};

void tst_AutoRun::init()
{
    f = std::make_unique<StepperFixture>();
    QVERIFY(f->show());
}

void tst_AutoRun::cleanup()
{
    f.reset();
}

void tst_AutoRun::wholeRunByTicks()
{
    f->click(QStringLiteral("Auto"));
    // State 0 is shown at once.
    QCOMPARE(f->highlighted(), 6);
    QCOMPARE(f->form.z_i->caption(), QStringLiteral("1"));
    QVERIFY(f->form.Timer1->enabled());

    QString printed;
    int ticks = 0;
    while (f->tick()) {
        ++ticks;
        if (f->highlighted() == 8)
            printed += Format3d(f->form.x_a);
        if (ticks < 31) {
            QCOMPARE(f->buttons(), automaticButtons);
            QVERIFY(f->form.Timer1->enabled());
        }
        QVERIFY(ticks <= 31);
    }
    QCOMPARE(ticks, 31);
    QCOMPARE(f->screen(), (QStringList{printed, Lesson::closingLine}));
    QCOMPARE(printed.size(), 30);
    QCOMPARE(f->buttons(), idleButtons);
    QCOMPARE(f->highlighted(), 0);
    QCOMPARE(f->form.z_i->caption(), QStringLiteral("?!"));
    QVERIFY(!TForm1TestAccess::automatic(f->form));
}

void tst_AutoRun::pauseStepResume()
{
    f->click(QStringLiteral("Auto"));
    QVERIFY(f->tick());
    QVERIFY(f->tick());
    QCOMPARE(f->highlighted(), 9);
    const QStringList screen = f->screen();

    f->click(QStringLiteral("Pause"));
    QVERIFY(!f->form.Timer1->enabled());
    QCOMPARE(f->buttons(), manualButtons);
    QVERIFY(!f->tick());
    QCOMPARE(f->highlighted(), 9);

    // Next while paused performs one step and leaves the timer off.
    f->click(QStringLiteral("Next"));
    QCOMPARE(f->highlighted(), 6);
    QCOMPARE(f->form.z_i->caption(), QStringLiteral("2"));
    QVERIFY(!f->form.Timer1->enabled());
    QCOMPARE(f->screen(), screen);

    // Pause again resumes, with a fresh countdown from the press.
    f->click(QStringLiteral("Pause"));
    QCOMPARE(f->buttons(), automaticButtons);
    QVERIFY(f->form.Timer1->enabled());
    QVERIFY(f->form.Timer1->remainingTime() > 950);
    QVERIFY(f->tick());
    QCOMPARE(f->highlighted(), 8);
    QVERIFY(f->form.Timer1->enabled());
}

void tst_AutoRun::pauseTurnsManualRunAutomatic()
{
    f->click(QStringLiteral("Start"));
    QVERIFY(!f->form.Timer1->enabled());
    f->click(QStringLiteral("Pause"));
    QCOMPARE(f->buttons(), automaticButtons);
    QVERIFY(f->form.Timer1->enabled());
    // Next is off now: a click on it does not step.
    f->click(QStringLiteral("Next"));
    QCOMPARE(f->highlighted(), 6);
    QVERIFY(f->tick());
    QCOMPARE(f->highlighted(), 8);
    QVERIFY(f->tick());
    QCOMPARE(f->highlighted(), 9);
}

void tst_AutoRun::stopEndsAutomaticRunAtOnce()
{
    f->click(QStringLiteral("Auto"));
    QVERIFY(f->tick());
    QVERIFY(f->tick());
    const QString printed = f->screen().value(0);
    QCOMPARE(printed.size(), 3);

    QSignalSpy ticks(f->form.Timer1, &TTimer::tick);
    f->click(QStringLiteral("Stop"));
    QVERIFY(!f->form.Timer1->enabled());
    QCOMPARE(f->screen(), (QStringList{printed, Lesson::closingLine}));
    QCOMPARE(f->buttons(), idleButtons);
    QVERIFY(!f->tick());
    // Nothing is left counting down either.
    QTest::qWait(1200);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(f->screen(), (QStringList{printed, Lesson::closingLine}));
}

void tst_AutoRun::switchingTabsChangesNothing()
{
    f->click(QStringLiteral("Auto"));
    QVERIFY(f->tick());
    QTabBar *tabs = f->form.PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(f->form.PageControl1->activePage(), f->form.TabSheet2);
    QVERIFY(f->form.Timer1->enabled());
    QVERIFY(TForm1TestAccess::automatic(f->form));
    QVERIFY(f->tick());
    QCOMPARE(f->highlighted(), 9);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCOMPARE(f->form.PageControl1->activePage(), f->form.Демонстрация);
    QCOMPARE(f->buttons(), automaticButtons);
    QVERIFY(f->tick());
    QCOMPARE(f->highlighted(), 6);
}

void tst_AutoRun::tickFollowsStepAfterOneSecond()
{
    QList<qint64> stepsAt;
    QElapsedTimer clock;
    connect(f->form.Timer1, &TTimer::tick, this, [&] { stepsAt.append(clock.elapsed()); });

    clock.start();
    f->click(QStringLiteral("Auto"));
    const qint64 started = clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(stepsAt.size(), 2, 20000);
    // Never early; late only by what a busy machine costs, far less than
    // a second countdown would.
    const qint64 first = stepsAt.at(0) - started;
    const qint64 second = stepsAt.at(1) - stepsAt.at(0);
    QVERIFY2(first >= 995 && first < 1900, qPrintable(QString::number(first)));
    QVERIFY2(second >= 995 && second < 1900, qPrintable(QString::number(second)));
    QCOMPARE(f->highlighted(), 9);
    // The countdown now running began as the second step ended (the step is
    // recorded just after it re-armed the timer), not a countdown earlier.
    const int remaining = f->form.Timer1->remainingTime();
    const qint64 sinceStep = clock.elapsed() - stepsAt.at(1);
    QVERIFY2(remaining >= 950 - sinceStep,
             qPrintable(QStringLiteral("%1 ms left %2 ms after the step").arg(remaining).arg(sinceStep)));
    f->click(QStringLiteral("Stop"));
}

void tst_AutoRun::countdownStartsWhenTheStepHasEnded()
{
    // A tick that comes late, the event loop having been busy meanwhile, is
    // still followed by a whole second: the countdown starts anew from the
    // step, not from when the late tick was due.
    f->click(QStringLiteral("Auto"));
    QThread::msleep(400);
    QVERIFY(TTimerTestAccess::expire(*f->form.Timer1));
    QCOMPARE(f->highlighted(), 8);
    QVERIFY(f->form.Timer1->enabled());
    QVERIFY2(f->form.Timer1->remainingTime() > 900, qPrintable(QString::number(f->form.Timer1->remainingTime())));
    QCOMPARE(TTimerTestAccess::countdowns(*f->form.Timer1), 1);
}

QTEST_MAIN(tst_AutoRun)
#include "tst_autorun.moc"
