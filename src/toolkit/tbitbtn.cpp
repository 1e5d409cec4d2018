#include "toolkit/tbitbtn.h"

#include "toolkit/colors.h"
#include "toolkit/textmetrics.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

TBitBtn::TBitBtn(QWidget *parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

void TBitBtn::setCaption(const QString &caption)
{
    setText(caption);
}

void TBitBtn::setGlyph(const QString &resource)
{
    enabledGlyph = transparentGlyph(QImage(resource));
    greyGlyph = disabledGlyph(enabledGlyph);
    update();
}

QImage TBitBtn::transparentGlyph(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QImage glyph = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = glyph.pixel(0, glyph.height() - 1);
    for (int y = 0; y < glyph.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x) {
            if ((line[x] | 0xff000000u) == (key | 0xff000000u))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return glyph;
}

QImage TBitBtn::disabledGlyph(const QImage &glyph)
{
    QImage result(glyph.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    const QRgb highlight = clBtnHighlight().rgb();
    const QRgb shadow = clBtnShadow().rgb();
    auto dark = [&glyph](int x, int y) {
        if (x < 0 || y < 0 || x >= glyph.width() || y >= glyph.height())
            return false;
        const QRgb pixel = glyph.pixel(x, y);
        return qAlpha(pixel) > 0 && qGray(pixel) < 192;
    };
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (dark(x, y))
                result.setPixel(x, y, shadow);
            else if (dark(x - 1, y - 1))
                result.setPixel(x, y, highlight);
        }
    }
    return result;
}

void TBitBtn::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QString caption = text();
    const QImage &picture = isEnabled() ? enabledGlyph : greyGlyph;
    const QSize glyphSize = picture.isNull() ? QSize() : picture.size() / picture.devicePixelRatio();
    const int textWidth = TextWidth(font(), caption);
    const int gap = glyphSize.isEmpty() || caption.isEmpty() ? 0 : glyphSpacing;
    const int contentWidth = glyphSize.width() + gap + textWidth;

    QPoint origin((width() - contentWidth) / 2, 0);
    if (isDown())
        origin += QPoint(1, 1);

    if (!picture.isNull())
        painter.drawImage(QPoint(origin.x(), origin.y() + (height() - glyphSize.height()) / 2), picture);

    const TTextMetrics metrics = TextMetrics(font());
    const int textLeft = origin.x() + glyphSize.width() + gap;
    const int textTop = origin.y() + (height() - metrics.height) / 2;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::ButtonText));
    painter.drawText(QPoint(textLeft, textTop + metrics.ascent), caption);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = QRect(textLeft - 2, textTop, textWidth + 4, metrics.height);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
