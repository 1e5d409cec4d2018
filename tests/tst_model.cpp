#include "stepperfixture.h"
#include "toolkit/runtime_p.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <random>

// The window and the stepper model side by side over a long run of random
// events: every event goes to both (the fixture sees to it), and after every
// event the window must show what the model says, hold at most one
// countdown, keep its screen in the shape the lesson prints, and warn of
// nothing. The scripted scenarios, checked the same way, are those of
// tst_stepper and tst_autorun.
//
// The run is replayed by setting LESSON_MODEL_SEED (the seed it prints) and,
// to shorten it, LESSON_MODEL_EVENTS.

namespace {

quint64 seedFromEnvironment()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("LESSON_MODEL_SEED").toULongLong(&ok);
    return ok ? seed : QRandomGenerator::global()->generate64();
}

int eventsFromEnvironment(int fallback)
{
    bool ok = false;
    const int events = qEnvironmentVariableIntValue("LESSON_MODEL_EVENTS", &ok);
    return ok && events > 0 ? events : fallback;
}

} // namespace

class tst_Model : public WindowTest
{
    Q_OBJECT

private slots:
    void randomEvents();
};

void tst_Model::randomEvents()
{
    const quint64 seed = seedFromEnvironment();
    const int count = eventsFromEnvironment(100000);
    qInfo("seed %llu, %d events (replay: LESSON_MODEL_SEED=%llu)", seed, count, seed);
    ProgramRandom() = SeededGenerator(seed);
    std::mt19937_64 random(seed);

    // Steps and ticks come often and Stop seldom, so that runs often reach
    // their end; every button is also clicked while it is off.
    using namespace Learner;
    struct Choice
    {
        Event event;
        double weight;
    };
    const Choice choices[] = {
        {Start, 2}, {Next, 10}, {Stop, 1}, {Auto, 2}, {Pause, 2}, {Tick, 10}, {OtherTab, 1},
    };
    std::vector<double> weights;
    for (const Choice &choice : choices)
        weights.push_back(choice.weight);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());

    QCOMPARE(f->disagreement(), QString());
    QStringList recent;
    int runsEnded = 0;
    int disabledClicks = 0;
    int ticks = 0;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < count; ++k) {
        Event event = choices[pick(random)].event;
        if (event.kind == Event::Kind::Tick && !f->model.countdownPending())
            event = Next;

        const StepperModel::Mode before = f->model.mode();
        const bool clickOnDisabled = event.kind == Event::Kind::Click && !f->seen().copyTabShown
                                     && !f->model.isEnabled(event.button);
        recent.append(event.describe());
        if (recent.size() > 16)
            recent.removeFirst();

        const QString fault = f->perform(event);
        QVERIFY2(fault.isEmpty(),
                 qPrintable(QStringLiteral("seed %1, event %2 of %3 (last events: %4): %5")
                                .arg(seed).arg(k + 1).arg(count)
                                .arg(recent.join(QLatin1Char(' ')), fault)));

        disabledClicks += clickOnDisabled;
        ticks += event.kind == Event::Kind::Tick;
        runsEnded += before != StepperModel::Mode::Idle && f->model.mode() == StepperModel::Mode::Idle
                     && f->model.screen().value(0).size() == 30;
    }
    qInfo("%d events in %lld ms: %d ticks, %d clicks on disabled buttons, %d runs printed all ten",
          count, clock.elapsed(), ticks, disabledClicks, runsEnded);
    if (count >= 100000) {
        // A run of this length that never finished a lesson program, clicked a
        // disabled button or ticked has not tested the stepper.
        QVERIFY(runsEnded > 0);
        QVERIFY(disabledClicks > 0);
        QVERIFY(ticks > 0);
    }
}

LESSON_TEST_MAIN(tst_Model)
#include "tst_model.moc"
