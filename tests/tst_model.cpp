#include "Unit1_p.h"
#include "stepperfixture.h"
#include "repaintnow.h"
#include "steppermodel.h"
#include "toolkit/ttimer_p.h"
#include "toolkit/runtime_p.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttabsheet.h"
#include "toolkit/ttimer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <random>

// The window and the stepper model side by side: every event goes to both,
// and after every event the window must show what the model says, hold at
// most one countdown, and keep its screen in the shape the lesson prints.
//
// The random run is replayed by setting LESSON_MODEL_SEED (the seed it prints)
// and, to shorten it, LESSON_MODEL_EVENTS.

using Button = StepperModel::Button;
using Event = StepperModel::Event;
using EventKind = StepperModel::EventKind;

namespace {

// Every warning while the run goes on is a fault of the window.
QtMessageHandler previousHandler = nullptr;
QStringList unexpectedMessages;

void collectingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        unexpectedMessages.append(message);
    previousHandler(type, context, message);
}

// One window, one model, and the comparison of the two.
class Harness
{
public:
    explicit Harness(StepperFixture &fixture)
        : fixture(fixture)
        , form(fixture.form)
        , buttons(fixture.buttonRow())
        , normalColor(clInfoBk())
        , windowTextColor(clWindowText())
    {
    }

    // Performs the event on the window the way a user (or the timer) does,
    // and on the model; returns what went wrong, if anything.
    QString apply(const Event &event);
    QString disagreement();

    StepperModel model;
    bool copyTabShown = false;

private:
    QString click(Button button);
    QString drawnNumber();
    TColor colorOf(StepperModel::Mark mark) const;

    const StepperFixture &fixture;
    TForm1 &form;
    std::array<TBitBtn *, StepperModel::buttonCount> buttons;
    TColor normalColor;
    TColor windowTextColor;
};

QString Harness::apply(const Event &event)
{
    QString fault;
    switch (event.kind) {
    case EventKind::Click:
        fault = click(event.button);
        break;
    case EventKind::Tick: {
        const bool delivered = fixture.tick();
        if (delivered != model.countdownPending())
            return QStringLiteral("a countdown was %1 running").arg(delivered ? "" : "not");
        if (delivered)
            model.tick();
        break;
    }
    case EventKind::SwitchTab: {
        QTabBar *tabs = TabBarOf(*form.PageControl1);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(copyTabShown ? 0 : 1).center());
        copyTabShown = !copyTabShown;
        break;
    }
    }
    // The window is laid out and repainted as the event loop would do it,
    // but no tick can arrive unless the run delivers it.
    RepaintNow(form);
    if (fault.isEmpty() && model.awaitsDraw())
        fault = drawnNumber();
    if (fault.isEmpty() && !unexpectedMessages.isEmpty())
        fault = QStringLiteral("warning: ") + unexpectedMessages.join(QLatin1String(" | "));
    return fault.isEmpty() ? disagreement() : fault;
}

QString Harness::click(Button button)
{
    // Aim at the middle of the button; on the copy tab the same place is the
    // copy text, which takes the click instead.
    TBitBtn *target = buttons.at(std::size_t(button));
    const QPoint inForm = target->mapTo(&form, target->rect().center());
    QWidget *hit = form.childAt(inForm);
    if (!hit)
        return QStringLiteral("nothing under the %1 button").arg(StepperModel::name(button));
    if (!copyTabShown && hit != target)
        return QStringLiteral("%1 lies over the %2 button").arg(hit->objectName(), StepperModel::name(button));

    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&form, inForm));
    if (!copyTabShown)
        model.click(button);
    return {};
}

QString Harness::drawnNumber()
{
    const QString caption = form.z_a->caption();
    static const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]?)$"));
    if (!decimal.match(caption).hasMatch())
        return QStringLiteral("drawn number '%1' is not one of 0 to 99").arg(caption);
    model.setDrawn(caption.toInt());
    return {};
}

TColor Harness::colorOf(StepperModel::Mark mark) const
{
    switch (mark) {
    case StepperModel::Mark::Normal:
        return normalColor;
    case StepperModel::Mark::Written:
        return clYellow;
    case StepperModel::Mark::Read:
        return Lesson::readColor;
    }
    return {};
}

QString Harness::disagreement()
{
    QStringList faults;
    auto expect = [&faults](bool ok, const QString &what) {
        if (!ok)
            faults.append(what);
    };
    auto differs = [&expect](const auto &shown, const auto &wanted, const QString &what) {
        expect(shown == wanted, QStringLiteral("%1 is %2, model says %3")
                                    .arg(what, QVariant(shown).toString(),
                                         QVariant(wanted).toString()));
    };

    differs(ShownPage(*form.PageControl1) == form.TabSheet2, copyTabShown, "copy tab shown");
    for (Button button : StepperModel::buttons)
        differs(buttons.at(std::size_t(button))->isEnabled(), model.isEnabled(button),
                StepperModel::name(button));

    const int countdowns = TTimerTestAccess::countdowns(*form.Timer1);
    expect(countdowns <= 1, QStringLiteral("%1 countdowns pending").arg(countdowns));
    differs(countdowns == 1, model.countdownPending(), "countdown pending");
    differs(form.Timer1->enabled(), model.countdownPending(), "Timer1 enabled");
    differs(TForm1TestAccess::automatic(form), model.automatic(), "Auto");
    differs(TForm1TestAccess::nextStep(form), model.nextStep(), "NextStep");
    differs(form.x_i, model.i(), "x_i");
    differs(form.x_a, model.a(), "x_a");

    const QList<TLabel *> &lines = TForm1TestAccess::codeLines(form);
    for (int k = 0; k < lines.size(); ++k) {
        const int line = k + 1;
        const TColor background = line == model.highlightedLine() ? clYellow : clWhite;
        TColor text = clBlack;
        if (model.codeText() == StepperModel::CodeText::Untouched)
            text = windowTextColor;
        else if (model.codeText() == StepperModel::CodeText::Loop && line >= 6 && line <= 10)
            text = clBlue;
        expect(lines.at(k)->color() == background,
               QStringLiteral("line %1 background %2").arg(line).arg(lines.at(k)->color().name()));
        expect(lines.at(k)->fontColor() == text,
               QStringLiteral("line %1 text %2").arg(line).arg(lines.at(k)->fontColor().name()));
    }

    const std::pair<TPanel *, StepperModel::Cell> cells[] = {{form.z_i, model.cellI()},
                                                              {form.z_a, model.cellA()}};
    for (const auto &[panel, cell] : cells) {
        const QString name = panel->objectName();
        expect(panel->caption() == cell.caption,
               QStringLiteral("%1 shows '%2', model says '%3'").arg(name, panel->caption(), cell.caption));
        expect(panel->color() == colorOf(cell.mark),
               QStringLiteral("%1 on %2").arg(name, panel->color().name()));
    }

    // The screen in the shape the lesson prints: on the first line up to ten
    // three-character fields of 0 to 99 or, when nothing was printed, the
    // closing line; after the fields only the closing line.
    const QStringList screen = form.mOut->lines();
    static const QRegularExpression fields(QStringLiteral("^(?:  [0-9]| [1-9][0-9]){0,10}$"));
    expect(screen.size() <= 2, QStringLiteral("screen has %1 lines").arg(screen.size()));
    if (!screen.isEmpty()) {
        const bool printed = fields.match(screen.first()).hasMatch() && !screen.first().isEmpty();
        expect(printed || (screen.size() == 1 && screen.first() == Lesson::closingLine),
               QStringLiteral("first screen line '%1'").arg(screen.first()));
        if (screen.size() == 2)
            expect(printed && screen.at(1) == Lesson::closingLine,
                   QStringLiteral("second screen line '%1'").arg(screen.at(1)));
    }
    expect(screen == model.screen(), QStringLiteral("screen '%1', model says '%2'")
                                         .arg(screen.join(QLatin1Char('|')),
                                              model.screen().join(QLatin1Char('|'))));
    return faults.join(QLatin1String("; "));
}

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

class tst_Model : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void scripted_data();
    void scripted();
    void randomEvents();

private:
    std::unique_ptr<StepperFixture> f;
};

void tst_Model::initTestCase()
{
    previousHandler = qInstallMessageHandler(collectingHandler);
}

void tst_Model::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void tst_Model::init()
{
    unexpectedMessages.clear();
    f = std::make_unique<StepperFixture>();
    QVERIFY(f->show());
}

void tst_Model::cleanup()
{
    f.reset();
}

void tst_Model::scripted_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<StepperModel::Mode>("endMode");
    QTest::addColumn<int>("printed");

    using M = StepperModel::Mode;
    QTest::newRow("disabled buttons at start") << "Next Stop Pause tick" << M::Idle << 0;
    QTest::newRow("whole manual run") << "Start Next*31" << M::Idle << 10;
    QTest::newRow("buttons after the end") << "Start Next*31 Next Stop Pause tick" << M::Idle << 10;
    QTest::newRow("second run clears the screen") << "Start Next*31 Start Next*6" << M::Manual << 2;
    QTest::newRow("stop at once") << "Start Stop" << M::Idle << 0;
    QTest::newRow("stop mid run") << "Start Next*7 Stop Next" << M::Idle << 2;
    QTest::newRow("whole automatic run") << "Auto tick*31 tick" << M::Idle << 10;
    QTest::newRow("pause right after start") << "Start Pause Next tick*3" << M::Automatic << 1;
    QTest::newRow("pause twice") << "Auto tick Pause tick Next Next Pause tick*2" << M::Automatic << 2;
    QTest::newRow("stop during automatic run") << "Auto tick*5 Stop tick" << M::Idle << 2;
    QTest::newRow("copy tab during automatic run")
        << "Auto tick tab tick*3 Stop Pause tab tick" << M::Automatic << 2;
    QTest::newRow("automatic run after a manual one") << "Start Next*9 Stop Auto tick*31" << M::Idle << 10;
}

void tst_Model::scripted()
{
    QFETCH(QString, script);
    QFETCH(StepperModel::Mode, endMode);
    QFETCH(int, printed);

    const QList<Event> events = StepperModel::parseScript(script);
    QVERIFY(!events.isEmpty());
    Harness harness(*f);
    QCOMPARE(harness.disagreement(), QString());
    for (int k = 0; k < events.size(); ++k) {
        const QString fault = harness.apply(events.at(k));
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("after event %1 (%2): %3")
                                                 .arg(k + 1).arg(StepperModel::describe(events.at(k)), fault)));
    }
    QCOMPARE(harness.model.mode(), endMode);
    const QString first = f->screen().value(0);
    QCOMPARE(first == Lesson::closingLine ? 0 : first.size() / 3, printed);
}

void tst_Model::randomEvents()
{
    const quint64 seed = seedFromEnvironment();
    const int count = eventsFromEnvironment(100000);
    qInfo("seed %llu, %d events (replay: LESSON_MODEL_SEED=%llu)", seed, count, seed);
    ProgramRandom() = SeededGenerator(seed);
    std::mt19937_64 random(seed);

    // Steps and ticks come often and Stop seldom, so that runs often reach
    // their end; every button is also clicked while it is off.
    struct Choice
    {
        Event event;
        double weight;
    };
    const Choice choices[] = {
        {{EventKind::Click, Button::Start}, 2},  {{EventKind::Click, Button::Next}, 10},
        {{EventKind::Click, Button::Stop}, 1},   {{EventKind::Click, Button::Auto}, 2},
        {{EventKind::Click, Button::Pause}, 2},  {{EventKind::Tick, Button::Start}, 10},
        {{EventKind::SwitchTab, Button::Start}, 1},
    };
    std::vector<double> weights;
    for (const Choice &choice : choices)
        weights.push_back(choice.weight);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());

    Harness harness(*f);
    QCOMPARE(harness.disagreement(), QString());
    QStringList recent;
    int runsEnded = 0;
    int disabledClicks = 0;
    int ticks = 0;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < count; ++k) {
        Event event = choices[pick(random)].event;
        if (event.kind == EventKind::Tick && !harness.model.countdownPending())
            event = {EventKind::Click, Button::Next};

        const StepperModel::Mode before = harness.model.mode();
        const bool clickOnDisabled = event.kind == EventKind::Click && !harness.copyTabShown
                                     && !harness.model.isEnabled(event.button);
        recent.append(StepperModel::describe(event));
        if (recent.size() > 16)
            recent.removeFirst();

        const QString fault = harness.apply(event);
        QVERIFY2(fault.isEmpty(),
                 qPrintable(QStringLiteral("seed %1, event %2 of %3 (last events: %4): %5")
                                .arg(seed).arg(k + 1).arg(count)
                                .arg(recent.join(QLatin1Char(' ')), fault)));

        disabledClicks += clickOnDisabled;
        ticks += event.kind == EventKind::Tick;
        runsEnded += before != StepperModel::Mode::Idle && harness.model.mode() == StepperModel::Mode::Idle
                     && harness.model.screen().value(0).size() == 30;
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

QTEST_MAIN(tst_Model)
#include "tst_model.moc"
