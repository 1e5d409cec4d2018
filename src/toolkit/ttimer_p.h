#ifndef TOOLKIT_TTIMER_P_H
#define TOOLKIT_TTIMER_P_H

//
// Not part of the toolkit's interface: what the tests and the benchmark see
// of a timer beyond what the window uses.
//

#include "ttimer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

// A timer's countdown: the QTimer that runs it, how many the event dispatcher
// holds for the timer, and its expiry delivered at once, as the event loop
// delivers it when the interval has run out (a timer event for the running
// countdown, sent to the QTimer that started it), without waiting the interval
// in real time.
struct TTimerTestAccess
{
    static QTimer &timer(TTimer &timer)
    {
        return *timer.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    }

    static int countdowns(TTimer &timer)
    {
        const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        return int(dispatcher->registeredTimers(&TTimerTestAccess::timer(timer)).size()
                   + dispatcher->registeredTimers(&timer).size());
    }

    // Returns false, delivering nothing, when no countdown is running.
    static bool expire(TTimer &timer)
    {
        QTimer &countdown = TTimerTestAccess::timer(timer);
        const int id = countdown.timerId();
        if (id < 0)
            return false;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(&countdown, &event);
        return true;
    }
};

#endif
