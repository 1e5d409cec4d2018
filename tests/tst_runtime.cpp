#include "toolkit/runtime.h"
#include "toolkit/runtime_p.h"
#include "testmain.h"

#include <QSet>
#include <QTest>

#include <array>

class tst_Runtime : public QObject
{
    Q_OBJECT

private slots:
    void drawsStayInRange();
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

LESSON_TEST_MAIN(tst_Runtime)
#include "tst_runtime.moc"
