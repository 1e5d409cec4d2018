#ifndef LESSON_H
#define LESSON_H

#include "toolkit/colors.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// What the learner reads, sees and hears in the lesson window, as
// tests/lesson.json writes it down once for the tests in every language and
// for the benchmark, independently of the program: a changed text or colour
// in the program fails a test instead of changing the expectation. The build
// puts the file into the tests; it is read once, at first use.
namespace Lesson {

QString text(const char *name);
QStringList texts(const char *name);
TColor colour(const char *name);
int number(const char *name);

inline const QString title = text("title");
inline const QString task = text("task");
inline const QString closingLine = text("closingLine");
inline const QString credit = text("credit");
inline const QString copyTab = text("copyTab");

// The lesson program as the copy tab holds it, spaces and all.
inline const QStringList program = texts("program");

// The buttons' captions, left to right.
inline const QStringList captions = texts("captions");

// The colour of a memory cell that the last step read.
inline const TColor readColor = colour("readColor");

// The window's client area, which the learner cannot resize.
inline const QSize windowSize(number("width"), number("height"));

// What a memory cell shows while its variable has no value.
inline const QString noValue = text("noValue");

// The grey of the line numbers beside the program.
inline const TColor lineNumberColor = colour("lineNumberColor");

// The space between a button's picture and its caption.
inline const int glyphGap = number("glyphGap");

// Where a part of the window is in its client area at scale 1: the cells
// "i" and "a", the "screen" and the buttons by their captions.
QRect place(const char *name);

// The buttons' states, Start to Pause, "1" on and "0" off: idle, in a run
// by hand (or paused) and in an automatic run.
QString buttons(const char *state);

// What the program tells the screen reader outside the steps of a run by
// hand: "paused", "resumed", "printedInAutomaticRun", "endNothingPrinted",
// "endOfAutomaticRun".
QString spoken(const char *name);

// A text of the lesson data with its placeholders filled in: {a} the number
// drawn last, {printed} the numbers printed in the run so far and
// {closingLine} the closing line.
QString filled(const QString &text, int drawnLast, const QList<int> &printed);

// How a memory cell shows the last step: untouched, just written, just read.
enum class Mark { Normal, Written, Read };

struct Cell
{
    QString caption; // {a} for the number drawn last
    Mark mark = Mark::Normal;
};

// One step of a run by hand: the button pressed, then what the window
// shows and what the screen reader is told.
struct Step
{
    QString press;
    int line = 0;         // the lit line; 0 for none
    QList<int> blue;      // the lines whose text is blue
    Cell i;
    Cell a;
    int printed = 0;      // numbers on the screen's first line
    bool ended = false;   // the closing line under them
    QString buttons;      // as buttons() gives them
    QString says;
};

// A whole run by hand, from Start to the press of Next that ends it.
const QList<Step> &manualRun();

// The loop's body: the lines a run colours blue.
inline const QList<int> loopBody = manualRun().first().blue;

} // namespace Lesson

#endif
