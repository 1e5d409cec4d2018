#ifndef TOOLKIT_TTIMER_H
#define TOOLKIT_TTIMER_H

#include <QObject>

class QTimer;

// A timer switched by its enabled state: enabling a disabled timer starts a
// fresh countdown, enabling an enabled one leaves its countdown alone, and
// disabling stops it. While enabled it ticks once per interval.
class TTimer : public QObject
{
    Q_OBJECT

public:
    explicit TTimer(QObject *parent);

    void setEnabled(bool on);

signals:
    void tick();

private:
    QTimer *timer;
};

#endif
