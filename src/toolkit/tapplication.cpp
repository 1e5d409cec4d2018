#include "tapplication.h"

#include "accessibility.h"
#include "fonts.h"

#include <QKeyEvent>
#include <QStringList>
#include <QWidget>
#if QT_CONFIG(thread)
#include <QThreadPool>
#endif

#include <cstring>

#ifdef Q_OS_WASM
#include "webpage.h"
#endif

// Qt's bridge takes the screen reader's answers to keys out of step in the Qt
// versions the key queue was checked with (see keyqueue.h).
#if defined(LESSON_ACCESSIBILITY_BUS) && QT_VERSION < QT_VERSION_CHECK(7, 0, 0)
#define TOOLKIT_KEYS_IN_TURN
#include "atspikeys.h"
#include "keyqueue.h"
#endif

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_WASM)
#define TOOLKIT_ON_X_OR_WAYLAND
#endif

#ifdef TOOLKIT_KEYS_IN_TURN
// How long a key waits for the screen reader's answer: as long as Qt's own
// bridge waits, so that a slow screen reader costs the window no more time.
constexpr std::chrono::milliseconds AnswerWait{100};
#endif

#ifdef TOOLKIT_ON_X_OR_WAYLAND
bool PlatformAskedFor(int argc, char **argv)
{
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "-platform") == 0 || std::strcmp(argv[k], "--platform") == 0)
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

bool OnGnomeWayland()
{
    if (qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'));
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}
#endif

// Mutter draws no frame around a Wayland client: on GNOME's Wayland session
// Qt would draw its own, which offers maximising and minimising and is not
// centred. Through XWayland Mutter frames the window as it does on X. Set
// before the application is made, when Qt picks its platform.
int &ChoosePlatform(int &argc, char **argv)
{
#ifdef TOOLKIT_ON_X_OR_WAYLAND
    if (!PlatformAskedFor(argc, argv) && OnGnomeWayland())
        qputenv("QT_QPA_PLATFORM", "xcb");
#else
    Q_UNUSED(argv);
#endif
    return argc;
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(ChoosePlatform(argc, argv), argv)
{
#if QT_CONFIG(thread)
    // Qt's raster engine splits fills of many spans (the long edges of the
    // page frame and the scroll bars) over the global thread pool, which
    // started a thread per core for the first frame alone, each with its own
    // stack and heap: one is enough for a window this size.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    EnsureAccessibleRoles();
#ifdef Q_OS_WASM
    // The page's own faces are installed before the window's are looked for.
    PreparePage();
#endif
    WhileAccessibilityBusConnects(EnsureWindowFaces);
#ifdef TOOLKIT_KEYS_IN_TURN
    keys = new KeyQueue(
        [this](const QKeyEvent &key, KeyQueue::Answer answer) { OfferToRegistry(key, std::move(answer), AnswerWait, keys); },
        AnswerWait);
#endif
}

// The keys still held, and the calls to the registry still waiting, go while
// there is still a bus to call over.
TApplication::~TApplication()
{
#ifdef TOOLKIT_KEYS_IN_TURN
    delete keys;
#endif
}

bool TApplication::hasDisplay(int argc, char **argv)
{
#ifdef TOOLKIT_ON_X_OR_WAYLAND
    return PlatformAskedFor(argc, argv) || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#endif
}

void TApplication::showWindow(QWidget *window)
{
#ifdef Q_OS_WASM
    ShowInPage(window);
#else
    window->show();
#endif
}

// Keys the screen reader has still to answer keep their order: a key comes
// after them even when the screen reader has gone meanwhile. The copy that
// reaches the window is posted, not spontaneous, so Qt's bridge lets it pass.
bool TApplication::notify(QObject *receiver, QEvent *event)
{
#ifdef TOOLKIT_KEYS_IN_TURN
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && event->spontaneous() && keys && (keys->holding() || ScreenReaderListens())) {
        keys->hold(receiver, *static_cast<QKeyEvent *>(event));
        return true;
    }
#endif
    return QApplication::notify(receiver, event);
}
