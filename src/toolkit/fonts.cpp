#include "toolkit/fonts.h"

#include <QFile>
#include <QFontDatabase>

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

#ifdef Q_OS_LINUX
    const QString tahoma = QStringLiteral("Tahoma");
    if (QFontDatabase::hasFamily(tahoma))
        return;
    for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
#endif
}
