#include "toolkit/tlabel.h"

#include "toolkit/textmetrics.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
    , fill(clBtnFace())
    , textColor(clWindowText())
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::setCaption(const QString &caption)
{
    if (caption == text())
        return;
    setText(caption);
    adjustBounds();
    update();
}

void TLabel::setAutoSize(bool on)
{
    autoSize = on;
    adjustBounds();
}

void TLabel::setTransparent(bool on)
{
    transparent = on;
    update();
}

void TLabel::setColor(const TColor &color)
{
    if (fill == color)
        return;
    fill = color;
    update();
}

void TLabel::setFontColor(const TColor &color)
{
    if (textColor == color)
        return;
    textColor = color;
    update();
}

void TLabel::setAlignment(TAlignment alignment)
{
    horizontal = alignment;
    update();
}

QSize TLabel::sizeHint() const
{
    return QSize(TextWidth(font(), text()), TextMetrics(font()).height);
}

QSize TLabel::minimumSizeHint() const
{
    return QSize(0, 0);
}

void TLabel::adjustBounds()
{
    if (autoSize)
        resize(sizeHint());
    updateGeometry();
}

void TLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        adjustBounds();
    QLabel::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!transparent)
        painter.fillRect(rect(), fill);

    const QString caption = text();
    const int width = TextWidth(font(), caption);
    int x = 0;
    if (horizontal == TAlignment::taCenter)
        x = (this->width() - width) / 2;
    else if (horizontal == TAlignment::taRightJustify)
        x = this->width() - width;
    const int baseline = TextMetrics(font()).ascent;

    painter.setFont(font());
    if (isEnabled()) {
        painter.setPen(textColor);
        painter.drawText(QPoint(x, baseline), caption);
    } else {
        painter.setPen(clBtnHighlight());
        painter.drawText(QPoint(x + 1, baseline + 1), caption);
        painter.setPen(clBtnShadow());
        painter.drawText(QPoint(x, baseline), caption);
    }
}
