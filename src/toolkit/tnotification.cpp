#include "tnotification.h"

#include <QAccessible>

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
    // Screen readers that keep the names they have read (Orca 48 does) learn
    // the new one before the notification shows.
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    show();
}
