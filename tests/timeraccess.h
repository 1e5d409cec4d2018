#ifndef TIMERACCESS_H
#define TIMERACCESS_H

#include "toolkit/ttimer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimerEvent>

// The tests' door to a timer's countdown: how many the event dispatcher holds
// for it, and its expiry delivered at once, as the event loop delivers it when
// the interval has run out (a timer event for the running countdown, sent to
// the timer that started it), without waiting the interval in real time.
struct TTimerTestAccess
{
    static QTimer &timer(TTimer &timer) { return timer.timer; }

    static int countdowns(TTimer &timer)
    {
        const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        return int(dispatcher->registeredTimers(&timer.timer).size()
                   + dispatcher->registeredTimers(&timer).size());
    }

    // Returns false, delivering nothing, when no countdown is running.
    static bool expire(TTimer &timer)
    {
        const int id = timer.timer.timerId();
        if (id < 0)
            return false;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(&timer.timer, &event);
        return true;
    }
};

#endif
