#include "Unit1.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// Qt aborts when its platform finds no display; say plainly what is missing
// instead. Only where no platform was asked for: Qt's own choice stays intact.
bool HasDisplay(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "-platform") == 0 || std::strcmp(argv[k], "--platform") == 0)
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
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
    QApplication app(argc, argv);
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
