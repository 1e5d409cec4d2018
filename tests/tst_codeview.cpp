/*
 * Checks the program listing and its line numbers: how the labels are built from the text in
 * Memo1, and how they change when a line is highlighted or a set of lines is coloured.
 * Highlighting shows in a label's background and colouring in its text, and neither may disturb
 * the other or the number labels. Calls to the form count lines from 1, while the label lists
 * count from 0.
 */
#include "Unit1_p.h"
#include "lesson.h"
#include "stepperfixture.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpanel.h"
#include "testmain.h"

#include <QApplication>
#include <QTest>


using A = TForm1TestAccess;

class tst_CodeView : public WindowTest
{
    Q_OBJECT

private slots:
    void builtFromCopyText();
    void numbersStandLevelWithLines();
    void highlightLine_data();
    void highlightLine();
    void colorCodeLines_data();
    void colorCodeLines();
    void highlightAndColourAreIndependent();

private:
    QList<TLabel *> numberLabels() const;
};

QList<TLabel *> tst_CodeView::numberLabels() const
{
    // The null name matches children of any name. The labels come in the order of the panel's
    // child list, and the tests rely on that being the order of the lines.
    return form->NPanel->findChildren<TLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

void tst_CodeView::builtFromCopyText()
{
    const QStringList program = form->Memo1->lines();
    // The memo is checked against the lesson's program first, because its lines then serve as the
    // expected captions.
    QCOMPARE(program, Lesson::program);
    const QList<TLabel *> &lines = A::codeLines(*form);
    QCOMPARE(lines.size(), program.size());

    int top = 0;
    for (int k = 0; k < lines.size(); ++k) {
        TLabel *line = lines.at(k);
        QCOMPARE(line->parentWidget(), form->CodePanel);
        QCOMPARE(line->caption(), program.at(k));
        QCOMPARE(line->font().pixelSize(), 24);
        QVERIFY(line->font().bold());
        QCOMPARE(BackgroundOf(line), QColor(clWhite));
        // Before a run has coloured the code, its text has the theme's own colour, which need not
        // be the clBlack that ColorCodeLines gives.
        QCOMPARE(TextColourOf(line), QApplication::palette().color(QPalette::WindowText));
        // Stacked from the top of the code column, each as wide as the column.
        QCOMPARE(line->geometry(), QRect(0, top, form->CodePanel->width(), 29));
        // Adding up the heights proves that there are no gaps or overlaps: with 29 pixels a line,
        // the third label must start at 58.
        top += line->height();
    }
}

void tst_CodeView::numbersStandLevelWithLines()
{
    const QList<TLabel *> numbers = numberLabels();
    const QList<TLabel *> &lines = A::codeLines(*form);
    QCOMPARE(numbers.size(), lines.size());
    for (int k = 0; k < numbers.size(); ++k) {
        TLabel *number = numbers.at(k);
        QCOMPARE(number->caption(), QString::number(k + 1));
        QCOMPARE(TextColourOf(number), QColor(Lesson::lineNumberColor));
        // Equal font, top and height keep a number level with its line of code, so a change to one
        // column's metrics has to be made in the other as well.
        QCOMPARE(number->font(), lines.at(k)->font());
        QCOMPARE(number->y(), lines.at(k)->y());
        QCOMPARE(number->height(), lines.at(k)->height());
        QCOMPARE(number->width(), form->NPanel->width());
        QCOMPARE(BackgroundOf(number), QColor(clWhite));
    }

    // Right-justified: the digits end at the gap, not at the column's left edge.
    const QImage image = numbers.at(0)->grab().toImage();
    // A pixel that differs at all from pure white counts as ink, including the pale edges of
    // smoothed digits.
    auto columnHasInk = [&image](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != clWhite.rgb())
                return true;
        return false;
    };
    QVERIFY(!columnHasInk(0));
    bool inkNearRight = false;
    // The last eight pixel columns are searched together, since the gap at the right leaves some
    // of them blank.
    for (int x = image.width() - 8; x < image.width(); ++x)
        inkNearRight = inkNearRight || columnHasInk(x);
    QVERIFY(inkNearRight);
}

void tst_CodeView::highlightLine_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("highlighted");

    QTest::newRow("0 clears") << 0 << 0;
    QTest::newRow("first line") << 1 << 1;
    QTest::newRow("loop head") << 6 << 6;
    QTest::newRow("last line") << 11 << 11;
    // The program has 11 lines, so 12 is the first number past the end. It must clear the
    // highlight, not stay on the last line.
    QTest::newRow("past the end clears") << 12 << 0;
    QTest::newRow("negative clears") << -1 << 0;
    QTest::newRow("far out clears") << 1000 << 0;
}

void tst_CodeView::highlightLine()
{
    QFETCH(int, line);
    QFETCH(int, highlighted);

    A::HighlightLine(*form, 3);
    A::HighlightLine(*form, line);
    const QList<TLabel *> &lines = A::codeLines(*form);
    for (int k = 0; k < lines.size(); ++k)
        QCOMPARE(BackgroundOf(lines.at(k)), QColor(k + 1 == highlighted ? clYellow : clWhite));
    for (TLabel *number : numberLabels())
        QCOMPARE(BackgroundOf(number), QColor(clWhite));
}

void tst_CodeView::colorCodeLines_data()
{
    QTest::addColumn<TLineSet>("set");
    QTest::addColumn<TLineSet>("blue");

    QTest::newRow("loop body") << TLineSet{6, 7, 8, 9, 10} << TLineSet{6, 7, 8, 9, 10};
    QTest::newRow("empty") << TLineSet{} << TLineSet{};
    QTest::newRow("first and last") << TLineSet{1, 11} << TLineSet{1, 11};
    // Members that name no line colour none: not the nearest line (as a set
    // clamped onto the program would), and they are not looked up as lines.
    QTest::newRow("outside the program beside a line") << TLineSet{0, 5, 12, 255} << TLineSet{5};
}

void tst_CodeView::colorCodeLines()
{
    QFETCH(TLineSet, set);
    QFETCH(TLineSet, blue);

    A::ColorCodeLines(*form, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    A::ColorCodeLines(*form, set);
    const QList<TLabel *> &lines = A::codeLines(*form);
    for (int k = 0; k < lines.size(); ++k)
        QCOMPARE(TextColourOf(lines.at(k)), QColor(blue.contains(k + 1) ? clBlue : clBlack));
    // The numbers keep their own colour even beside lines that turned blue.
    for (TLabel *number : numberLabels())
        QCOMPARE(TextColourOf(number), QColor(Lesson::lineNumberColor));
}

void tst_CodeView::highlightAndColourAreIndependent()
{
    A::ColorCodeLines(*form, {6, 7, 8, 9, 10});
    A::HighlightLine(*form, 8);
    TLabel *line8 = A::codeLines(*form).at(7);
    QCOMPARE(BackgroundOf(line8), QColor(clYellow));
    QCOMPARE(TextColourOf(line8), QColor(clBlue));

    // Clearing the highlight must restore the white background without taking the blue from the
    // text.
    A::HighlightLine(*form, 0);
    QCOMPARE(BackgroundOf(line8), QColor(clWhite));
    QCOMPARE(TextColourOf(line8), QColor(clBlue));
    // The reverse order: the colour is removed first, and highlighting afterwards must not bring
    // the blue back.
    A::ColorCodeLines(*form, {});
    A::HighlightLine(*form, 8);
    QCOMPARE(BackgroundOf(line8), QColor(clYellow));
    QCOMPARE(TextColourOf(line8), QColor(clBlack));
}

LESSON_TEST_MAIN(tst_CodeView)
#include "tst_codeview.moc"
