#include "toolkit/tpanel.h"

#include "toolkit/tdocklayout.h"
#include "toolkit/textmetrics.h"

#include <QPainter>

namespace {

void drawFrame(QPainter &painter, QRect &r, const TColor &topLeft, const TColor &bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    r.adjust(1, 1, -1, -1);
}

void drawBevel(QPainter &painter, QRect &r, TBevelCut cut, int width)
{
    if (cut == TBevelCut::bvNone)
        return;
    const bool raised = cut == TBevelCut::bvRaised;
    for (int i = 0; i < width; ++i)
        drawFrame(painter, r, raised ? clBtnHighlight() : clBtnShadow(),
                  raised ? clBtnShadow() : clBtnHighlight());
}

} // namespace

TPanel::TPanel(QWidget *parent)
    : QWidget(parent)
    , clientLayout(new TDockLayout(this))
    , fill(clBtnFace())
    , textColor(clWindowText())
{
    updateClientArea();
}

void TPanel::setBevelOuter(TBevelCut cut)
{
    outer = cut;
    updateClientArea();
}

void TPanel::setBevelInner(TBevelCut cut)
{
    inner = cut;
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
    update();
}

void TPanel::setColor(const TColor &color)
{
    if (fill == color)
        return;
    fill = color;
    update();
}

void TPanel::setCaption(const QString &caption)
{
    if (text == caption)
        return;
    text = caption;
    setAccessibleDescription(caption);
    update();
}

void TPanel::setFontColor(const TColor &color)
{
    textColor = color;
    update();
}

void TPanel::updateClientArea()
{
    const int inset = (sunkenEdge ? 2 : 0) + (outer != TBevelCut::bvNone ? bevelWidth : 0)
                      + borderWidth + (inner != TBevelCut::bvNone ? bevelWidth : 0);
    clientLayout->setContentsMargins(inset, inset, inset, inset);
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect r = rect();
    if (!parentBackground)
        painter.fillRect(r, fill);

    r.adjust(0, 0, -1, -1);
    if (sunkenEdge) {
        drawFrame(painter, r, clBtnShadow(), clBtnHighlight());
        drawFrame(painter, r, cl3DDkShadow(), cl3DLight());
    }
    drawBevel(painter, r, outer, bevelWidth);
    r.adjust(borderWidth, borderWidth, -borderWidth, -borderWidth);
    drawBevel(painter, r, inner, bevelWidth);

    if (text.isEmpty())
        return;
    r.adjust(0, 0, 1, 1);
    const TTextMetrics metrics = TextMetrics(font());
    const int x = r.left() + (r.width() - TextWidth(font(), text)) / 2;
    const int y = r.top() + (r.height() - metrics.height) / 2 + metrics.ascent;
    painter.setFont(font());
    painter.setPen(textColor);
    painter.setClipRect(r);
    painter.drawText(QPoint(x, y), text);
}
