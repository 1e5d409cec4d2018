#ifndef TOOLKIT_TAPPLICATION_H
#define TOOLKIT_TAPPLICATION_H

#include <QApplication>

class KeyQueue;
class QWidget;

// The application of the toolkit's windows, and the one place where the
// program meets its platform: it picks the window system on GNOME's Wayland
// session, keeps Qt's painting to one helper thread, gives screen readers the
// toolkit's roles, makes the window's faces known while the accessibility bus
// connects, prepares the web page where the program is one, and, where a
// screen reader listens over AT-SPI, offers it the keys one at a time.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // Whether there is a display to open a window on: Qt aborts where its
    // platform finds none, so the program can say plainly what is missing.
    // A platform asked for (-platform, QT_QPA_PLATFORM) counts as one.
    static bool hasDisplay(int argc, char **argv);

    // Shows the program's window: on the desktop as a window of its own, on
    // the web in the page.
    static void showWindow(QWidget *window);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    KeyQueue *keys = nullptr;
};

#endif
