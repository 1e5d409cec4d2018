#include "tannouncer.h"

#include "accessibility.h"
#include "tnotification.h"

#include <QEvent>
#include <QWidget>

namespace {

constexpr int ringSize = 16;

} // namespace

TAnnouncer::TAnnouncer(QWidget *window)
    : QObject(window)
{
    EnsureAccessibleRoles();
    for (int k = 0; k < ringSize; ++k)
        ring.append(new TNotification(window));
    window->installEventFilter(this);
}

void TAnnouncer::say(const QString &part)
{
    if (part.isEmpty())
        return;
    schedule();
    pending.append(part);
}

void TAnnouncer::sayWhere(const QString &place)
{
    if (place.isEmpty())
        return;
    schedule();
    where = place;
}

void TAnnouncer::sayFirst(const QString &part)
{
    say(part);
    announce();
}

void TAnnouncer::setOpeningText(const QString &text)
{
    opening = text;
}

bool TAnnouncer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::WindowActivate && !opening.isEmpty()) {
        say(opening);
        opening.clear();
    }
    return QObject::eventFilter(watched, event);
}

void TAnnouncer::schedule()
{
    if (pending.isEmpty() && where.isEmpty())
        QMetaObject::invokeMethod(this, &TAnnouncer::announce, Qt::QueuedConnection);
}

void TAnnouncer::announce()
{
    if (!where.isEmpty())
        pending.append(where);
    if (pending.isEmpty())
        return;
    // The previous notification is hidden after the new one shows, so that a
    // screen reader has nothing to read before the new one.
    const qsizetype previous = last;
    last = (last + 1) % ring.size();
    const QString text = pending.join(QStringLiteral(". "));
    pending.clear();
    where.clear();
    ring.at(last)->announce(text);
    ring.at(previous)->hide();
    emit announced(text);
}
