#include "fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace {

QFont PlainFont(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleHint(family.contains(QLatin1String("Courier")) ? QFont::TypeWriter
                                                                : QFont::SansSerif);
    return font;
}

// The darkness of a stem glyph set black on white: a face's weight as the
// eye sees it, whatever its file says it is.
qint64 StemInk(const QFont &font)
{
    const QString stem = QStringLiteral("l");
    const QFontMetrics metrics(font);
    QImage page(metrics.horizontalAdvance(stem) + 8, metrics.height(), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(4, metrics.ascent(), stem);
    painter.end();
    qint64 ink = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *row = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            ink += 255 - row[x];
    }
    return ink;
}

// The style a bold request of the family is set in: none where the family's
// bold face is clearly heavier than its regular one (or where there is no
// bold face, and Qt emboldens the regular one by itself); otherwise the
// regular face's own style, which Qt's font engine then emboldens as it does
// for any family without a bold face.
// The faces are measured at the size of the family's first bold request,
// whose bold face is loaded for it anyway.
QString BoldStyle(const QString &family, int measuredSize)
{
    static QHash<QString, QString> styles;
    const auto known = styles.constFind(family);
    if (known != styles.constEnd())
        return *known;

    const QFont regular = PlainFont(family, measuredSize, false);
    const QFont bold = PlainFont(family, measuredSize, true);
    QString style;
    if (QFontInfo(bold).bold() && StemInk(bold) * 4 < StemInk(regular) * 5)
        style = QFontInfo(regular).styleName();
    styles.insert(family, style);
    return style;
}

} // namespace

QFont MakeFont(const QString &family, int pixelSize, bool bold)
{
    QFont font = PlainFont(family, pixelSize, bold);
    if (bold) {
        const QString style = BoldStyle(family, pixelSize);
        if (!style.isEmpty())
            font.setStyleName(style);
    }
    return font;
}

void EnsureWindowFaces()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    const QString tahoma = QStringLiteral("Tahoma");
    if (QFontDatabase::hasFamily(tahoma))
        return;
#ifdef Q_OS_LINUX
    for (const char *file : {"wine/fonts/tahoma.ttf", "wine/fonts/tahomabd.ttf"}) {
        const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                    QString::fromLatin1(file));
        if (!path.isEmpty())
            QFontDatabase::addApplicationFont(path);
    }
    if (QFontDatabase::hasFamily(tahoma))
        return;
#endif

    // The sans faces most desktops have are wider than Tahoma and would cut
    // the ends off the code lines; these are narrower.
    QFont::insertSubstitutions(tahoma, {QStringLiteral("Liberation Sans"),
                                        QStringLiteral("DejaVu Sans Condensed")});
    const QString standIn = QFontInfo(MakeFont(tahoma, 24, true)).family();
    qWarning("The font face Tahoma was not found; %s stands in for it. "
             "The Debian package fonts-wine provides it.",
             qUtf8Printable(standIn));
}
