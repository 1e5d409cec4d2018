#include "tbitbtn.h"
#include "tbitbtn_p.h"

#include "colors.h"
#include "textmetrics.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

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
    glyphResource = resource;
    makeGlyph();
}

void TBitBtn::makeGlyph()
{
    QIcon glyph(glyphResource);
    const QList<QSize> sizes = glyph.availableSizes();
    const QSize base = sizes.isEmpty() ? QSize() : *std::min_element(sizes.cbegin(), sizes.cend(), [](QSize a, QSize b) {
        return a.width() < b.width();
    });
    for (const QSize &size : sizes) {
        const QImage picture = glyph.pixmap(base, qreal(size.width()) / base.width()).toImage();
        glyph.addPixmap(QPixmap::fromImage(DisabledGlyph(picture)), QIcon::Disabled);
    }
    setIcon(glyph);
    setIconSize(base);
    update();
}

QImage DisabledGlyph(const QImage &glyph)
{
    if (glyph.isNull())
        return {};
    QImage result(glyph.size(), QImage::Format_ARGB32);
    result.setDevicePixelRatio(glyph.devicePixelRatio());
    result.fill(Qt::transparent);
    const int offset = qMax(1, qRound(glyph.devicePixelRatio()));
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
            else if (dark(x - offset, y - offset))
                result.setPixel(x, y, highlight);
        }
    }
    return result;
}

void TBitBtn::changeEvent(QEvent *event)
{
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        && !glyphResource.isEmpty())
        makeGlyph();
    QPushButton::changeEvent(event);
}

template <typename Action>
void TBitBtn::handingFocusOn(Action action)
{
    const bool hadFocus = hasFocus();
    const QPointer<TBitBtn> alive(this);
    action();
    if (alive && hadFocus && !hasFocus() && !isEnabled())
        focusNextEnabledButton();
}

bool TBitBtn::event(QEvent *event)
{
    bool handled = false;
    handingFocusOn([&] { handled = QPushButton::event(event); });
    return handled;
}

void TBitBtn::pressForKey()
{
    handingFocusOn([this] { click(); });
}

void TBitBtn::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    if (!isEnabled())
        QMetaObject::invokeMethod(this, &TBitBtn::keepFocusOnButtons, Qt::QueuedConnection);
}

void TBitBtn::keepFocusOnButtons()
{
    auto *focused = qobject_cast<TBitBtn *>(window()->focusWidget());
    if (!focused || !focused->isEnabled())
        focusNextEnabledButton();
}

void TBitBtn::focusNextEnabledButton()
{
    for (QWidget *next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        auto *button = qobject_cast<TBitBtn *>(next);
        if (button && button->isEnabled() && button->isVisible()
            && (button->focusPolicy() & Qt::TabFocus)) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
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
    const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatioF(),
                                        isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QSize glyphSize = glyph.isNull() ? QSize() : glyph.deviceIndependentSize().toSize();
    const int textWidth = TextWidth(font(), caption);
    const int gap = glyphSize.isEmpty() || caption.isEmpty() ? 0 : glyphSpacing;
    const int contentWidth = glyphSize.width() + gap + textWidth;

    QPoint origin((width() - contentWidth) / 2, 0);
    if (isDown())
        origin += QPoint(1, 1);

    if (!glyph.isNull())
        painter.drawPixmap(QPoint(origin.x(), origin.y() + (height() - glyphSize.height()) / 2), glyph);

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
