#ifndef SESSIONWINDOW_H
#define SESSIONWINDOW_H

#include "lesson.h"
#include "xdriver.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QPoint>
#include <QString>
#include <QThread>

#include <utility>

// The lesson window as the tests that drive it from outside see it, on Linux
// and under Wine alike: where its cells, screen and buttons are in the client
// area at scale 1 (a point well inside each, as the lesson data places them),
// the colours the two cells go through in a run, and the wait for them.
namespace SessionWindow {

inline const QPoint cellI = Lesson::place("i").topLeft() + QPoint(8, 8);
inline const QPoint cellA = Lesson::place("a").topLeft() + QPoint(8, 8);
inline const QPoint screen = Lesson::place("screen").center();
inline const QPoint startButton = Lesson::place("Start").center();
inline const QPoint nextButton = Lesson::place("Next").center();
inline const QPoint autoButton = Lesson::place("Auto").center();

// A run's steps after its start (step 0), to its end.
inline const int runSteps = int(Lesson::manualRun().size()) - 1;

// A cell's colours: at rest, just written and just read.
struct CellColours
{
    // The colours of i and a after a step of a run, as the lesson's run by
    // hand marks them; an automatic run marks them the same way. No two
    // steps in a row leave the same pair, so each is told apart in a wait.
    std::pair<QRgb, QRgb> afterStep(int step) const
    {
        const Lesson::Step &shown = Lesson::manualRun().at(step);
        return {colour(shown.i.mark), colour(shown.a.mark)};
    }

    QRgb colour(Lesson::Mark mark) const
    {
        switch (mark) {
        case Lesson::Mark::Written:
            return written;
        case Lesson::Mark::Read:
            return read;
        case Lesson::Mark::Normal:
            break;
        }
        return normal;
    }

    QRgb normal;
    QRgb written;
    QRgb read;
};

inline bool waitForCells(XDriver &x, xcb_window_t window, std::pair<QRgb, QRgb> expected, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (x.pixel(window, cellI) == expected.first && x.pixel(window, cellA) == expected.second)
            return true;
        QThread::msleep(5);
    } while (!deadline.hasExpired());
    return false;
}

inline QString cells(XDriver &x, xcb_window_t window)
{
    return QStringLiteral("cells i %1, a %2")
        .arg(QColor(x.pixel(window, cellI)).name(), QColor(x.pixel(window, cellA)).name());
}

} // namespace SessionWindow

#endif
