#include "toolkit/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStandardPaths>

QFont TFont(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleHint(family.contains(QLatin1String("Courier")) ? QFont::TypeWriter
                                                                : QFont::SansSerif);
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
    const QString standIn = QFontInfo(TFont(tahoma, 24, true)).family();
    qWarning("The font face Tahoma was not found; %s stands in for it. "
             "The Debian package fonts-wine provides it.",
             qUtf8Printable(standIn));
}
