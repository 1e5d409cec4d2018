#ifndef TOOLKIT_TAPPLICATION_H
#define TOOLKIT_TAPPLICATION_H

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <deque>
#include <memory>

class QDBusPendingCallWatcher;

// The application of a window that a screen reader follows by its keys.
// Where a screen reader listens over AT-SPI, every key press and release is
// offered to it before the window gets the key, and the screen reader may
// keep the key for itself (its own commands). Qt's bridge offers each key as
// it comes and takes the answers in turn, and when one answer is later than
// it waits for, it lets every waiting key through; the answers that follow
// then decide later keys, so that a command key the screen reader kept
// swallows the learner's next key (a Space on Next was lost so on a busy
// machine). Here a key is offered only once the one before it has been
// answered or waited for, so that each answer decides its own key; a key
// not answered in time goes to the window, as with Qt.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

private:
    struct HeldKey
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };

    bool offerToScreenReader(QObject *receiver, const QKeyEvent *event);
    void offerNext();
    void answered(QDBusPendingCallWatcher *call);

    std::deque<HeldKey> heldKeys;
    QDBusPendingCallWatcher *offered = nullptr;
};

#endif
