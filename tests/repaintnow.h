#ifndef REPAINTNOW_H
#define REPAINTNOW_H

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

// Delivers at once what the event loop would deliver next to a top-level
// window, and nothing else: the posted events (layout requests among them),
// then the window's pending update request, which Qt's platform layer keeps
// on a short timer of the window's own. So the repaint that a change asked
// for happens now, and no other timer (Timer1's countdown) can run.
inline void RepaintNow(QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    QWindow *handle = window.windowHandle();
    if (!handle)
        return;
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(handle);
    for (const QAbstractEventDispatcher::TimerInfo &timer : timers) {
        QTimerEvent event(timer.timerId);
        QCoreApplication::sendEvent(handle, &event);
    }
}

#endif
