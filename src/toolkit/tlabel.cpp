#include "tlabel.h"

#include "textmetrics.h"
#include "tpanel.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    applyColors();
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
    applyColors();
}

void TLabel::setColor(const TColor &color)
{
    if (fill == color)
        return;
    fill = color;
    applyColors();
}

void TLabel::setFontColor(const TColor &color)
{
    if (textColor == color)
        return;
    textColor = color;
    applyColors();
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

TColor TLabel::background() const
{
    return transparent ? TPanel::backgroundBehind(this) : fill;
}

void TLabel::applyColors()
{
    const TColor behind = background();
    QPalette p;
    if (!transparent)
        p.setColor(QPalette::Window, fill);
    p.setColor(QPalette::WindowText, LegibleText(textColor, behind));
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               WithContrast(clBtnShadow(), behind, embossedContrast));
    p.setColor(QPalette::Disabled, QPalette::Light, clBtnHighlight());
    ownPalette.set(this, p);
    setAutoFillBackground(!transparent);
    update();
}

void TLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        adjustBounds();
    if (ownPalette.changedOutside(event) || event->type() == QEvent::ParentChange)
        applyColors();
    QLabel::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QString caption = text();
    const int width = TextWidth(font(), caption);
    int x = 0;
    if (horizontal == TAlignment::taCenter)
        x = (this->width() - width) / 2;
    else if (horizontal == TAlignment::taRightJustify)
        x = this->width() - width;
    const int baseline = TextMetrics(font()).ascent;

    painter.setFont(font());
    if (!isEnabled()) {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Light));
        painter.drawText(QPoint(x + 1, baseline + 1), caption);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(x, baseline), caption);
}
