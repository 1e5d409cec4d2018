#include "Unit1_p.h"
#include "grabs.h"
#include "lesson.h"
#include "stepperfixture.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpanel.h"

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

using A = TForm1TestAccess;

class tst_Cells : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void markCell_data();
    void markCell();
    void marksSeenAfterClicks_data();
    void marksSeenAfterClicks();
    void showCellValue_data();
    void showCellValue();
    void screen_data();
    void screen();
    void screenWrapsLongLines();

private:
    std::unique_ptr<StepperFixture> window;
    TForm1 *form = nullptr;
};

void tst_Cells::init()
{
    window = std::make_unique<StepperFixture>();
    form = &window->form;
    QVERIFY(window->show());
}

void tst_Cells::cleanup()
{
    form = nullptr;
    window.reset();
}

void tst_Cells::markCell_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<TColor>("color");

    QTest::newRow("read") << 0 << -1 << Lesson::readColor;
    QTest::newRow("normal after written") << 1 << 0 << clInfoBk();
    QTest::newRow("written after read") << -1 << 1 << clYellow;
    QTest::newRow("unknown 2 keeps written") << 1 << 2 << clYellow;
    QTest::newRow("unknown -2 keeps read") << -1 << -2 << Lesson::readColor;
    QTest::newRow("unknown 100 keeps normal") << 0 << 100 << clInfoBk();
}

void tst_Cells::markCell()
{
    QFETCH(int, before);
    QFETCH(int, mode);
    QFETCH(TColor, color);

    for (TPanel *cell : {form->z_i, form->z_a}) {
        A::MarkCell(*form, cell, before);
        A::MarkCell(*form, cell, mode);
        QCOMPARE(cell->color(), color);
        QCOMPARE(cell->caption(), Lesson::noValue);
    }
}

void tst_Cells::marksSeenAfterClicks_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<TColor>("i");
    QTest::addColumn<TColor>("a");

    // Each step marks the cell it writes or reads and returns the other to normal.
    QTest::newRow("both normal at the start") << "" << clInfoBk() << clInfoBk();
    QTest::newRow("Start writes i") << "Start" << clYellow << clInfoBk();
    QTest::newRow("drawing writes a, i normal again") << "Start,Next" << clInfoBk() << clYellow;
    QTest::newRow("printing reads a") << "Start,Next,Next" << clInfoBk() << Lesson::readColor;
    QTest::newRow("counting on writes i, a normal again") << "Start,Next,Next,Next" << clYellow << clInfoBk();
    QTest::newRow("drawing again writes a") << "Start,Next,Next,Next,Next" << clInfoBk() << clYellow;
    QTest::newRow("Stop after a write") << "Start,Next,Stop" << clInfoBk() << clInfoBk();
    QTest::newRow("Stop after a read") << "Start,Next,Next,Stop" << clInfoBk() << clInfoBk();
    QTest::newRow("end of the run") << QStringLiteral("Start") + QStringLiteral(",Next").repeated(31)
                                    << clInfoBk() << clInfoBk();
}

void tst_Cells::marksSeenAfterClicks()
{
    QFETCH(QString, clicks);
    QFETCH(TColor, i);
    QFETCH(TColor, a);

    window->clickAll(clicks);
    const QImage image = form->grab().toImage();
    // Inside the cell's edges and clear of its centred value.
    auto shown = [&](const TPanel *cell) { return QColor(PixelAt(image, cell->mapTo(form, QPoint(8, 8)))).name(); };
    QCOMPARE(shown(form->z_i), i.name());
    QCOMPARE(shown(form->z_a), a.name());
}

void tst_Cells::showCellValue_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markWritten");
    QTest::addColumn<TColor>("color");

    QTest::newRow("1 marked on normal") << 0 << "1" << true << clYellow;
    QTest::newRow("unmarked keeps written") << 1 << Lesson::noValue << false << clYellow;
    QTest::newRow("unmarked keeps read") << -1 << "42" << false << Lesson::readColor;
    QTest::newRow("marked over read") << -1 << "99" << true << clYellow;
    QTest::newRow("unmarked keeps normal") << 0 << "11" << false << clInfoBk();
}

void tst_Cells::showCellValue()
{
    QFETCH(int, before);
    QFETCH(QString, text);
    QFETCH(bool, markWritten);
    QFETCH(TColor, color);

    A::MarkCell(*form, form->z_i, before);
    A::ShowCellValue(*form, form->z_i, text, markWritten);
    QCOMPARE(form->z_i->caption(), text);
    QCOMPARE(form->z_i->color(), color);
    QCOMPARE(form->z_a->caption(), Lesson::noValue);
    QCOMPARE(form->z_a->color(), clInfoBk());
}

void tst_Cells::screen_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("append to empty") << "" << QStringList{"+  7", "+ 42"} << QStringList{"  7 42"};
    const QString closing = QLatin1Char('=') + Lesson::closingLine;
    QTest::newRow("add after appends") << "" << QStringList{"+  7", "+ 42", closing}
                                       << QStringList{"  7 42", Lesson::closingLine};
    QTest::newRow("add to empty") << "" << QStringList{closing} << QStringList{Lesson::closingLine};
    QTest::newRow("append after added line") << "" << QStringList{"=first", "+ 5"}
                                             << QStringList{"first 5"};
    QTest::newRow("clear then append") << "old\nlines" << QStringList{"clear", "+  1"} << QStringList{"  1"};
    QTest::newRow("append to last of two") << "a\nb" << QStringList{"+c"} << QStringList{"a", "bc"};
    QTest::newRow("final empty line not counted") << "a\n" << QStringList{"+b"} << QStringList{"ab"};
    QTest::newRow("add after final empty line") << "a\n" << QStringList{"=b"} << QStringList{"a", "b"};
    QTest::newRow("clear empty") << "" << QStringList{"clear"} << QStringList{};
}

void tst_Cells::screen()
{
    QFETCH(QString, start);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, lines);

    form->mOut->setPlainText(start);
    for (const QString &operation : std::as_const(operations)) {
        if (operation == QLatin1String("clear"))
            A::ClearScreen(*form);
        else if (operation.startsWith(QLatin1Char('+')))
            A::AppendToScreen(*form, operation.mid(1));
        else
            A::AddScreenLine(*form, operation.mid(1));
    }
    QCOMPARE(form->mOut->lines(), lines);
    QCOMPARE(form->mOut->lineCount(), lines.size());
}

void tst_Cells::screenWrapsLongLines()
{
    const QString field = QStringLiteral(" 99");
    for (int k = 0; k < 20; ++k)
        A::AppendToScreen(*form, field);
    QCOMPARE(form->mOut->lineCount(), 1);
    QCOMPARE(form->mOut->lines().first(), field.repeated(20));
    // Sixty monospaced characters are wider than the screen: the one line wraps.
    QCOMPARE(form->mOut->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QTRY_VERIFY(form->mOut->document()->firstBlock().layout()->lineCount() > 1);
}

QTEST_MAIN(tst_Cells)
#include "tst_cells.moc"
