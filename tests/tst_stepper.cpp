#include "stepperfixture.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

const QList<int> loopBody = {6, 7, 8, 9, 10};

} // namespace

class tst_Stepper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void manualRun_data();
    void manualRun();
    void afterTheEnd();
    void buttonStates_data();
    void buttonStates();
    void stopRightAfterStart();
    void stopMidRunKeepsNumbers();
    void restartAfterFinishedRun();
    void everyRunDrawsNewNumbers();
    void printedNumbersCoverTheRange();

private:
    QList<int> runToEnd();

    std::unique_ptr<StepperFixture> f;
};

void tst_Stepper::init()
{
    f = std::make_unique<StepperFixture>();
    QVERIFY(f->show());
}

void tst_Stepper::cleanup()
{
    f.reset();
}

void tst_Stepper::manualRun_data()
{
    QTest::addColumn<int>("nexts");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("iText");
    QTest::addColumn<int>("iMark");
    QTest::addColumn<bool>("aShown");
    QTest::addColumn<int>("aMark");
    QTest::addColumn<int>("printed");

    // Start: the loop begins, i gets 1 (written), a has no value yet.
    QTest::newRow("Start: i := 1") << 0 << 6 << "1" << 1 << false << 0 << 0;
    for (int pass = 1; pass <= 10; ++pass) {
        const int base = 3 * (pass - 1);
        const QString i = QString::number(pass);
        QTest::addRow("pass %d: a := random", pass) << base + 1 << 8 << i << 0 << true << 1 << pass - 1;
        QTest::addRow("pass %d: write(a:3)", pass) << base + 2 << 9 << i << 0 << true << -1 << pass;
        QTest::addRow("pass %d: i counts to %d", pass, pass + 1)
            << base + 3 << 6 << QString::number(pass + 1) << 1 << true << 0 << pass;
    }
}

void tst_Stepper::manualRun()
{
    QFETCH(int, nexts);
    QFETCH(int, line);
    QFETCH(QString, iText);
    QFETCH(int, iMark);
    QFETCH(bool, aShown);
    QFETCH(int, aMark);
    QFETCH(int, printed);

    f->click(QStringLiteral("Start"));
    const QList<int> drawn = f->clickNext(nexts);
    for (int a : drawn)
        QVERIFY2(a >= 0 && a <= 99, qPrintable(QString::number(a)));

    QCOMPARE(f->highlighted(), line);
    QCOMPARE(f->blueLines(), loopBody);
    QCOMPARE(f->form.z_i->caption(), iText);
    QCOMPARE(StepperFixture::mark(f->form.z_i), iMark);
    QCOMPARE(f->form.z_a->caption(), aShown ? QString::number(drawn.last()) : QStringLiteral("?!"));
    QCOMPARE(StepperFixture::mark(f->form.z_a), aMark);
    const QStringList expected = printed ? QStringList{screenFields(drawn.mid(0, printed))} : QStringList{};
    QCOMPARE(f->screen(), expected);
    QCOMPARE(f->buttons(), manualButtons);
    QVERIFY(!f->form.Timer1->enabled());
}

QList<int> tst_Stepper::runToEnd()
{
    f->click(QStringLiteral("Start"));
    return f->clickNext(31);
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
        QCOMPARE(code->fontColor(), clBlack);
    QCOMPARE(f->form.z_i->caption(), QStringLiteral("?!"));
    QCOMPARE(f->form.z_a->caption(), QStringLiteral("?!"));
    QCOMPARE(StepperFixture::mark(f->form.z_i), 0);
    QCOMPARE(StepperFixture::mark(f->form.z_a), 0);
    QCOMPARE(f->buttons(), idleButtons);
    QCOMPARE(f->form.x_i, 11);
    QCOMPARE(f->form.x_a, drawn.last());
    QCOMPARE(TForm1TestAccess::nextStep(f->form), 0);

    // Next is disabled now: pressing it changes nothing.
    f->click(QStringLiteral("Next"));
    QCOMPARE(f->screen(), (QStringList{screenFields(drawn), Lesson::closingLine}));
    QCOMPARE(f->highlighted(), 0);
}

void tst_Stepper::buttonStates_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("timer");

    QTest::newRow("start of the program") << "" << idleButtons << false << false;
    QTest::newRow("Start") << "Start" << manualButtons << false << false;
    QTest::newRow("Stop after Start") << "Start,Stop" << idleButtons << false << false;
    QTest::newRow("Auto") << "Auto" << automaticButtons << true << true;
    QTest::newRow("Stop in automatic run") << "Auto,Stop" << idleButtons << false << false;
    QTest::newRow("Pause while automatic") << "Auto,Pause" << manualButtons << false << false;
    QTest::newRow("Pause twice while automatic") << "Auto,Pause,Pause" << automaticButtons << true << true;
    QTest::newRow("Pause while manual") << "Start,Pause" << automaticButtons << true << true;
    QTest::newRow("Next while paused") << "Auto,Pause,Next" << manualButtons << false << false;
    QTest::newRow("Stop while paused") << "Auto,Pause,Stop" << idleButtons << false << false;
    QTest::newRow("disabled Next, Stop, Pause when idle") << "Next,Stop,Pause" << idleButtons << false << false;
    QTest::newRow("disabled Start and Auto while manual") << "Start,Start,Auto" << manualButtons << false << false;
    QTest::newRow("disabled Start, Next and Auto while automatic") << "Auto,Start,Next,Auto" << automaticButtons << true
                                                                    << true;
}

void tst_Stepper::buttonStates()
{
    QFETCH(QString, clicks);
    QFETCH(QString, buttons);
    QFETCH(bool, automatic);
    QFETCH(bool, timer);

    f->clickAll(clicks);
    QCOMPARE(f->buttons(), buttons);
    QCOMPARE(TForm1TestAccess::automatic(f->form), automatic);
    QCOMPARE(f->form.Timer1->enabled(), timer);
}

void tst_Stepper::stopRightAfterStart()
{
    runToEnd();
    f->clickAll(QStringLiteral("Start,Stop"));
    // The previous run's text is gone: state 0 cleared the screen.
    QCOMPARE(f->screen(), QStringList{Lesson::closingLine});
    QCOMPARE(f->form.z_i->caption(), QStringLiteral("?!"));
    QCOMPARE(f->form.z_a->caption(), QStringLiteral("?!"));
    QCOMPARE(StepperFixture::mark(f->form.z_i), 0);
    QCOMPARE(f->buttons(), idleButtons);
}

void tst_Stepper::stopMidRunKeepsNumbers()
{
    f->click(QStringLiteral("Start"));
    const QList<int> drawn = f->clickNext(7);
    // Three numbers drawn, the third not yet printed: Stop keeps the two on the screen.
    QCOMPARE(drawn.size(), 3);
    f->click(QStringLiteral("Stop"));
    QCOMPARE(f->screen(), (QStringList{screenFields(drawn.mid(0, 2)), Lesson::closingLine}));
    QCOMPARE(f->form.x_i, 3);
    QCOMPARE(f->form.x_a, drawn.last());
    QCOMPARE(f->buttons(), idleButtons);
    QCOMPARE(f->highlighted(), 0);
    QCOMPARE(f->blueLines(), QList<int>{});
}

void tst_Stepper::restartAfterFinishedRun()
{
    runToEnd();
    f->click(QStringLiteral("Start"));
    QCOMPARE(f->screen(), QStringList{});
    QCOMPARE(f->form.z_i->caption(), QStringLiteral("1"));
    QCOMPARE(f->form.z_a->caption(), QStringLiteral("?!"));
    f->click(QStringLiteral("Next"));
    QCOMPARE(f->form.z_a->caption(), QString::number(f->form.x_a));
    QCOMPARE(f->highlighted(), 8);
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
    // Each number shows in the cell of a as its decimal and on the screen
    // right-aligned in a field three places wide.
    static const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]?)$"));
    QMap<int, QString> fieldOf;
    for (int run = 0; run < 500 && fieldOf.size() < 100; ++run) {
        f->click(QStringLiteral("Start"));
        QStringList cells;
        for (int k = 0; k < 31; ++k) {
            f->click(QStringLiteral("Next"));
            if (f->highlighted() == 8)
                cells.append(f->form.z_a->caption());
        }
        QCOMPARE(cells.size(), 10);
        const QString printed = f->screen().value(0);
        QCOMPARE(printed.size(), 30);
        for (int field = 0; field < 10; ++field) {
            const QString cell = cells.at(field);
            QVERIFY2(decimal.match(cell).hasMatch(), qPrintable(cell));
            QCOMPARE(printed.mid(3 * field, 3), cell.rightJustified(3, QLatin1Char(' ')));
            fieldOf.insert(cell.toInt(), printed.mid(3 * field, 3));
        }
    }
    QCOMPARE(fieldOf.size(), 100);
    QCOMPARE(fieldOf.value(0), QStringLiteral("  0"));
    QCOMPARE(fieldOf.value(7), QStringLiteral("  7"));
    QCOMPARE(fieldOf.value(10), QStringLiteral(" 10"));
    QCOMPARE(fieldOf.value(42), QStringLiteral(" 42"));
    QCOMPARE(fieldOf.value(99), QStringLiteral(" 99"));
}

QTEST_MAIN(tst_Stepper)
#include "tst_stepper.moc"
