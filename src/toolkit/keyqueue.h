#ifndef TOOLKIT_KEYQUEUE_H
#define TOOLKIT_KEYQUEUE_H

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

// Keys offered to a screen reader one at a time, each decided by its own
// answer. Qt's AT-SPI bridge (QSpiApplicationAdaptor) offers every key as it
// comes and takes the answers in turn; when one answer is later than its wait
// it lets every waiting key through, and the answers that follow then decide
// later keys, so that a command key the screen reader kept swallows the
// learner's next key (seen with Qt 6.4.2: a Space on Next lost on a busy
// machine). Here a key is offered only once the one before it has been
// answered or waited for, and an answer that comes after its key's wait
// decides nothing; a key not kept goes to its receiver as a posted copy,
// which is not spontaneous. Checked with Qt 6.4.2 and 6.8.2; a report of
// Qt's behaviour, ready to send to Qt, is docs/qt-atspi-keys.md.
class KeyQueue : public QObject
{
    Q_OBJECT

public:
    // Tells the queue whether the screen reader keeps the key; called at most
    // once, at any time (a call after the key's wait is ignored).
    using Answer = std::function<void(bool kept)>;
    // Offers one key to the screen reader.
    using Offer = std::function<void(const QKeyEvent &key, Answer answer)>;

    KeyQueue(Offer offer, std::chrono::milliseconds wait, QObject *parent = nullptr);

    // Takes a copy of the key, to be offered after the keys held before it.
    void hold(QObject *receiver, const QKeyEvent &key);
    bool holding() const;

private:
    struct HeldKey
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };

    void offerNext();
    void decide(quint64 offer, bool kept);

    Offer offer;
    QTimer waiting;
    std::deque<HeldKey> held;
    quint64 offers = 0;
    bool offered = false;
};

#endif
