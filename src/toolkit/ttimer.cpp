#include "ttimer.h"

#include <QTimer>

TTimer::TTimer(QObject *parent)
    : QObject(parent)
    , timer(new QTimer(this))
{
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &TTimer::tick);
}

void TTimer::setEnabled(bool on)
{
    if (on == timer->isActive())
        return;
    if (on)
        timer->start();
    else
        timer->stop();
}
