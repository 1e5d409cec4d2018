#include "toolkit/runtime.h"

#include <QTest>

#include <array>

class tst_Runtime : public QObject
{
    Q_OBJECT

private slots:
    void drawsStayInRange();
    void drawsAreUniform();
    void seedsGiveDifferentSequences();
    void programDrawsAreOneSequence();
};

void tst_Runtime::drawsStayInRange()
{
    std::array<bool, 100> seen{};
    for (int k = 0; k < 100000; ++k) {
        const int value = Random(100);
        QVERIFY2(value >= 0 && value <= 99, qPrintable(QString::number(value)));
        seen[value] = true;
    }
    for (int value = 0; value < 100; ++value)
        QVERIFY2(seen[value], qPrintable(QString::number(value)));
    QCOMPARE(Random(1), 0);
}

void tst_Runtime::drawsAreUniform()
{
    // Chi-square over 100 cells with 99 degrees of freedom: mean 99, deviation
    // about 14. A bound of 250 is over ten deviations away, so a fair
    // generator never trips it, while a skewed one (a modulo of a narrow raw
    // range, a stuck bit) lands far beyond it.
    constexpr int draws = 1000000;
    std::array<int, 100> counts{};
    for (int k = 0; k < draws; ++k)
        ++counts[Random(100)];
    const double expected = draws / 100.0;
    double chiSquare = 0;
    for (int count : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    QVERIFY2(chiSquare < 250, qPrintable(QString::number(chiSquare)));
}

void tst_Runtime::seedsGiveDifferentSequences()
{
    const quint64 first = ClockSeed();
    QTest::qSleep(2);
    const quint64 second = ClockSeed();
    QVERIFY(first != second);

    QRandomGenerator a = SeededGenerator(first);
    QRandomGenerator b = SeededGenerator(second);
    QRandomGenerator again = SeededGenerator(first);
    QList<int> fromA, fromB, fromAgain;
    for (int k = 0; k < 20; ++k) {
        fromA.append(int(a.bounded(100)));
        fromB.append(int(b.bounded(100)));
        fromAgain.append(int(again.bounded(100)));
    }
    QVERIFY(fromA != fromB);
    QCOMPARE(fromAgain, fromA);
}

void tst_Runtime::programDrawsAreOneSequence()
{
    // Draws go on along the one sequence the program's seed starts: the same
    // seed gives the same numbers again, which a draw that reseeded itself
    // from the clock would not, and the numbers change from draw to draw,
    // which they would not if each draw started the sequence again.
    QList<int> first, second;
    ProgramRandom() = SeededGenerator(20240601);
    for (int k = 0; k < 40; ++k)
        first.append(Random(100));
    ProgramRandom() = SeededGenerator(20240601);
    for (int k = 0; k < 40; ++k)
        second.append(Random(100));
    QCOMPARE(second, first);
    QVERIFY2(QSet<int>(first.cbegin(), first.cend()).size() > 1, "every draw gave the same number");
}

QTEST_MAIN(tst_Runtime)
#include "tst_runtime.moc"
