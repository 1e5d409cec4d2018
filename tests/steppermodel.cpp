#include "steppermodel.h"

#include "lesson.h"

#include <QtGlobal>

QString StepperModel::name(Button button)
{
    return Lesson::captions.at(qsizetype(button));
}

QList<StepperModel::Event> StepperModel::parseScript(const QString &script)
{
    QList<Event> events;
    for (const QString &word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char('*'));
        const int repeat = parts.size() > 1 ? parts.at(1).toInt() : 1;
        Event event;
        if (parts.first() == QLatin1String("tick")) {
            event.kind = EventKind::Tick;
        } else if (parts.first() == QLatin1String("tab")) {
            event.kind = EventKind::SwitchTab;
        } else {
            bool known = false;
            for (Button button : buttons) {
                if (parts.first() == name(button)) {
                    event.button = button;
                    known = true;
                }
            }
            if (!known)
                return {};
        }
        for (int k = 0; k < repeat; ++k)
            events.append(event);
    }
    return events;
}

QString StepperModel::describe(const Event &event)
{
    switch (event.kind) {
    case EventKind::Click:
        return name(event.button);
    case EventKind::Tick:
        return QStringLiteral("tick");
    case EventKind::SwitchTab:
        return QStringLiteral("tab");
    }
    return {};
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
        lines.last() += QString::number(valueA).rightJustified(3, QLatin1Char(' '));
        shown = Shown::Print;
        next = 30;
        break;
    case 30: // ... to 10 do
        ++valueI;
        shown = Shown::Count;
        next = valueI > 10 ? 70 : 10;
        break;
    case 70:
        endRun();
        break;
    }
}

void StepperModel::endRun()
{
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
