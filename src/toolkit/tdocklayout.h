#ifndef TOOLKIT_TDOCKLAYOUT_H
#define TOOLKIT_TDOCKLAYOUT_H

#include <QFlags>
#include <QLayout>
#include <QList>
#include <QMargins>
#include <QRect>

enum class TAlign { alNone, alTop, alBottom, alLeft, alClient };

enum TAnchorKind { akLeft = 0x1, akTop = 0x2, akRight = 0x4, akBottom = 0x8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

// Lays out a container's controls the way the classic toolkit docks them:
// inside the container's client area (the layout's contents margins), the
// controls aligned top, then bottom, then left take their strip in
// creation order, keeping their own height or width, and a client-aligned
// control takes what is left. Controls that are not docked keep the position
// they were placed at, following the container's right or bottom edge where
// anchored to it. Nothing is laid out beyond the container's maximum size: a
// window manager may force a fixed-size window bigger, and its controls then
// stay where they are.
class TDockLayout : public QLayout
{
public:
    explicit TDockLayout(QWidget *container);
    ~TDockLayout() override;

    void dock(QWidget *control, TAlign align, const QMargins &margins = {});
    void place(QWidget *control, const QRect &at, TAnchors anchors = {akLeft, akTop});

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &given) override;

private:
    struct Entry
    {
        QLayoutItem *item = nullptr;
        TAlign align = TAlign::alNone;
        QMargins margins;
        QRect at;
        QSize containerSize;
        TAnchors anchors;
    };

    void add(QWidget *control, const Entry &entry);
    static QRect anchored(const Entry &entry, const QRect &client);

    QList<Entry> entries;
};

// Docks or places a control in its parent, which must be a toolkit container
// (form, tab page or panel).
void Dock(QWidget *control, TAlign align, const QMargins &margins = {});
void Place(QWidget *control, const QRect &at, TAnchors anchors = {akLeft, akTop});

#endif
