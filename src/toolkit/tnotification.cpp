#include "toolkit/tnotification.h"

TNotification::TNotification(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void TNotification::announce(const QString &text)
{
    hide();
    message = text;
    show();
}
