#include "stepperfixture.h"
#include "testmain.h"

#include <QMap>
#include <QTest>

#include <array>

using namespace Learner;

// The lesson program performed by hand: Start, Next and Stop, every event
// checked against the stepper model as it happens.
class tst_Stepper : public WindowTest
{
    Q_OBJECT

private slots:
    void manualRun_data();
    void manualRun();
    void scenarios_data();
    void scenarios();
    void afterTheEnd();
    void everyRunDrawsNewNumbers();
    void printedNumbersCoverTheRange();
    void drawnNumbersAreEvenlySpread();

private:
    QList<int> runToEnd();
};

// Every step of a run by hand as the lesson data has it: Start, then Next
// until the run ends, each press checked against its step.
void tst_Stepper::manualRun_data()
{
    QTest::addColumn<Script>("presses");
    QTest::addColumn<Lesson::Step>("step");

    Script presses;
    const QList<Lesson::Step> &run = Lesson::manualRun();
    for (qsizetype k = 0; k < run.size(); ++k) {
        const Lesson::Step &step = run.at(k);
        const qsizetype button = Lesson::captions.indexOf(step.press);
        Q_ASSERT(button >= 0);
        presses = Script{presses, Click(StepperModel::buttons.at(std::size_t(button)))};
        QTest::addRow("press %lld, %s: line %d, i %s", qlonglong(k + 1), qPrintable(step.press), step.line,
                      qPrintable(step.i.caption))
            << presses << step;
    }
}

void tst_Stepper::manualRun()
{
    QFETCH(Script, presses);
    QFETCH(Lesson::Step, step);

    // The task line, said once the window is active, out of the way first.
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QTRY_COMPARE(f->said(), QStringList{Lesson::task});
    QCOMPARE(f->run(presses), QString());
    const int drawnLast = f->drawnInRun.value(f->drawnInRun.size() - 1, -1);
    const QList<int> printed = f->drawnInRun.mid(0, step.printed);

    QCOMPARE(f->highlighted(), step.line);
    QCOMPARE(f->blueLines(), step.blue);
    QCOMPARE(f->seen().i, (CellSeen{step.i.caption, step.i.mark}));
    QCOMPARE(f->seen().a, (CellSeen{Lesson::filled(step.a.caption, drawnLast, printed), step.a.mark}));
    QStringList screen;
    if (step.printed > 0)
        screen.append(screenFields(printed));
    if (step.ended)
        screen.append(Lesson::closingLine);
    QCOMPARE(f->screen(), screen);
    QCOMPARE(f->buttons(), step.buttons);
    QCOMPARE(TTimerTestAccess::countdowns(*f->form.Timer1), 0);
    QTRY_COMPARE(f->said().value(f->said().size() - 1), Lesson::filled(step.says, drawnLast, printed));
}

// A whole manual run; the numbers it drew.
QList<int> tst_Stepper::runToEnd()
{
    const qsizetype before = f->drawn.size();
    const QString fault = f->run({Start, Next * stepsToTheEnd});
    if (!fault.isEmpty())
        QTest::qFail(qPrintable(fault), __FILE__, __LINE__);
    return f->drawn.mid(before);
}

void tst_Stepper::scenarios_data()
{
    addScenarioColumns();

    const QString none = Lesson::noValue;
    QTest::newRow("start of the program") << Script{} << idleButtons << 0 << none << 0 << false;
    QTest::newRow("Start") << Script{Start} << manualButtons << 6 << "1" << 0 << false;
    QTest::newRow("disabled Next, Stop, Pause and no tick when idle")
        << Script{Next, Stop, Pause, Tick} << idleButtons << 0 << none << 0 << false;
    QTest::newRow("disabled Start and Auto while manual")
        << Script{Start, Start, Auto} << manualButtons << 6 << "1" << 0 << false;
    QTest::newRow("Stop right after Start") << Script{Start, Stop} << idleButtons << 0 << none << 0 << true;
    QTest::newRow("Stop mid run keeps the numbers printed")
        << Script{Start, Next * 7, Stop, Next} << idleButtons << 0 << none << 2 << true;
    QTest::newRow("whole manual run") << Script{Start, Next * stepsToTheEnd} << idleButtons << 0 << none << 10 << true;
    QTest::newRow("buttons after the end")
        << Script{Start, Next * stepsToTheEnd, Next, Stop, Pause, Tick} << idleButtons << 0 << none << 10 << true;
    QTest::newRow("Start after a finished run clears the screen")
        << Script{Start, Next * stepsToTheEnd, Start} << manualButtons << 6 << "1" << 0 << false;
    QTest::newRow("second run from i = 1") << Script{Start, Next * stepsToTheEnd, Start, Next * 6}
                                           << manualButtons << 6 << "3" << 2 << false;
    QTest::newRow("Stop right after Start after a finished run")
        << Script{Start, Next * stepsToTheEnd, Start, Stop} << idleButtons << 0 << none << 0 << true;
}

void tst_Stepper::scenarios()
{
    f->runScenarioRow();
}

void tst_Stepper::afterTheEnd()
{
    const QList<int> drawn = runToEnd();
    QCOMPARE(drawn.size(), 10);
    QCOMPARE(f->screen(), (QStringList{screenFields(drawn), Lesson::closingLine}));
    QCOMPARE(f->screen().first().size(), 30);
    QCOMPARE(f->highlighted(), 0);
    QCOMPARE(f->blueLines(), QList<int>{});
    for (TLabel *code : TForm1TestAccess::codeLines(f->form))
        QCOMPARE(TextColourOf(code), QColor(clBlack));
    QCOMPARE(f->seen().i, (CellSeen{Lesson::noValue, Mark::Normal}));
    QCOMPARE(f->seen().a, (CellSeen{Lesson::noValue, Mark::Normal}));
    QCOMPARE(f->buttons(), idleButtons);
    QCOMPARE(f->form.x_i, 11);
    QCOMPARE(f->form.x_a, drawn.last());
}

void tst_Stepper::everyRunDrawsNewNumbers()
{
    const QList<int> first = runToEnd();
    const QList<int> second = runToEnd();
    QCOMPARE(first.size(), 10);
    QCOMPARE(second.size(), 10);
    // Ten numbers from 0 to 99 repeat by chance once in 10^20 runs.
    QVERIFY2(first != second, "a new run repeated the previous run's numbers");
}

void tst_Stepper::printedNumbersCoverTheRange()
{
    // Sooner or later the window draws every number from 0 to 99: a draw from
    // a range one short (no 99) or shifted by one (no 0) never does. A fair
    // draw leaves one of the hundred out of 5,000 numbers once in 10^19.
    // Each number shows in the cell of a as its decimal (the fixture reads
    // it there) and on the screen right-aligned in a field three places wide.
    QMap<int, QString> fieldOf;
    for (int run = 0; run < 500 && fieldOf.size() < 100; ++run) {
        const QList<int> drawn = runToEnd();
        QCOMPARE(drawn.size(), 10);
        const QString printed = f->screen().value(0);
        QCOMPARE(printed.size(), 30);
        for (int field = 0; field < 10; ++field) {
            QCOMPARE(printed.mid(3 * field, 3), QString::number(drawn.at(field)).rightJustified(3, QLatin1Char(' ')));
            fieldOf.insert(drawn.at(field), printed.mid(3 * field, 3));
        }
    }
    QCOMPARE(fieldOf.size(), 100);
    QCOMPARE(fieldOf.value(0), QStringLiteral("  0"));
    QCOMPARE(fieldOf.value(7), QStringLiteral("  7"));
    QCOMPARE(fieldOf.value(10), QStringLiteral(" 10"));
    QCOMPARE(fieldOf.value(42), QStringLiteral(" 42"));
    QCOMPARE(fieldOf.value(99), QStringLiteral(" 99"));
}

void tst_Stepper::drawnNumbersAreEvenlySpread()
{
    // Over 300 runs every number from 0 to 99 comes about equally often.
    // Chi-square over the 100 numbers with 99 degrees of freedom: mean 99,
    // deviation about 14. A bound of 250 is over ten deviations away, so a
    // fair draw never trips it, while one that favours some numbers (a
    // modulo of a narrow raw range, a sum of two draws) lands far beyond it.
    std::array<int, 100> counts{};
    int draws = 0;
    for (int run = 0; run < 300; ++run) {
        const QList<int> drawn = runToEnd();
        QCOMPARE(drawn.size(), 10);
        for (int number : drawn)
            ++counts[std::size_t(number)];
        draws += int(drawn.size());
    }
    const double expected = draws / 100.0;
    double chiSquare = 0;
    for (int count : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    QVERIFY2(chiSquare < 250, qPrintable(QString::number(chiSquare)));
}

LESSON_TEST_MAIN(tst_Stepper)
#include "tst_stepper.moc"
