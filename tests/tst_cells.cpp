#include "formaccess.h"
#include "stepperfixture.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpanel.h"

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using A = TForm1TestAccess;

class tst_Cells : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void markCell_data();
    void markCell();
    void markHelpers();
    void showCellValue_data();
    void showCellValue();
    void screen_data();
    void screen();
    void screenWrapsLongLines();

private:
    TForm1 *form = nullptr;
};

void tst_Cells::init()
{
    form = new TForm1;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void tst_Cells::cleanup()
{
    delete form;
    form = nullptr;
}

void tst_Cells::markCell_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<TColor>("color");

    QTest::newRow("read") << 0 << -1 << readColor;
    QTest::newRow("normal after written") << 1 << 0 << clInfoBk();
    QTest::newRow("written after read") << -1 << 1 << clYellow;
    QTest::newRow("unknown 2 keeps written") << 1 << 2 << clYellow;
    QTest::newRow("unknown -2 keeps read") << -1 << -2 << readColor;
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
        QCOMPARE(cell->caption(), QStringLiteral("?!"));
    }
}

void tst_Cells::markHelpers()
{
    A::MarkCellWritten(*form, form->z_a);
    QCOMPARE(form->z_a->color(), clYellow);
    QCOMPARE(form->z_i->color(), clInfoBk());
    A::MarkCellRead(*form, form->z_a);
    QCOMPARE(form->z_a->color(), readColor);
    A::MarkCellNormal(*form, form->z_a);
    QCOMPARE(form->z_a->color(), clInfoBk());
}

void tst_Cells::showCellValue_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markWritten");
    QTest::addColumn<TColor>("color");

    QTest::newRow("1 marked on normal") << 0 << "1" << true << clYellow;
    QTest::newRow("unmarked keeps written") << 1 << "?!" << false << clYellow;
    QTest::newRow("unmarked keeps read") << -1 << "42" << false << readColor;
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
    QCOMPARE(form->z_a->caption(), QStringLiteral("?!"));
    QCOMPARE(form->z_a->color(), clInfoBk());
}

void tst_Cells::screen_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("append to empty") << "" << QStringList{"+  7", "+ 42"} << QStringList{"  7 42"};
    QTest::newRow("add after appends") << "" << QStringList{"+  7", "+ 42", "=Программа закончена..."}
                                       << QStringList{"  7 42", "Программа закончена..."};
    QTest::newRow("add to empty") << "" << QStringList{"=Программа закончена..."}
                                  << QStringList{"Программа закончена..."};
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
