#include "stepperfixture.h"
#include "steppermodel.h"
#include "toolkit/ttimer_p.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/ttabsheet.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QThread>

#include <memory>

using EventKind = StepperModel::EventKind;

class tst_AutoRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scripted_data();
    void scripted();
    void nothingTicksAfterStop();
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

void tst_AutoRun::scripted_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("i");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<int>("printed");
    QTest::addColumn<bool>("ended");

    // Scripts in the words of StepperModel::parseScript; every tick in them
    // must find a countdown running. What the window shows at the end: the
    // highlighted line, the cell of i, the buttons, how many of the numbers
    // drawn are on the screen and whether the closing line follows them.
    QTest::newRow("Auto shows the loop's start at once") << "Auto" << 6 << "1" << automaticButtons << 0 << false;
    QTest::newRow("whole run in 31 ticks") << "Auto tick*31" << 0 << "?!" << idleButtons << 10 << true;
    QTest::newRow("Pause after a number is printed")
        << "Auto tick*2 Pause" << 9 << "1" << manualButtons << 1 << false;
    QTest::newRow("Next while paused performs one step")
        << "Auto tick*2 Pause Next" << 6 << "2" << manualButtons << 1 << false;
    QTest::newRow("Pause again resumes")
        << "Auto tick*2 Pause Next Pause tick" << 8 << "2" << automaticButtons << 1 << false;
    QTest::newRow("Pause turns a manual run automatic") << "Start Pause" << 6 << "1" << automaticButtons << 0 << false;
    QTest::newRow("Next is off in the run Pause made automatic")
        << "Start Pause Next" << 6 << "1" << automaticButtons << 0 << false;
    QTest::newRow("ticks step the run Pause made automatic")
        << "Start Pause Next tick*2" << 9 << "1" << automaticButtons << 1 << false;
    QTest::newRow("Stop ends an automatic run at once") << "Auto tick*2 Stop" << 0 << "?!" << idleButtons << 1 << true;
    QTest::newRow("the copy tab leaves the run going")
        << "Auto tick tab tick" << 9 << "1" << automaticButtons << 1 << false;
    QTest::newRow("back on the lesson tab the run goes on")
        << "Auto tick tab tick tab tick" << 6 << "2" << automaticButtons << 1 << false;
}

void tst_AutoRun::scripted()
{
    QFETCH(QString, script);
    QFETCH(int, line);
    QFETCH(QString, i);
    QFETCH(QString, buttons);
    QFETCH(int, printed);
    QFETCH(bool, ended);

    const QList<StepperModel::Event> events = StepperModel::parseScript(script);
    QVERIFY(!events.isEmpty());
    QTabBar *tabs = TabBarOf(*f->form.PageControl1);
    bool copyTabShown = false;
    QList<int> drawn;
    for (int k = 0; k < events.size(); ++k) {
        const StepperModel::Event &event = events.at(k);
        const QString after = QStringLiteral("after event %1 (%2): ").arg(k + 1).arg(StepperModel::describe(event));
        const bool wasAutomatic = TForm1TestAccess::automatic(f->form);
        const int before = f->highlighted();
        switch (event.kind) {
        case EventKind::Click:
            f->click(StepperModel::name(event.button));
            break;
        case EventKind::Tick:
            QVERIFY2(f->tick(), qPrintable(after + QStringLiteral("no countdown was running")));
            break;
        case EventKind::SwitchTab:
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(copyTabShown ? 0 : 1).center());
            copyTabShown = !copyTabShown;
            QCOMPARE(ShownPage(*f->form.PageControl1),
                     copyTabShown ? f->form.TabSheet2 : f->form.Демонстрация);
            break;
        }
        if (f->highlighted() == 8 && before != 8)
            drawn.append(f->form.x_a);

        // One countdown runs exactly while the run is automatic, and then
        // only Stop and Pause are on; a run turned automatic waits a whole
        // second for its first tick.
        const bool automatic = TForm1TestAccess::automatic(f->form);
        QVERIFY2(f->form.Timer1->enabled() == automatic,
                 qPrintable(after + QStringLiteral("Timer1 enabled: %1").arg(f->form.Timer1->enabled())));
        const int countdowns = TTimerTestAccess::countdowns(*f->form.Timer1);
        QVERIFY2(countdowns == (automatic ? 1 : 0),
                 qPrintable(after + QStringLiteral("%1 countdowns").arg(countdowns)));
        QVERIFY2((f->buttons() == automaticButtons) == automatic, qPrintable(after + f->buttons()));
        if (automatic && !wasAutomatic)
            QVERIFY2(TTimerTestAccess::timer(*f->form.Timer1).remainingTime() > 950,
                     qPrintable(after + QString::number(TTimerTestAccess::timer(*f->form.Timer1).remainingTime())));
    }

    QCOMPARE(f->highlighted(), line);
    QCOMPARE(f->form.z_i->caption(), i);
    QCOMPARE(f->buttons(), buttons);
    QVERIFY(drawn.size() >= printed);
    QStringList screen;
    if (printed > 0)
        screen.append(screenFields(drawn.mid(0, printed)));
    if (ended)
        screen.append(Lesson::closingLine);
    QCOMPARE(f->screen(), screen);
}

void tst_AutoRun::nothingTicksAfterStop()
{
    f->click(QStringLiteral("Auto"));
    QVERIFY(f->tick());
    QVERIFY(f->tick());
    const QStringList screen = {screenFields({f->form.x_a}), Lesson::closingLine};

    // Not even a countdown started later, once the Stop has been handled.
    QSignalSpy ticks(f->form.Timer1, &TTimer::tick);
    f->click(QStringLiteral("Stop"));
    QTest::qWait(1200);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(f->screen(), screen);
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
    const int remaining = TTimerTestAccess::timer(*f->form.Timer1).remainingTime();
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
    QVERIFY(f->tick());
    QCOMPARE(f->highlighted(), 8);
    QVERIFY(f->form.Timer1->enabled());
    QVERIFY2(TTimerTestAccess::timer(*f->form.Timer1).remainingTime() > 900, qPrintable(QString::number(TTimerTestAccess::timer(*f->form.Timer1).remainingTime())));
    QCOMPARE(TTimerTestAccess::countdowns(*f->form.Timer1), 1);
}

QTEST_MAIN(tst_AutoRun)
#include "tst_autorun.moc"
