#ifndef LESSON_H
#define LESSON_H

#include "toolkit/colors.h"

#include <QSize>
#include <QString>
#include <QStringList>

// What the learner reads and sees in the lesson window, written down once
// for all tests and the benchmark and independently of the program, so that a
// changed text or colour in the program fails a test instead of changing the
// expectation. The shell and Python checks read the texts from lesson-texts.
namespace Lesson {

inline const QString title = QStringLiteral("Циклы со счетчиком. Случайные числа.");
inline const QString task = QStringLiteral("Задание: вывести на экран 10 случайных чисел от 0 до 99.");
inline const QString closingLine = QStringLiteral("Программа закончена...");
inline const QString credit = QStringLiteral("Урок «Циклы со счетчиком»");

// The lesson program as the copy tab holds it, spaces and all.
inline const QStringList program = {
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

// The buttons' captions, left to right.
inline const QStringList captions = {QStringLiteral("Start"), QStringLiteral("Next"), QStringLiteral("Stop"),
                                     QStringLiteral("Auto"), QStringLiteral("Pause")};

// The colour of a memory cell that the last step read.
inline constexpr TColor readColor(255, 194, 128);

// The window's client area, which the learner cannot resize.
inline constexpr QSize windowSize(854, 533);

// What a memory cell shows while its variable has no value.
inline const QString noValue = QStringLiteral("?!");

// The grey of the line numbers beside the program.
inline constexpr TColor lineNumberColor(233, 233, 233);

// The space between a button's picture and its caption.
inline constexpr int glyphGap = 4;

} // namespace Lesson

#endif
