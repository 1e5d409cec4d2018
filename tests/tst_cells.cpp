/*
 * Checks how the lesson form marks and fills its two value cells and how it writes to the screen
 * memo. Most tests call the form's own operations directly through A, after putting the cell or
 * the memo into a known state; marksSeenAfterClicks goes through real steps instead and looks at
 * the pixels drawn. The expected colours stand for three marks, normal, written and read, and a
 * cell keeps its mark until another replaces it.
 */
#include "Unit1_p.h"
#include "grabs.h"
#include "lesson.h"
#include "stepperfixture.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpanel.h"
#include "testmain.h"

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using A = TForm1TestAccess;
using namespace Learner;

namespace {

// One of the screen's three operations, with its text.
struct ScreenOperation
{
    // Clear is also the default kind, which is why clear() below can return an empty initializer.
    enum class Kind { Clear, Append, AddLine };
    Kind kind = Kind::Clear;
    QString text;
};
using ScreenOperations = QList<ScreenOperation>;

ScreenOperation clear()
{
    return {};
}
ScreenOperation append(const QString &text)
{
    return {ScreenOperation::Kind::Append, text};
}
ScreenOperation addLine(const QString &text)
{
    return {ScreenOperation::Kind::AddLine, text};
}

} // namespace

// Lets a list of operations be a column of test data. It stands outside the unnamed namespace
// because the macro specializes a Qt template, which has to be done at global scope.
Q_DECLARE_METATYPE(ScreenOperations)

class tst_Cells : public WindowTest
{
    Q_OBJECT

private slots:
    void markCell_data();
    void markCell();
    void marksSeenAfterClicks_data();
    void marksSeenAfterClicks();
    void showCellValue_data();
    void showCellValue();
    void screen_data();
    void screen();
    void screenWrapsLongLines();
};

void tst_Cells::markCell_data()
{
    QTest::addColumn<int>("before");
    // The modes are -1 for read, 0 for normal and 1 for written. Another number leaves the cell as
    // it was: 2 after 1 keeps the yellow of a written cell.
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
        // The first call sets up the earlier mark, the second is the one under test. Two calls are
        // needed to tell a mode that is ignored from one that resets the cell to normal.
        A::MarkCell(*form, cell, before);
        A::MarkCell(*form, cell, mode);
        QCOMPARE(BackgroundOf(cell), QColor(color));
        QCOMPARE(cell->caption(), Lesson::noValue);
    }
}

void tst_Cells::marksSeenAfterClicks_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<TColor>("i");
    QTest::addColumn<TColor>("a");

    // Each step marks the cell it writes or reads and returns the other to
    // normal, as the grab shows them.
    QTest::newRow("both normal at the start") << Script{} << clInfoBk() << clInfoBk();
    QTest::newRow("Start writes i") << Script{Start} << clYellow << clInfoBk();
    QTest::newRow("drawing writes a, i normal again") << Script{Start, Next} << clInfoBk() << clYellow;
    QTest::newRow("printing reads a") << Script{Start, Next * 2} << clInfoBk() << Lesson::readColor;
    QTest::newRow("counting on writes i, a normal again") << Script{Start, Next * 3} << clYellow << clInfoBk();
    QTest::newRow("drawing again writes a") << Script{Start, Next * 4} << clInfoBk() << clYellow;
    // Stopping takes the mark off whichever cell had it, a after a write here and a after a read
    // in the next row.
    QTest::newRow("Stop after a write") << Script{Start, Next, Stop} << clInfoBk() << clInfoBk();
    QTest::newRow("Stop after a read") << Script{Start, Next * 2, Stop} << clInfoBk() << clInfoBk();
    QTest::newRow("end of the run") << Script{Start, Next * stepsToTheEnd} << clInfoBk() << clInfoBk();
}

void tst_Cells::marksSeenAfterClicks()
{
    QFETCH(Script, script);
    QFETCH(TColor, i);
    QFETCH(TColor, a);

    QCOMPARE(f->run(script), QString());
    const QImage image = form->grab().toImage();
    // Inside the cell's edges and clear of its centred value.
    auto shown = [&](const TPanel *cell) { return QColor(PixelAt(image, cell->mapTo(form, QPoint(8, 8)))).name(); };
    // Colours are compared as names such as #rrggbb, which leaves out the alpha channel and makes
    // a failure message readable.
    QCOMPARE(shown(form->z_i), i.name());
    QCOMPARE(shown(form->z_a), a.name());
}

void tst_Cells::showCellValue_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("text");
    // False changes the text and leaves the mark alone, so a cell marked read still shows the read
    // colour after receiving 42.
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
    // The call works on z_i; the checks on z_a at the end make sure that the other cell keeps its
    // empty value and normal colour.
    A::ShowCellValue(*form, form->z_i, text, markWritten);
    QCOMPARE(form->z_i->caption(), text);
    QCOMPARE(BackgroundOf(form->z_i), QColor(color));
    QCOMPARE(form->z_a->caption(), Lesson::noValue);
    QCOMPARE(BackgroundOf(form->z_a), QColor(clInfoBk()));
}

void tst_Cells::screen_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<ScreenOperations>("operations");
    QTest::addColumn<QStringList>("lines");

    const QString closing = Lesson::closingLine;
    QTest::newRow("append to empty") << "" << ScreenOperations{append("  7"), append(" 42")} << QStringList{"  7 42"};
    QTest::newRow("add after appends") << "" << ScreenOperations{append("  7"), append(" 42"), addLine(closing)}
                                       << QStringList{"  7 42", closing};
    QTest::newRow("add to empty") << "" << ScreenOperations{addLine(closing)} << QStringList{closing};
    // Added text does not close its line: what is appended next continues it, giving "first 5" as
    // a single line.
    QTest::newRow("append after added line") << "" << ScreenOperations{addLine("first"), append(" 5")}
                                             << QStringList{"first 5"};
    QTest::newRow("clear then append") << "old\nlines" << ScreenOperations{clear(), append("  1")}
                                       << QStringList{"  1"};
    QTest::newRow("append to last of two") << "a\nb" << ScreenOperations{append("c")} << QStringList{"a", "bc"};
    // The memo does not count an empty line after the last line break, and an append goes to the
    // last line it does count, so "a" and "b" join.
    QTest::newRow("final empty line not counted") << "a\n" << ScreenOperations{append("b")} << QStringList{"ab"};
    // For the same reason the added line takes the place of the empty one, giving a and b with no
    // blank line between them.
    QTest::newRow("add after final empty line") << "a\n" << ScreenOperations{addLine("b")} << QStringList{"a", "b"};
    // An empty screen has no lines at all, not one empty line.
    QTest::newRow("clear empty") << "" << ScreenOperations{clear()} << QStringList{};
}

void tst_Cells::screen()
{
    QFETCH(QString, start);
    QFETCH(ScreenOperations, operations);
    QFETCH(QStringList, lines);

    // The starting text is set on the memo directly, so that a row exercises just the operations
    // it lists.
    form->mOut->setPlainText(start);
    for (const ScreenOperation &operation : std::as_const(operations)) {
        switch (operation.kind) {
        case ScreenOperation::Kind::Clear:
            A::ClearScreen(*form);
            break;
        case ScreenOperation::Kind::Append:
            A::AppendToScreen(*form, operation.text);
            break;
        case ScreenOperation::Kind::AddLine:
            A::AddScreenLine(*form, operation.text);
            break;
        }
    }
    QCOMPARE(form->mOut->lines(), lines);
}

void tst_Cells::screenWrapsLongLines()
{
    const QString field = QStringLiteral(" 99");
    // Twenty fields of three characters make one line of sixty. lines() must report it as a single
    // line, since wrapping is a matter of display and adds no line breaks to the text.
    for (int k = 0; k < 20; ++k)
        A::AppendToScreen(*form, field);
    QCOMPARE(form->mOut->lines(), QStringList{field.repeated(20)});
    // Sixty monospaced characters are wider than the screen: the one line wraps.
    QCOMPARE(form->mOut->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // lineCount gives the rows the layout breaks the paragraph into, not the lines of the text. It
    // is polled because the layout may be brought up to date later by the event loop.
    QTRY_VERIFY(form->mOut->document()->firstBlock().layout()->lineCount() > 1);
}

LESSON_TEST_MAIN(tst_Cells)
#include "tst_cells.moc"
