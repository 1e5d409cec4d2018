/*
 * Runs the lesson's loop one step at a time as a state machine. Start, Auto, Next and the timer's
 * tick go through step(), which performs the step numbered in next, sets next to its successor and
 * records in shown what was done. The highlighted line and both cells are worked out from shown
 * when asked for, so they need no updating of their own.
 */
#include "steppermodel.h"

#include "lesson.h"

#include <QtGlobal>

QString StepperModel::name(Button button)
{
    // The enum value is the index, so Button has to list the buttons in the order of
    // Lesson::captions: Auto, the fourth, takes captions.at(3).
    return Lesson::captions.at(qsizetype(button));
}

bool StepperModel::isEnabled(Button button) const
{
    // Idle: only a new run can begin. Manual: the learner steps, stops, or
    // hands over to the timer. Automatic: the timer steps; the learner can
    // only stop or pause.
    switch (button) {
    case Button::Start:
    case Button::Auto:
        return current == Mode::Idle;
    case Button::Next:
        return current == Mode::Manual;
    case Button::Stop:
    case Button::Pause:
        return current != Mode::Idle;
    }
    return false;
}

void StepperModel::click(Button button)
{
    if (!isEnabled(button))
        return;
    switch (button) {
    case Button::Start:
        current = Mode::Manual;
        // A run restarts at step 0 and performs it within the click, so after Start i is already 1
        // and next is 10.
        next = 0;
        step();
        break;
    case Button::Auto:
        current = Mode::Automatic;
        next = 0;
        step();
        break;
    case Button::Next:
        step();
        break;
    case Button::Stop:
        endRun();
        break;
    case Button::Pause:
        // isEnabled() has ruled out Idle, so a toggle is enough. No step is performed and next
        // stays, so the run goes on from where it was.
        current = current == Mode::Automatic ? Mode::Manual : Mode::Automatic;
        break;
    }
}

void StepperModel::tick()
{
    Q_ASSERT(countdownPending());
    step();
}

void StepperModel::setDrawn(int value)
{
    Q_ASSERT(drawPending);
    drawPending = false;
    valueA = value;
}

void StepperModel::step()
{
    switch (next) {
    case 0: // for i := 1 ...
        lines.clear();
        code = CodeText::Loop;
        valueI = 1;
        shown = Shown::LoopStart;
        next = 10;
        break;
    case 10: // a := random(100)
        drawPending = true;
        shown = Shown::Draw;
        next = 20;
        break;
    case 20: // write(a:3)
        if (lines.isEmpty())
            lines.append(QString());
        // 7 is added as two spaces and a digit, 42 as one space and two digits.
        lines.last() += QString::number(valueA).rightJustified(3, QLatin1Char(' '));
        shown = Shown::Print;
        next = 30;
        break;
    case 30: // ... to 10 do
        ++valueI;
        shown = Shown::Count;
        // After the tenth number i becomes 11 and step 70 follows, so a whole run is 1 + 10 * 3 +
        // 1 = 32 steps.
        next = valueI > 10 ? 70 : 10;
        break;
    case 70:
        endRun();
        break;
    }
}

void StepperModel::endRun()
{
    // The printed lines stay until step 0 of the next run clears them. valueI and valueA also
    // stay, but with shown at None the cells give "?!" instead.
    current = Mode::Idle;
    shown = Shown::None;
    next = 0;
    code = CodeText::Black;
    lines.append(Lesson::closingLine);
}

int StepperModel::highlightedLine() const
{
    switch (shown) {
    case Shown::None:
        return 0;
    case Shown::LoopStart:
    case Shown::Count:
        return 6;
    case Shown::Draw:
        return 8;
    case Shown::Print:
        return 9;
    }
    return 0;
}

StepperModel::Cell StepperModel::cellI() const
{
    const QString value = QString::number(valueI);
    switch (shown) {
    case Shown::None:
        return {QStringLiteral("?!"), Mark::Normal};
    case Shown::LoopStart:
    case Shown::Count:
        return {value, Mark::Written};
    case Shown::Draw:
    case Shown::Print:
        return {value, Mark::Normal};
    }
    return {};
}

StepperModel::Cell StepperModel::cellA() const
{
    const QString value = QString::number(valueA);
    switch (shown) {
    case Shown::None:
    case Shown::LoopStart: // a has no value yet in this run
        return {QStringLiteral("?!"), Mark::Normal};
    case Shown::Draw:
        return {value, Mark::Written};
    case Shown::Print:
        return {value, Mark::Read};
    case Shown::Count:
        return {value, Mark::Normal};
    }
    return {};
}
