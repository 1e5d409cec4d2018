#include "stepperfixture.h"
#include "toolkit/ttimer_p.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>


using namespace Learner;

// The lesson program performed by the timer: Auto, Pause and Stop, every
// event checked against the stepper model as it happens.
class tst_AutoRun : public WindowTest
{
    Q_OBJECT

private slots:
    void scenarios_data();
    void scenarios();
    void nothingTicksAfterStop();
    void tickFollowsStepAfterOneSecond();
    void countdownStartsWhenTheStepHasEnded();
};

void tst_AutoRun::scenarios_data()
{
    addScenarioColumns();

    // Every tick in them must find a countdown running.
    const QString none = Lesson::noValue;
    QTest::newRow("Auto shows the loop's start at once") << Script{Auto} << automaticButtons << 6 << "1" << 0 << false;
    QTest::newRow("whole run in ticks, one a step") << Script{Auto, Tick * stepsToTheEnd} << idleButtons << 0 << none << 10 << true;
    QTest::newRow("no tick after the whole run") << Script{Auto, Tick * stepsToTheEnd, Tick} << idleButtons << 0 << none << 10
                                                 << true;
    QTest::newRow("Pause after a number is printed")
        << Script{Auto, Tick * 2, Pause} << manualButtons << 9 << "1" << 1 << false;
    QTest::newRow("Next while paused performs one step")
        << Script{Auto, Tick * 2, Pause, Next} << manualButtons << 6 << "2" << 1 << false;
    QTest::newRow("Pause again resumes")
        << Script{Auto, Tick * 2, Pause, Next, Pause, Tick} << automaticButtons << 8 << "2" << 1 << false;
    QTest::newRow("Pause twice, with steps by hand between")
        << Script{Auto, Tick, Pause, Tick, Next, Next, Pause, Tick * 2} << automaticButtons << 9 << "2" << 2 << false;
    QTest::newRow("Pause turns a manual run automatic") << Script{Start, Pause} << automaticButtons << 6 << "1" << 0
                                                        << false;
    QTest::newRow("Next is off in the run Pause made automatic")
        << Script{Start, Pause, Next} << automaticButtons << 6 << "1" << 0 << false;
    QTest::newRow("ticks step the run Pause made automatic")
        << Script{Start, Pause, Next, Tick * 2} << automaticButtons << 9 << "1" << 1 << false;
    QTest::newRow("Stop ends an automatic run at once")
        << Script{Auto, Tick * 2, Stop} << idleButtons << 0 << none << 1 << true;
    QTest::newRow("Stop while paused") << Script{Auto, Pause, Stop} << idleButtons << 0 << none << 0 << true;
    QTest::newRow("Stop and no tick after it") << Script{Auto, Tick * 5, Stop, Tick} << idleButtons << 0 << none << 2
                                               << true;
    QTest::newRow("disabled Start, Next and Auto while automatic")
        << Script{Auto, Start, Next, Auto} << automaticButtons << 6 << "1" << 0 << false;
    QTest::newRow("the copy tab leaves the run going")
        << Script{Auto, Tick, OtherTab, Tick} << automaticButtons << 9 << "1" << 1 << false;
    QTest::newRow("back on the lesson tab the run goes on")
        << Script{Auto, Tick, OtherTab, Tick, OtherTab, Tick} << automaticButtons << 6 << "2" << 1 << false;
    QTest::newRow("clicks on the copy tab reach no button")
        << Script{Auto, Tick, OtherTab, Tick * 3, Stop, Pause, OtherTab, Tick} << automaticButtons << 9 << "2" << 2
        << false;
    QTest::newRow("automatic run after a manual one")
        << Script{Start, Next * 9, Stop, Auto, Tick * stepsToTheEnd} << idleButtons << 0 << none << 10 << true;
}

void tst_AutoRun::scenarios()
{
    f->runScenarioRow();
}

void tst_AutoRun::nothingTicksAfterStop()
{
    QCOMPARE(f->run({Auto, Tick * 2}), QString());
    const QStringList screen = {screenFields({f->form.x_a}), Lesson::closingLine};

    // Not even a countdown started later, once the Stop has been handled.
    QSignalSpy ticks(f->form.Timer1, &TTimer::tick);
    QCOMPARE(f->run(Stop), QString());
    QTest::qWait(1200);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(f->screen(), screen);
}

void tst_AutoRun::tickFollowsStepAfterOneSecond()
{
    QList<qint64> stepsAt;
    QElapsedTimer clock;
    connect(f->form.Timer1, &TTimer::tick, this, [&] { stepsAt.append(clock.elapsed()); });

    // The clock starts before the click, in which the countdown starts.
    clock.start();
    QCOMPARE(f->run(Auto), QString());
    QTRY_COMPARE_WITH_TIMEOUT(stepsAt.size(), 2, 20000);
    // Never early; late only by what a busy machine costs, far less than
    // a second countdown would.
    const qint64 first = stepsAt.at(0);
    const qint64 second = stepsAt.at(1) - stepsAt.at(0);
    QVERIFY2(first >= 995 && first < 1900, qPrintable(QString::number(first)));
    QVERIFY2(second >= 995 && second < 1900, qPrintable(QString::number(second)));
    QCOMPARE(f->highlighted(), 9);
    // The countdown now running began as the second step ended (the step is
    // recorded just after it re-armed the timer), not a countdown earlier.
    const int remaining = TTimerTestAccess::timer(*f->form.Timer1).remainingTime();
    const qint64 sinceStep = clock.elapsed() - stepsAt.at(1);
    QVERIFY2(remaining >= 950 - sinceStep,
             qPrintable(QStringLiteral("%1 ms left %2 ms after the step").arg(remaining).arg(sinceStep)));
    // The model was not told of the real ticks: Stop as a plain click.
    QTest::mouseClick(f->form.bbStop, Qt::LeftButton);
}

void tst_AutoRun::countdownStartsWhenTheStepHasEnded()
{
    // A tick that comes late, the event loop having been busy meanwhile, is
    // still followed by a whole second: the countdown starts anew from the
    // step, not from when the late tick was due.
    QCOMPARE(f->run(Auto), QString());
    QThread::msleep(400);
    QElapsedTimer sinceTick;
    sinceTick.start();
    QCOMPARE(f->run(Tick), QString());
    const int remaining = TTimerTestAccess::timer(*f->form.Timer1).remainingTime();
    const qint64 taken = sinceTick.elapsed();
    QCOMPARE(f->highlighted(), 8);
    QVERIFY2(remaining >= 1000 - taken - 1,
             qPrintable(QStringLiteral("%1 ms left %2 ms after the tick").arg(remaining).arg(taken)));
    QCOMPARE(TTimerTestAccess::countdowns(*f->form.Timer1), 1);
}

LESSON_TEST_MAIN(tst_AutoRun)
#include "tst_autorun.moc"
