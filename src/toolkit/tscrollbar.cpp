#include "tscrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>

TScrollBar::TScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    setAutoFillBackground(true);
}

QRect TScrollBar::sliderRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void TScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderStepsChange && sliderRect() == paintedSlider)
        return;
    QScrollBar::sliderChange(change);
}

void TScrollBar::paintEvent(QPaintEvent *event)
{
    paintedSlider = sliderRect();
    QScrollBar::paintEvent(event);
}
