#include "tpagecontrol.h"

#include "ttabsheet.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

TPageControl::TPageControl(QWidget *parent)
    : QWidget(parent)
    , tabs(new QTabBar(this))
{
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    connect(tabs, &QTabBar::currentChanged, this, &TPageControl::showPage);
}

void TPageControl::addPage(TTabSheet *page)
{
    pages.append(page);
    page->setGeometry(pageRect());
    page->setVisible(pages.size() == 1);
    tabs->addTab(page->caption());
}

void TPageControl::showPage(int index)
{
    for (int i = 0; i < pages.size(); ++i)
        pages.at(i)->setVisible(i == index);
}

QRect TPageControl::pageRect() const
{
    return rect().adjusted(sideInset, topInset, -sideInset, -sideInset);
}

void TPageControl::resizeEvent(QResizeEvent *)
{
    const int tabHeight = topInset - 2;
    tabs->setGeometry(2, 0, tabs->sizeHint().width(), tabHeight);
    for (TTabSheet *page : std::as_const(pages))
        page->setGeometry(pageRect());
}

void TPageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(0, topInset - 3, 0, 0);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = tabs->size();
    frame.tabBarRect = tabs->geometry();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}
