#include "Unit1.h"
#include "toolkit/tapplication.h"

#ifdef Q_OS_WASM
#include "toolkit/webpage.h"
#endif

#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_WASM)
#define LESSON_ON_X_OR_WAYLAND
#endif

#ifdef LESSON_ON_X_OR_WAYLAND
bool PlatformAskedFor(int argc, char *argv[])
{
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "-platform") == 0 || std::strcmp(argv[k], "--platform") == 0)
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Mutter draws no frame around a Wayland client: on GNOME's Wayland session
// Qt would draw its own, which offers maximising and minimising and is not
// centred. Through XWayland Mutter frames the window as it does on X.
bool OnGnomeWayland()
{
    if (qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'));
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}
#endif

// Qt aborts when its platform finds no display; say plainly what is missing
// instead. Only where no platform was asked for: Qt's own choice stays intact.
bool HasDisplay(int argc, char *argv[])
{
#ifdef LESSON_ON_X_OR_WAYLAND
    return PlatformAskedFor(argc, argv) || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!HasDisplay(argc, argv)) {
        std::fputs("Project1: there is no display to open the window on (DISPLAY is not set).\n", stderr);
        return 1;
    }
#ifdef LESSON_ON_X_OR_WAYLAND
    if (!PlatformAskedFor(argc, argv) && OnGnomeWayland())
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    TApplication app(argc, argv);
#ifdef Q_OS_WASM
    PreparePage();
#endif
    TForm1 Form1;
#ifdef Q_OS_WASM
    ShowInPage(&Form1);
#else
    Form1.show();
#endif
    return app.exec();
}
