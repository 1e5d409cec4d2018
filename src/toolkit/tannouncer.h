#ifndef TOOLKIT_TANNOUNCER_H
#define TOOLKIT_TANNOUNCER_H

#include <QList>
#include <QObject>
#include <QStringList>

class QWidget;
class TNotification;

// Speaks to screen readers without changing what the window shows. The parts
// said while one event is handled are joined and announced once, after the
// event, when the focus has settled, with what changed first and where it
// happened after it; what must be heard before the focus moves is announced
// at once, with what was said before it; the opening text is announced the first
// time the window becomes active. Each announcement is shown in the next of a
// ring of notifications, so that a screen reader that falls behind still reads
// each one as it was said, not the text of a later one.
class TAnnouncer : public QObject
{
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget *window);

    void say(const QString &part);
    void sayWhere(const QString &place);
    void sayFirst(const QString &part);
    void setOpeningText(const QString &text);

signals:
    void announced(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    void announce();

    QList<TNotification *> ring;
    qsizetype last = 0;
    QStringList pending;
    QString where;
    QString opening;
};

#endif
