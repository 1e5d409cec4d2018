#include "tpanel.h"

#include "tdocklayout.h"
#include "textmetrics.h"

#include <QEvent>
#include <QPainter>

namespace {

// A bevel as qDrawShadePanel draws it, line for line in device pixels, but
// each line filled as a rectangle, which costs a fraction of stroking it.
void drawBevel(QPainter &painter, QRect &r, TBevelCut cut, int width, const QPalette &palette)
{
    if (cut == TBevelCut::bvNone)
        return;
    const qreal ratio = painter.device()->devicePixelRatio();
    const int x = qRound(ratio * r.x());
    const int y = qRound(ratio * r.y());
    const int w = int(ratio * r.width());
    const int h = int(ratio * r.height());
    const int lines = qRound(ratio * width);
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);
    const bool lowered = cut == TBevelCut::bvLowered;
    const QColor topLeft = lowered ? palette.dark().color() : palette.light().color();
    const QColor bottomRight = lowered ? palette.light().color() : palette.dark().color();
    auto line = [&painter](int x1, int y1, int x2, int y2, const QColor &colour) {
        painter.fillRect(QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2))), colour);
    };
    for (int i = 0; i < lines; ++i) {
        line(x, y + i, x + w - 2 - i, y + i, topLeft);
        line(x + i, y + h - 2, x + i, y + lines - i, topLeft);
    }
    for (int i = 0; i < lines; ++i) {
        line(x + i, y + h - 1 - i, x + w - 1, y + h - 1 - i, bottomRight);
        line(x + w - 1 - i, y + i, x + w - 1 - i, y + h - lines - 1, bottomRight);
    }
    painter.restore();
    r.adjust(width, width, -width, -width);
}

} // namespace

TPanel::TPanel(QWidget *parent)
    : QWidget(parent)
    , clientLayout(new TDockLayout(this))
{
    updateClientArea();
    applyColors();
}

void TPanel::setBevelOuter(TBevelCut cut)
{
    outer = cut;
    updateClientArea();
}

void TPanel::setSunkenEdge(bool on)
{
    sunkenEdge = on;
    updateClientArea();
}

void TPanel::setBorderWidth(int width)
{
    borderWidth = width;
    updateClientArea();
}

void TPanel::setParentBackground(bool on)
{
    parentBackground = on;
    applyColors();
}

void TPanel::setColor(const TColor &color)
{
    fill = color;
    applyColors();
}

void TPanel::setCaption(const QString &caption)
{
    if (text == caption)
        return;
    text = caption;
    setAccessibleDescription(caption);
    update();
    emit captionChanged(caption);
}

void TPanel::setFontColor(const TColor &color)
{
    textColor = color;
    applyColors();
}

TColor TPanel::background() const
{
    return parentBackground ? backgroundBehind(this) : fill;
}

TColor TPanel::backgroundBehind(const QWidget *widget)
{
    if (auto *panel = qobject_cast<const TPanel *>(widget->parentWidget()))
        return panel->background();
    return clBtnFace();
}

void TPanel::updateClientArea()
{
    const int inset = (sunkenEdge ? 2 : 0) + (outer != TBevelCut::bvNone ? bevelWidth : 0)
                      + borderWidth;
    clientLayout->setContentsMargins(inset, inset, inset, inset);
    update();
}

void TPanel::applyColors()
{
    QPalette p;
    if (!parentBackground)
        p.setColor(QPalette::Window, fill);
    p.setColor(QPalette::WindowText, LegibleText(textColor, background()));
    ownPalette.set(this, p);
    setAutoFillBackground(!parentBackground);
    update();
}

void TPanel::changeEvent(QEvent *event)
{
    if (ownPalette.changedOutside(event))
        applyColors();
    QWidget::changeEvent(event);
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect r = rect();
    if (sunkenEdge) {
        // Shadow over dark shadow top-left, highlight over light bottom-right:
        // two one-pixel frames, which keep their width at any screen scale
        // (qDrawWinPanel draws device pixels there, half as thick as the bevel).
        drawBevel(painter, r, TBevelCut::bvLowered, 1, palette());
        QPalette inner = palette();
        inner.setColor(QPalette::Dark, palette().color(QPalette::Shadow));
        inner.setColor(QPalette::Light, palette().color(QPalette::Midlight));
        drawBevel(painter, r, TBevelCut::bvLowered, 1, inner);
    }
    drawBevel(painter, r, outer, bevelWidth, palette());
    r.adjust(borderWidth, borderWidth, -borderWidth, -borderWidth);

    if (text.isEmpty())
        return;
    const TTextMetrics metrics = TextMetrics(font());
    const int x = r.left() + (r.width() - TextWidth(font(), text)) / 2;
    const int y = r.top() + (r.height() - metrics.height) / 2 + metrics.ascent;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setClipRect(r);
    painter.drawText(QPoint(x, y), text);
}
