#include "tbitbtn.h"
#include "tbitbtn_p.h"

#include "colors.h"
#include "textmetrics.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>
#include <utility>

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

namespace {

// A picture read as the format its name ends in, so that no image format
// plugin is loaded to guess it.
QPixmap ReadPicture(const QString &file)
{
    QImageReader reader(file, QFileInfo(file).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImageReader(&reader);
}

QString TwinOf(const QString &file)
{
    const QFileInfo info(file);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
}

} // namespace

void TBitBtn::makeGlyph()
{
    QIcon glyph;
    glyph.addPixmap(ReadPicture(glyphResource));
    // The twin is read where the application's screens show more than one
    // pixel per logical pixel.
    if (qApp->devicePixelRatio() > 1 && QFile::exists(TwinOf(glyphResource)))
        glyph.addPixmap(ReadPicture(TwinOf(glyphResource)));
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
    if (event->type() == QEvent::EnabledChange && !isEnabled() && window()->focusWidget() == this)
        QMetaObject::invokeMethod(this, &TBitBtn::handFocusOn, Qt::QueuedConnection);
    QPushButton::changeEvent(event);
}

template <typename Action>
void TBitBtn::handingFocusOn(Action action)
{
    const QPointer<QWidget> top(window());
    action();
    if (top)
        if (auto *focused = qobject_cast<TBitBtn *>(top->focusWidget()))
            focused->handFocusOn();
}

bool TBitBtn::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Shortcut: {
        bool handled = false;
        handingFocusOn([&] { handled = QPushButton::event(event); });
        return handled;
    }
    default:
        return QPushButton::event(event);
    }
}

void TBitBtn::pressForKey()
{
    handingFocusOn([this] { click(); });
}

void TBitBtn::handFocusLater(TBitBtn *next, int msec)
{
    if (!handTimer) {
        handTimer = new QTimer(this);
        handTimer->setSingleShot(true);
        handTimer->setTimerType(Qt::PreciseTimer);
        connect(handTimer, &QTimer::timeout, this, &TBitBtn::handFocusOn);
    }
    handTo = next;
    handTimer->start(msec);
}

bool TBitBtn::focusNextPrevChild(bool next)
{
    // Qt asks a focused button that is being disabled for the next control;
    // it keeps the focus until handFocusOn() gives it to a button.
    if (!isEnabled() && window()->focusWidget() == this)
        return true;
    return QPushButton::focusNextPrevChild(next);
}

void TBitBtn::handFocusOn()
{
    if (handTimer && handTimer->isActive())
        return;
    const QPointer<TBitBtn> to = std::exchange(handTo, nullptr);
    if (isEnabled() || window()->focusWidget() != this)
        return;
    if (to && to->isEnabled()) {
        to->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        auto *button = qobject_cast<TBitBtn *>(next);
        if (button && button->isEnabled() && button->isVisible()
            && (button->focusPolicy() & Qt::TabFocus)) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (!QPushButton::focusNextPrevChild(true))
        clearFocus();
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
