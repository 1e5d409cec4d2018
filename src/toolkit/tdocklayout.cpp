#include "tdocklayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <array>

TDockLayout::TDockLayout(QWidget *container)
    : QLayout(container)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    setSizeConstraint(QLayout::SetNoConstraint);
}

TDockLayout::~TDockLayout()
{
    for (const Entry &entry : std::as_const(entries))
        delete entry.item;
}

void TDockLayout::dock(QWidget *control, TAlign align, const QMargins &margins)
{
    Entry entry;
    entry.align = align;
    entry.margins = margins;
    entry.at = control->geometry();
    entry.containerSize = parentWidget()->size();
    add(control, entry);
}

void TDockLayout::place(QWidget *control, const QRect &at, TAnchors anchors)
{
    control->setGeometry(at);
    Entry entry;
    entry.at = at;
    entry.containerSize = parentWidget()->size();
    entry.anchors = anchors;
    add(control, entry);
}

void TDockLayout::add(QWidget *control, const Entry &entry)
{
    addChildWidget(control);
    Entry added = entry;
    added.item = new QWidgetItem(control);
    entries.append(added);
    invalidate();
}

void TDockLayout::addItem(QLayoutItem *item)
{
    Entry entry;
    entry.item = item;
    if (QWidget *widget = item->widget())
        entry.at = widget->geometry();
    entry.containerSize = parentWidget() ? parentWidget()->size() : QSize();
    entry.anchors = {akLeft, akTop};
    entries.append(entry);
    invalidate();
}

int TDockLayout::count() const
{
    return int(entries.size());
}

QLayoutItem *TDockLayout::itemAt(int index) const
{
    return index >= 0 && index < entries.size() ? entries.at(index).item : nullptr;
}

QLayoutItem *TDockLayout::takeAt(int index)
{
    if (index < 0 || index >= entries.size())
        return nullptr;
    QLayoutItem *item = entries.takeAt(index).item;
    invalidate();
    return item;
}

QSize TDockLayout::sizeHint() const
{
    return parentWidget() ? parentWidget()->size() : QSize();
}

QSize TDockLayout::minimumSize() const
{
    return QSize(0, 0);
}

QRect TDockLayout::anchored(const Entry &entry, const QRect &client)
{
    const int rightGap = entry.containerSize.width() - entry.at.right() - 1;
    const int bottomGap = entry.containerSize.height() - entry.at.bottom() - 1;
    QRect r = entry.at;
    if (entry.anchors.testFlag(akRight)) {
        const int right = client.width() - rightGap;
        if (entry.anchors.testFlag(akLeft))
            r.setRight(right - 1);
        else
            r.moveRight(right - 1);
    }
    if (entry.anchors.testFlag(akBottom)) {
        const int bottom = client.height() - bottomGap;
        if (entry.anchors.testFlag(akTop))
            r.setBottom(bottom - 1);
        else
            r.moveBottom(bottom - 1);
    }
    return r;
}

void TDockLayout::setGeometry(const QRect &given)
{
    const QRect rect(given.topLeft(), given.size().boundedTo(parentWidget()->maximumSize()));
    QLayout::setGeometry(rect);
    QRect free = contentsRect();

    static constexpr std::array order{TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alClient};
    for (TAlign align : order) {
        for (const Entry &entry : std::as_const(entries)) {
            QWidget *control = entry.item->widget();
            if (entry.align != align || !control || control->isHidden())
                continue;
            const QMargins &m = entry.margins;
            const int height = control->height() + m.top() + m.bottom();
            const int width = control->width() + m.left() + m.right();
            QRect slot = free;
            switch (align) {
            case TAlign::alTop:
                slot.setHeight(height);
                free.setTop(free.top() + height);
                break;
            case TAlign::alBottom:
                slot.setTop(free.bottom() + 1 - height);
                free.setBottom(free.bottom() - height);
                break;
            case TAlign::alLeft:
                slot.setWidth(width);
                free.setLeft(free.left() + width);
                break;
            case TAlign::alClient:
            case TAlign::alNone:
                break;
            }
            control->setGeometry(slot.marginsRemoved(m));
        }
    }

    const QRect client(QPoint(0, 0), rect.size());
    for (const Entry &entry : std::as_const(entries)) {
        QWidget *control = entry.item->widget();
        if (entry.align == TAlign::alNone && control && entry.anchors != TAnchors{akLeft, akTop})
            control->setGeometry(anchored(entry, client));
    }
}

namespace {

TDockLayout *containerLayout(QWidget *control)
{
    auto *layout = dynamic_cast<TDockLayout *>(control->parentWidget()->layout());
    Q_ASSERT(layout);
    return layout;
}

} // namespace

void Dock(QWidget *control, TAlign align, const QMargins &margins)
{
    containerLayout(control)->dock(control, align, margins);
}

void Place(QWidget *control, const QRect &at, TAnchors anchors)
{
    containerLayout(control)->place(control, at, anchors);
}
