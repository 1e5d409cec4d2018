#ifndef XDRIVER_H
#define XDRIVER_H

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <xcb/xcb.h>

// Drives another process's window from outside, through the X server, as a
// user and a window manager would: finds the process's top-level window,
// reads the colour of its pixels, clicks into it with the XTEST extension,
// and asks it to close with the window manager's WM_DELETE_WINDOW message.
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
    QSize size(xcb_window_t window);

    // The colour at a point of the window's client area, and the picture of
    // a part of it (24-bit visuals; a null image when it cannot be read).
    QRgb pixel(xcb_window_t window, QPoint at);
    QImage image(xcb_window_t window, QRect area);
    void click(xcb_window_t window, QPoint at);
    void requestClose(xcb_window_t window);

private:
    xcb_atom_t atom(const char *name);
    void sync();

    xcb_connection_t *connection = nullptr;
    xcb_window_t rootWindow = XCB_NONE;
};

#endif
