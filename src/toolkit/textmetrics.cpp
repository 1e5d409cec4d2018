#include "textmetrics.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>

namespace {

int bigEndian16(const QByteArray &table, int offset)
{
    return (quint8(table.at(offset)) << 8) | quint8(table.at(offset + 1));
}

TTextMetrics measure(const QFont &font)
{
    const QFontMetrics qtMetrics(font);
    TTextMetrics metrics{qtMetrics.ascent(), qtMetrics.height()};

    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    if (os2.size() < 78 || head.size() < 20)
        return metrics;
    const int unitsPerEm = bigEndian16(head, 18);
    if (unitsPerEm <= 0)
        return metrics;

    const double pixels = QFontInfo(font).pixelSize();
    const int ascent = qRound(bigEndian16(os2, 74) * pixels / unitsPerEm);
    const int descent = qRound(bigEndian16(os2, 76) * pixels / unitsPerEm);
    return {ascent, ascent + descent};
}

} // namespace

TTextMetrics TextMetrics(const QFont &font)
{
    static QHash<QFont, TTextMetrics> cache;
    auto it = cache.constFind(font);
    if (it == cache.constEnd())
        it = cache.insert(font, measure(font));
    return *it;
}

int TextWidth(const QFont &font, const QString &text)
{
    // The window measures the same few texts at every repaint; shaping one
    // costs far more than finding its width again. The cache is emptied
    // whenever it grows past what any window here shows.
    static QHash<std::pair<QFont, QString>, int> cache;
    const std::pair<QFont, QString> key(font, text);
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        if (cache.size() >= 1024)
            cache.clear();
        it = cache.insert(key, QFontMetrics(font).horizontalAdvance(text));
    }
    return *it;
}
