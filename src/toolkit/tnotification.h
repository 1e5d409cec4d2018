#ifndef TOOLKIT_TNOTIFICATION_H
#define TOOLKIT_TNOTIFICATION_H

#include <QWidget>

// One spoken message: a child of no size that paints nothing, exposed to
// screen readers as a notification named by its text. Screen readers speak a
// notification when it is shown, so the text is set while it is hidden.
class TNotification : public QWidget
{
    Q_OBJECT

public:
    explicit TNotification(QWidget *parent);

    void announce(const QString &message);
    QString text() const { return message; }

private:
    QString message;
};

#endif
