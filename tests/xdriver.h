#ifndef XDRIVER_H
#define XDRIVER_H

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

#include <functional>

// Drives another process's window from outside, through the X server, as a
// user and a window manager would: finds the process's top-level window,
// reads the colour of its pixels, clicks and types into it with the XTEST
// extension, and asks it to close with the window manager's WM_DELETE_WINDOW
// message.
class XDriver
{
public:
    XDriver();
    ~XDriver();
    XDriver(const XDriver &) = delete;
    XDriver &operator=(const XDriver &) = delete;

    bool isConnected() const { return connection != nullptr; }
    xcb_connection_t *handle() const { return connection; }
    xcb_window_t root() const { return rootWindow; }

    // The viewable top-level window whose _NET_WM_PID is pid; XCB_NONE if
    // none shows up within timeoutMs.
    xcb_window_t waitForWindow(qint64 pid, int timeoutMs);
    // The same for the window whose WM_CLASS instance name is instance (a
    // program under Wine is a Wine process: its class is the .exe's name).
    xcb_window_t waitForWindow(const QByteArray &instance, int timeoutMs);
    QSize size(xcb_window_t window);
    QString title(xcb_window_t window);

    // The colour at a point of the window's client area (24-bit visuals).
    QRgb pixel(xcb_window_t window, QPoint at);
    QImage grab(xcb_window_t window);
    void moveTo(xcb_window_t window, QPoint at);
    void click(xcb_window_t window, QPoint at);
    // Presses and releases the key of keysym, with Control held if asked.
    void key(quint32 keysym, bool control = false);
    void requestClose(xcb_window_t window);

private:
    xcb_atom_t atom(const char *name);
    xcb_window_t waitForTopLevel(const std::function<bool(xcb_window_t)> &matches, int timeoutMs);
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    xcb_keycode_t keycode(quint32 keysym);
    void sync();

    xcb_connection_t *connection = nullptr;
    xcb_window_t rootWindow = XCB_NONE;
};

#endif
