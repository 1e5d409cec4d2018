#include "keyqueue.h"

#include <QCoreApplication>

KeyQueue::KeyQueue(Offer offer, std::chrono::milliseconds wait, QObject *parent)
    : QObject(parent)
    , offer(std::move(offer))
{
    waiting.setSingleShot(true);
    waiting.setTimerType(Qt::PreciseTimer);
    waiting.setInterval(wait);
    connect(&waiting, &QTimer::timeout, this, [this] { decide(offers, false); });
}

void KeyQueue::hold(QObject *receiver, const QKeyEvent &key)
{
    auto copy = std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                                            key.nativeVirtualKey(), key.nativeModifiers(), key.text(),
                                            key.isAutoRepeat(), key.count(), key.device());
    copy->setTimestamp(key.timestamp());
    held.push_back({receiver, std::move(copy)});
    offerNext();
}

bool KeyQueue::holding() const
{
    return !held.empty();
}

void KeyQueue::offerNext()
{
    if (offered || held.empty())
        return;
    offered = true;
    const quint64 current = ++offers;
    waiting.start();
    offer(*held.front().event, [queue = QPointer<KeyQueue>(this), current](bool kept) {
        if (queue)
            queue->decide(current, kept);
    });
}

void KeyQueue::decide(quint64 offer, bool kept)
{
    if (!offered || offer != offers)
        return;
    offered = false;
    waiting.stop();
    HeldKey key = std::move(held.front());
    held.pop_front();
    if (!kept && key.receiver)
        QCoreApplication::postEvent(key.receiver, key.event.release());
    offerNext();
}
