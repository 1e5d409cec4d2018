#include "ttimer.h"

TTimer::TTimer(QObject *parent)
    : QObject(parent)
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &TTimer::tick);
}

void TTimer::setEnabled(bool on)
{
    if (on == timer.isActive())
        return;
    if (on)
        timer.start();
    else
        timer.stop();
}
