#ifndef STEPPERMODEL_H
#define STEPPERMODEL_H

#include "lesson.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The stepper as the learner sees it, written from the lesson's rules and not
// from TForm1's code. The mode alone decides which buttons are on and whether
// a countdown runs; the steps follow the fixed order 0, 10, 20, 30, 10, ...
// 30, 70; what the window shows follows from the step performed last.
// The model does not draw random numbers: after a step 10 it waits to be told
// the number the window drew (awaitsDraw, setDrawn).
class StepperModel
{
public:
    enum class Mode { Idle, Manual, Automatic };
    enum class Button { Start, Next, Stop, Auto, Pause };
    using Mark = Lesson::Mark;
    enum class CodeText { Untouched, Loop, Black };

    struct Cell
    {
        QString caption;
        Mark mark = Mark::Normal;
    };

    static constexpr std::array buttons{Button::Start, Button::Next, Button::Stop, Button::Auto,
                                        Button::Pause};
    // The button's caption.
    static QString name(Button button);

    // Events. A click on a button that is off changes nothing; a tick comes
    // only while a countdown runs.
    void click(Button button);
    void tick();

    bool awaitsDraw() const { return drawPending; }
    void setDrawn(int value);

    Mode mode() const { return current; }
    bool isEnabled(Button button) const;
    bool countdownPending() const { return current == Mode::Automatic; }
    bool automatic() const { return current == Mode::Automatic; }
    int nextStep() const { return next; }
    int i() const { return valueI; }
    int a() const { return valueA; }

    int highlightedLine() const;
    Cell cellI() const;
    Cell cellA() const;
    CodeText codeText() const { return code; }
    QStringList screen() const { return lines; }

private:
    // The step whose effect the window shows; None while no run is under way.
    enum class Shown { None, LoopStart, Draw, Print, Count };

    void step();
    void endRun();

    Mode current = Mode::Idle;
    Shown shown = Shown::None;
    int next = 0;
    int valueI = 0;
    int valueA = 0;
    bool drawPending = false;
    CodeText code = CodeText::Untouched;
    QStringList lines;
};

#endif
