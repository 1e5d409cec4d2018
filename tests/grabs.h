#ifndef GRABS_H
#define GRABS_H

#include "stepperfixture.h"
#include "toolkit/tbitbtn.h"

#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <optional>

// Reading what a grab shows, as the learner sees it. Places are given in
// logical pixels, so that the same checks hold at any scale factor; colours
// are read from every device pixel.

inline QRect DeviceArea(const QImage &image, const QRect &logical)
{
    const qreal ratio = image.devicePixelRatio();
    return QRect(logical.topLeft() * ratio, logical.size() * ratio);
}

inline QRgb PixelAt(const QImage &image, QPoint logical)
{
    return image.pixel(logical * image.devicePixelRatio());
}

// How many device pixels of each colour a logical area of the grab shows.
inline QHash<QRgb, int> ColourCounts(const QImage &image, const QRect &logical)
{
    const QRect area = DeviceArea(image, logical) & image.rect();
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    return counts;
}

// The colour most pixels show: the background of a text or a picture.
inline QRgb Commonest(const QHash<QRgb, int> &counts)
{
    return counts.isEmpty() ? 0 : std::max_element(counts.cbegin(), counts.cend()).key();
}

// Whether any device pixel of a logical area shows the colour.
inline bool Shows(const QImage &image, const QRect &logical, QRgb colour)
{
    return ColourCounts(image, logical).contains(colour);
}

// A device rectangle as the logical one that covers it.
inline QRect LogicalArea(const QImage &image, const QRect &device)
{
    const qreal ratio = image.devicePixelRatio();
    const QPoint topLeft(qFloor(device.left() / ratio), qFloor(device.top() / ratio));
    const QPoint bottomRight(qCeil((device.right() + 1) / ratio) - 1, qCeil((device.bottom() + 1) / ratio) - 1);
    return QRect(topLeft, bottomRight);
}

// Where a logical area shows anything but its commonest colour: the extent of
// a text's ink on its background, as a logical rectangle (null if none).
inline QRect InkExtent(const QImage &image, const QRect &logical)
{
    const QRgb background = Commonest(ColourCounts(image, logical));
    const QRect area = DeviceArea(image, logical) & image.rect();
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink.isNull() ? QRect() : LogicalArea(image, ink);
}

// The glyph file a button shows, by its caption (res/ names them so), at the
// grab's density and as the button's state shows it.
inline Picture GlyphOf(const TBitBtn *button, qreal ratio)
{
    const QString density = ratio > 1 ? QStringLiteral("@2x") : QString();
    return glyphPicture(QStringLiteral(":/glyphs/%1%2.xpm").arg(button->text().toLower(), density),
                        button->isEnabled());
}

// Where a grab of a button shows its glyph and its caption's ink, in device
// pixels. The ink is what differs from the face right of the glyph, inside the
// button's frame, compared row by row since the face may be shaded from top to
// bottom; the focus frame, where one is drawn, counts as ink.
struct ButtonFace
{
    QRect glyph;
    QRect caption;
};

inline std::optional<ButtonFace> FindButtonFace(const QImage &grab, const Picture &glyph)
{
    const std::optional<QPoint> glyphAt = glyph.foundIn(grab);
    if (!glyphAt)
        return std::nullopt;
    ButtonFace face{QRect(*glyphAt, glyph.image.size()), {}};
    const int frame = qRound(3 * grab.devicePixelRatio());
    const int start = face.glyph.right() + 1;
    for (int y = frame; y < grab.height() - frame; ++y) {
        const QRgb background = grab.pixel(start, y);
        for (int x = start; x < grab.width() - frame; ++x)
            if (grab.pixel(x, y) != background)
                face.caption |= QRect(x, y, 1, 1);
    }
    if (face.caption.isNull())
        return std::nullopt;
    return face;
}

#endif
