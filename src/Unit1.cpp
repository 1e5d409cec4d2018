/*
 * Builds the lesson window and runs the lesson program as a small state machine. The buttons, the
 * keys and the timer all end in DoStep, which performs the stage held in NextStep, updates the
 * highlighted line, cells and screen, and stores the stage to come. Auto tells the two kinds of
 * run apart: when it is set, each step arms the timer for the next one and most announcements are
 * dropped. The constructor creates the widgets, then FormCreate derives the code rows from the
 * memo, so the handlers can rely on both being there.
 */
#include "Unit1.h"

#include "lessonwindow.h"
#include "toolkit/fonts.h"
#include "toolkit/runtime.h"
#include "toolkit/tannouncer.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tdocklayout.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttabsheet.h"
#include "toolkit/ttimer.h"

#include <QKeyEvent>

namespace {

// The rows of both tabs come from this list. The line constants below count its entries from 1, so
// inserting or removing a line means changing them too: entry 6 is the for statement, 8 the
// assignment of a, 9 the write.
const QStringList lessonProgram = {
    QStringLiteral("program lab;"),
    QStringLiteral("var "),
    QStringLiteral("  i, a: integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  randomize;"),
    QStringLiteral("  for i := 1 to 10 do"),
    QStringLiteral("  begin "),
    QStringLiteral("    a := random(100); "),
    QStringLiteral("    write(a:3);"),
    QStringLiteral("  end;"),
    QStringLiteral("end."),
};

const QString windowFace = QStringLiteral("Tahoma");
const TColor lineNumberColor(233, 233, 233);
const TColor readColor(255, 194, 128);
// Shown in a cell whose variable has no value: before the first run and after the end of each run.
const QString noValue = QStringLiteral("?!");
const QString closingLine = QStringLiteral("Программа закончена...");

constexpr int loopLine = 6;
constexpr int drawLine = 8;
constexpr int printLine = 9;
// The for statement together with its body, begin and end included; coloured blue as one block
// while the loop runs.
const TLineSet loopBody = {6, 7, 8, 9, 10};
constexpr int endHeardFor = 500; // ms the focus waits at the end of a run

// What a screen reader says for a highlighted line: its number and its
// statement, without the indentation and the closing semicolon.
QString SpokenLine(int line, const QString &text)
{
    QString statement = text.trimmed();
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    // The statement is put in last, so a percent sign in it could not be taken for a placeholder.
    return QStringLiteral("Строка %1: %2").arg(line).arg(statement);
}

// What a screen reader says at the end of a run: after a run by hand the
// numbers printed again; an automatic run said each of them as it was printed.
QString SpokenEnd(const QString &printed, bool automatic)
{
    // The numbers are also left out when the run was stopped before it printed any, so no empty
    // "Экран:" is spoken.
    return automatic || printed.isEmpty() ? closingLine : closingLine + QStringLiteral(" Экран: ") + printed;
}

} // namespace

// The order of creation matters: the member pointers have no initial values, and MakeButton and
// MakeCell take Panel6 and Panel2 as parents, so those panels must exist before the first call of
// either.
TForm1::TForm1()
    : TForm(LessonWindowTitle(), lessonWindowSize)
{
    setFont(MakeFont(windowFace, 11));

    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName("PageControl1");
    Dock(PageControl1, TAlign::alClient);
    Демонстрация = new TTabSheet(PageControl1, QStringLiteral("Демонстрация"));
    Демонстрация->setObjectName("Демонстрация");
    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("Скопировать текст программы"));
    TabSheet2->setObjectName("TabSheet2");

    Panel7 = MakePanel(Демонстрация, "Panel7", TAlign::alTop, QSize(846, 27));
    Label4 = MakeLabel(Panel7, "Label4", QStringLiteral("Задание: вывести на экран 10 случайных чисел от 0 до 99."));
    Label4->setAlignment(TAlignment::taCenter);
    Dock(Label4, TAlign::alClient);

    Panel6 = MakePanel(Демонстрация, "Panel6", TAlign::alBottom, QSize(846, 42));
    // The bar holds two groups, edge to edge inside each: stepping by hand from 0 to 231,
    // automatic running from 249 to 411, with a gap of 18 pixels between them.
    bbStart = MakeButton("bbStart", QStringLiteral("Start"), QStringLiteral(":/glyphs/start.xpm"), QRect(0, 1, 81, 40));
    bbNext = MakeButton("bbNext", QStringLiteral("Next"), QStringLiteral(":/glyphs/next.xpm"), QRect(81, 1, 75, 40));
    bbStop = MakeButton("bbStop", QStringLiteral("Stop"), QStringLiteral(":/glyphs/stop.xpm"), QRect(156, 1, 75, 40));
    bbAuto = MakeButton("bbAuto", QStringLiteral("Auto"), QStringLiteral(":/glyphs/auto.xpm"), QRect(249, 1, 81, 40));
    bbPauseAuto = MakeButton("bbPauseAuto", QStringLiteral("Pause"), QStringLiteral(":/glyphs/pause.xpm"), QRect(330, 1, 81, 40));
    bbStart->setToolTip(QStringLiteral("Начать выполнение по шагам (F7, F8)"));
    bbNext->setToolTip(QStringLiteral("Следующий шаг (F7, F8)"));
    bbStop->setToolTip(QStringLiteral("Остановить программу (Ctrl+F2)"));
    bbAuto->setToolTip(QStringLiteral("Выполнять автоматически, шаг в секунду (F9)"));
    bbPauseAuto->setToolTip(QStringLiteral("Приостановить (Pause) или продолжить автоматически (F9, Pause)"));
    setTabOrder(bbStart, bbNext);
    setTabOrder(bbNext, bbStop);
    setTabOrder(bbStop, bbAuto);
    setTabOrder(bbAuto, bbPauseAuto);
    Label9 = MakeLabel(Panel6, "Label9", QStringLiteral("Урок «Циклы со счетчиком»"));
    Label9->setAutoSize(false);
    Label9->setAlignment(TAlignment::taRightJustify);
    // The fixed box ends at 663 + 180 = 843, 3 pixels short of the panel's 846. The text is
    // aligned to the right inside it, which needs the automatic size turned off.
    Place(Label9, QRect(663, 25, 180, 13), TAnchors{akRight, akBottom});

    // The sizes add up: 320 here and 526 for Panel2 make the 846 of the window's bars, and the
    // three columns inside take 30 + 15 + 273 = 318, 2 less than their parent.
    Panel8 = MakePanel(Демонстрация, "Panel8", TAlign::alLeft, QSize(320, 436));
    NPanel = MakePanel(Panel8, "NPanel", TAlign::alLeft, QSize(30, 434));
    Panel1 = MakePanel(Panel8, "Panel1", TAlign::alLeft, QSize(15, 434));
    CodePanel = MakePanel(Panel8, "CodePanel", TAlign::alClient, QSize(273, 434));
    for (TPanel *panel : {NPanel, Panel1, CodePanel}) {
        panel->setBevelOuter(TBevelCut::bvNone);
        panel->setColor(clWhite);
        panel->setParentBackground(false);
    }

    Panel2 = MakePanel(Демонстрация, "Panel2", TAlign::alClient, QSize(526, 436));
    Panel2->setParentBackground(false);
    Label3 = MakeLabel(Panel2, "Label3", QStringLiteral("Память:"));
    Label3->setFont(MakeFont(windowFace, 19));
    Label3->setEnabled(false);
    Dock(Label3, TAlign::alTop, QMargins(3, 1, 1, 1));
    Label1 = MakeLabel(Panel2, "Label1", QStringLiteral("I:"));
    Label2 = MakeLabel(Panel2, "Label2", QStringLiteral("A:"));
    // The boxes are those of Tahoma Bold's own widths, whichever face sets them.
    for (TLabel *label : {Label1, Label2}) {
        label->setFont(MakeFont(windowFace, 24, true));
        label->setEnabled(false);
        label->setAutoSize(false);
    }
    Place(Label1, QRect(151, 37, 21, 29));
    Place(Label2, QRect(274, 37, 25, 29));
    z_i = MakeCell("z_i", QStringLiteral("i"), QRect(148, 71, 120, 81));
    z_a = MakeCell("z_a", QStringLiteral("a"), QRect(271, 71, 120, 81));

    Panel5 = MakePanel(Panel2, "Panel5", TAlign::alBottom, QSize(524, 266));
    Panel5->setBevelOuter(TBevelCut::bvNone);
    Label8 = MakeLabel(Panel5, "Label8", QStringLiteral("Экран:"));
    Label8->setFont(MakeFont(windowFace, 19));
    Label8->setEnabled(false);
    Dock(Label8, TAlign::alTop, QMargins(3, 1, 1, 1));
    mOut = new TMemo(Panel5);
    mOut->setObjectName("mOut");
    mOut->setColor(clCream);
    mOut->setFont(MakeFont(QStringLiteral("Courier New"), 27, true));
    mOut->setScrollBars(TScrollStyle::ssVertical);
    mOut->setWordWrap(true);
    Dock(mOut, TAlign::alClient);
    Label8->setBuddy(mOut);

    Memo1 = new TMemo(TabSheet2);
    Memo1->setObjectName("Memo1");
    Memo1->setFont(MakeFont(windowFace, 24));
    Memo1->setScrollBars(TScrollStyle::ssBoth);
    Memo1->setWordWrap(false);
    Memo1->setLines(lessonProgram);
    Memo1->setAccessibleName(TabSheet2->caption());
    Dock(Memo1, TAlign::alClient);

    Timer1 = new TTimer(this);
    Timer1->setObjectName("Timer1");

    Announcer = new TAnnouncer(this);
    Announcer->setOpeningText(Label4->caption());

    connect(bbStart, &TBitBtn::clicked, this, &TForm1::bbStartClick);
    connect(bbNext, &TBitBtn::clicked, this, &TForm1::bbNextClick);
    connect(bbStop, &TBitBtn::clicked, this, &TForm1::bbStopClick);
    connect(bbAuto, &TBitBtn::clicked, this, &TForm1::bbAutoClick);
    connect(bbPauseAuto, &TBitBtn::clicked, this, &TForm1::bbPauseAutoClick);
    connect(Timer1, &TTimer::tick, this, &TForm1::Timer1Timer);

    bbStart->setFocus();
    // Comes last because it reads Memo1 and fills CodePanel and NPanel. Calling it again would add
    // a second set of rows to both panels.
    FormCreate();
}

TPanel *TForm1::MakePanel(QWidget *parent, const char *name, TAlign align, const QSize &size)
{
    auto *panel = new TPanel(parent);
    panel->setObjectName(QString::fromUtf8(name));
    panel->resize(size);
    // With alNone the panel is left out of the docking and the caller places it, as MakeCell does.
    if (align != TAlign::alNone)
        Dock(panel, align);
    return panel;
}

TLabel *TForm1::MakeLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new TLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setCaption(caption);
    return label;
}

TPanel *TForm1::MakeCell(const char *name, const QString &variable, const QRect &at)
{
    TPanel *cell = MakePanel(Panel2, name, TAlign::alNone, at.size());
    // The variable's name is more than a label for screen readers: ShowCellValue and MarkCellRead
    // build their announcements from it, as in "i = 3".
    cell->setAccessibleName(variable);
    cell->setSunkenEdge(true);
    cell->setBorderWidth(1);
    cell->setCaption(noValue);
    cell->setColor(clInfoBk());
    cell->setParentBackground(false);
    cell->setFont(MakeFont(windowFace, 40, true));
    cell->setFontColor(clMaroon);
    Place(cell, at);
    return cell;
}

TBitBtn *TForm1::MakeButton(const char *name, const QString &caption, const QString &glyph,
                             const QRect &at)
{
    auto *button = new TBitBtn(Panel6);
    button->setObjectName(QString::fromUtf8(name));
    button->setCaption(caption);
    button->setGlyph(glyph);
    Place(button, at);
    return button;
}

void TForm1::FormCreate()
{
    const QStringList lines = Memo1->lines();
    // Makes room first, since AddCodeLine stores each row by index and does not append. Until the
    // loop has filled them the entries are null, and HighlightLine and ColorCodeLines use every
    // entry unchecked.
    ACodeString.resize(lines.size());
    for (int k = 0; k < lines.size(); ++k)
        AddCodeLine(k, lines.at(k));

    NextStep = 0;
    bbStart->setEnabled(true);
    bbNext->setEnabled(false);
    bbStop->setEnabled(false);
    bbPauseAuto->setEnabled(false);
}

void TForm1::AddCodeLine(int index, const QString &text)
{
    auto *code = new TLabel(CodePanel);
    code->setFont(MakeFont(windowFace, 24, true));
    // The row has to be opaque, since HighlightLine marks a line by its background colour alone.
    code->setTransparent(false);
    code->setColor(clWhite);
    code->setCaption(text);
    Dock(code, TAlign::alTop);
    ACodeString[index] = code;

    auto *number = new TLabel(NPanel);
    // The same font as the code row, so that the numbers in one panel stay level with the
    // statements in the other.
    number->setFont(code->font());
    number->setFontColor(lineNumberColor);
    number->setAlignment(TAlignment::taRightJustify);
    number->setTransparent(false);
    number->setColor(clWhite);
    number->setCaption(QString::number(index + 1));
    Dock(number, TAlign::alTop);
}

// Takes a line number counted from 1. Every row is reset first, so at most one is yellow; 0, or a
// number outside the program, just clears the highlight and says nothing.
void TForm1::HighlightLine(int line)
{
    for (TLabel *code : std::as_const(ACodeString))
        code->setColor(clWhite);
    if (line >= 1 && line <= ACodeString.size()) {
        ACodeString.at(line - 1)->setColor(clYellow);
        if (!Auto)
            Announcer->sayWhere(SpokenLine(line, ACodeString.at(line - 1)->caption()));
    }
}

// Repaints the text colour of all rows, so a call replaces the previous set and an empty set turns
// the whole program black. Backgrounds, and with them the highlighted line, are untouched.
void TForm1::ColorCodeLines(const TLineSet &lines)
{
    for (int k = 0; k < ACodeString.size(); ++k) {
        const int line = k + 1;
        ACodeString.at(k)->setFontColor(lines.contains(line) ? clBlue : clBlack);
    }
}

void TForm1::ShowCellValue(TPanel *cell, const QString &text, bool markWritten)
{
    cell->setCaption(text);
    // The end of a run passes false to put the "?!" back without the yellow mark or an
    // announcement, as that is no assignment by the program.
    if (markWritten) {
        MarkCellWritten(cell);
        if (!Auto)
            Announcer->say(cell->accessibleName() + QStringLiteral(" = ") + text);
    }
}

// Mode -1 marks a cell as read, 0 as at rest, 1 as just written. Another value leaves the colour
// as it is.
void TForm1::MarkCell(TPanel *cell, int mode)
{
    switch (mode) {
    case -1:
        cell->setColor(readColor);
        break;
    case 0:
        cell->setColor(clInfoBk());
        break;
    case 1:
        cell->setColor(clYellow);
        break;
    default:
        break;
    }
}

void TForm1::MarkCellRead(TPanel *cell)
{
    MarkCell(cell, -1);
    if (!Auto)
        Announcer->say(QStringLiteral("прочитано ") + cell->accessibleName()
                       + QStringLiteral(" = ") + cell->caption());
}

void TForm1::MarkCellNormal(TPanel *cell)
{
    MarkCell(cell, 0);
}

void TForm1::MarkCellWritten(TPanel *cell)
{
    MarkCell(cell, 1);
}

void TForm1::ClearScreen()
{
    mOut->clear();
}

void TForm1::AppendToScreen(const QString &text)
{
    mOut->appendToLastLine(text);
    // Spoken in both kinds of run, unlike the cell and line announcements. An automatic run says
    // the bare number, a run by hand puts "Экран:" before it; the padding is trimmed for speech
    // only.
    Announcer->say(Auto ? text.trimmed() : QStringLiteral("Экран: ") + text.trimmed());
}

void TForm1::AddScreenLine(const QString &text)
{
    mOut->addLine(text);
}

// Performs one stage and returns. Stage 0 starts the loop, then 10, 20 and 30 draw, print and
// count for each number, and 70 ends the run. After the first step a full run takes 10 * 3 + 1 =
// 31 more.
void TForm1::DoStep()
{
    switch (NextStep) {
    case 0:
        HighlightLine(loopLine);
        ColorCodeLines(loopBody);
        ClearScreen();
        x_i = 1;
        ShowCellValue(z_i, IntToStr(x_i), true);
        NextStep = 10;
        break;
    case 10:
        HighlightLine(drawLine);
        x_a = Random(100);
        ShowCellValue(z_a, IntToStr(x_a), true);
        MarkCellNormal(z_i);
        NextStep = 20;
        break;
    case 20:
        HighlightLine(printLine);
        AppendToScreen(Format3d(x_a));
        MarkCellRead(z_a);
        NextStep = 30;
        break;
    case 30:
        HighlightLine(loopLine);
        x_i = x_i + 1;
        ShowCellValue(z_i, IntToStr(x_i), true);
        MarkCellNormal(z_a);
        // The test follows the increment: after the tenth number i becomes 11, is shown as 11, and
        // the next step ends the run. With i at 10 the body is performed once more.
        NextStep = x_i > 10 ? 70 : 10;
        break;
    case 70:
        ColorCodeLines({});
        // Stopping resets NextStep, Auto and the timer, so this stage returns past the code below
        // that would arm the timer again.
        bbStopClick();
        return;
    default:
        return;
    }
    if (Auto)
        Timer1->setEnabled(true);
}

void TForm1::bbStartClick()
{
    // Noted before any button changes, because Qt can move the focus away from a button that is
    // being disabled.
    FocusAfterRun = bbAuto->hasFocus() ? bbAuto : bbStart;
    bbStart->setEnabled(false);
    bbNext->setEnabled(true);
    bbStop->setEnabled(true);
    bbAuto->setEnabled(false);
    bbPauseAuto->setEnabled(true);
    HighlightLine(0);
    Auto = false;
    NextStep = 0;
    DoStep();
}

void TForm1::bbNextClick()
{
    DoStep();
}

void TForm1::bbStopClick()
{
    // Kept before Auto is cleared, for the wording of the end. A run stopped while paused counts
    // as one by hand, since pausing has already cleared Auto.
    const bool automatic = Auto;
    Timer1->setEnabled(false);
    Auto = false;
    NextStep = 0;
    HighlightLine(0);
    // Must read the screen before the closing line is added to it below, or that line would be
    // spoken twice. Joining and simplifying turns the padded output into single-spaced numbers.
    Announcer->sayFirst(SpokenEnd(mOut->lines().join(QLatin1Char(' ')).simplified(), automatic));
    bbStart->setEnabled(true);
    bbNext->setEnabled(false);
    bbStop->setEnabled(false);
    bbAuto->setEnabled(true);
    bbPauseAuto->setEnabled(false);
    // Orca 48 puts a move of the focus ahead of a notification still in its
    // queue; the focus moves once the end has had time to reach it.
    auto *focused = qobject_cast<TBitBtn *>(focusWidget());
    // The focus is handed on only from a button that the end has just disabled; anywhere else it
    // stays where the user put it.
    if (focused && !focused->isEnabled() && FocusAfterRun)
        focused->handFocusLater(FocusAfterRun, endHeardFor);
    ShowCellValue(z_i, noValue, false);
    ShowCellValue(z_a, noValue, false);
    MarkCellNormal(z_i);
    MarkCellNormal(z_a);
    ColorCodeLines({});
    // Stays on the screen until stage 0 of the next run clears it.
    AddScreenLine(closingLine);
}

void TForm1::bbAutoClick()
{
    FocusAfterRun = bbAuto->hasFocus() ? bbAuto : bbStart;
    bbStart->setEnabled(false);
    bbNext->setEnabled(false);
    bbStop->setEnabled(true);
    bbAuto->setEnabled(false);
    bbPauseAuto->setEnabled(true);
    // Set before the first step, so that this step already keeps quiet about lines and cells.
    Auto = true;
    NextStep = 0;
    DoStep();
    Timer1->setEnabled(true);
}

void TForm1::bbPauseAutoClick()
{
    // NextStep is left alone both ways, so the run goes on from the same stage. A run begun with
    // Start has Auto cleared, so its first press here turns it into an automatic one.
    if (Auto) {
        Auto = false;
        Timer1->setEnabled(false);
        bbNext->setEnabled(true);
        Announcer->say(QStringLiteral("Пауза"));
    } else {
        bbNext->setEnabled(false);
        Auto = true;
        Timer1->setEnabled(true);
        Announcer->say(QStringLiteral("Продолжение"));
    }
}

// The keys of Pascal IDEs reach the window from whichever control has the
// focus, since none of the controls takes them. They are taken as key
// presses, not as shortcuts: a screen reader hears of a key press only when
// it is delivered (and stops speech that has gone stale, as it does for Space
// on a button), and Qt delivers no press that a shortcut has taken.
void TForm1::keyPressEvent(QKeyEvent *event)
{
    // Compares key and modifiers together: Shift+F7, for example, does not step but goes on to the
    // base class.
    const QKeyCombination key = event->keyCombination();
    if (key == QKeyCombination(Qt::Key_F7) || key == QKeyCombination(Qt::Key_F8))
        StepKey();
    else if (key == QKeyCombination(Qt::Key_F9))
        RunKey();
    else if (key == QKeyCombination(Qt::Key_Pause))
        bbPauseAuto->pressForKey();
    else if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_F2))
        bbStop->pressForKey();
    else
        TForm::keyPressEvent(event);
}

void TForm1::StepKey()
{
    (bbStart->isEnabled() ? bbStart : bbNext)->pressForKey();
}

void TForm1::RunKey()
{
    // An enabled Auto button means no run is in progress, so F9 starts one. In a run by hand or a
    // paused one it continues automatically; in a running automatic one it does nothing.
    if (bbAuto->isEnabled())
        bbAuto->pressForKey();
    else if (!Auto)
        bbPauseAuto->pressForKey();
}

void TForm1::Timer1Timer()
{
    // Each tick is used once: the timer is stopped here, and DoStep starts it again only if the
    // run is still automatic. After the last stage it therefore stays off.
    Timer1->setEnabled(false);
    DoStep();
}
