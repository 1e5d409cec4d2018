#include "toolkit/runtime.h"

#include <QTest>

#include <array>

class tst_Runtime : public QObject
{
    Q_OBJECT

private slots:
    void format3d_data();
    void format3d();
    void drawsStayInRange();
    void drawsAreUniform();
    void seedsGiveDifferentSequences();
    void programGeneratorIsSeededOnce();
};

void tst_Runtime::format3d_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("field");

    QTest::newRow("zero") << 0 << "  0";
    QTest::newRow("one digit") << 7 << "  7";
    QTest::newRow("smallest two digits") << 10 << " 10";
    QTest::newRow("largest draw") << 99 << " 99";
    QTest::newRow("three digits fill the field") << 100 << "100";
}

void tst_Runtime::format3d()
{
    QFETCH(int, value);
    QFETCH(QString, field);
    QCOMPARE(Format3d(value), field);
    QCOMPARE(IntToStr(value), QString::number(value));
}

void tst_Runtime::drawsStayInRange()
{
    TRandomGenerator generator(ClockSeed());
    std::array<bool, 100> seen{};
    for (int k = 0; k < 100000; ++k) {
        const int value = generator.Random(100);
        QVERIFY2(value >= 0 && value <= 99, qPrintable(QString::number(value)));
        seen[value] = true;
    }
    for (int value = 0; value < 100; ++value)
        QVERIFY2(seen[value], qPrintable(QString::number(value)));
    QCOMPARE(generator.Random(1), 0);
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
    const std::uint64_t first = ClockSeed();
    QTest::qSleep(2);
    const std::uint64_t second = ClockSeed();
    QVERIFY(first != second);

    TRandomGenerator a(first);
    TRandomGenerator b(second);
    TRandomGenerator again(first);
    QList<int> fromA, fromB, fromAgain;
    for (int k = 0; k < 20; ++k) {
        fromA.append(a.Random(100));
        fromB.append(b.Random(100));
        fromAgain.append(again.Random(100));
    }
    QVERIFY(fromA != fromB);
    QCOMPARE(fromAgain, fromA);
}

void tst_Runtime::programGeneratorIsSeededOnce()
{
    QCOMPARE(&ProgramRandom(), &ProgramRandom());
    // The program's sequence goes on rather than starting over.
    QList<int> first, second;
    for (int k = 0; k < 20; ++k)
        first.append(Random(100));
    for (int k = 0; k < 20; ++k)
        second.append(Random(100));
    QVERIFY(first != second);
}

QTEST_MAIN(tst_Runtime)
#include "tst_runtime.moc"
