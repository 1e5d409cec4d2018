#ifndef XDRIVER_H
#define XDRIVER_H

#include <QByteArrayList>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

#include <functional>

// Drives another process's window from outside, through the X server, as a
// user and a window manager would: finds the process's top-level window,
// reads the colour of its pixels, clicks and types into it with the XTEST extension,
// and asks it to close with the window manager's WM_DELETE_WINDOW message.
// It also reads what a window manager publishes: whether one runs, the frame
// it put around a window, the actions it allows and the desktop's work area.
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

    // The viewable top-level window whose _NET_WM_PID is pid, also inside a
    // window manager's frame; XCB_NONE if none shows up within timeoutMs.
    xcb_window_t waitForWindow(qint64 pid, int timeoutMs);
    // The same for the window whose WM_CLASS instance name is instance (a
    // program under Wine is a Wine process: its class is the .exe's name).
    xcb_window_t waitForWindow(const QByteArray &instance, int timeoutMs);
    // Mapped, with all its ancestors: false once it is hidden or destroyed.
    bool isViewable(xcb_window_t window);
    QSize size(xcb_window_t window);
    QString title(xcb_window_t window);
    // The window's client area in root coordinates.
    QRect geometryOnRoot(xcb_window_t window);
    void resize(xcb_window_t window, QSize size);

    // A window manager has announced itself (_NET_SUPPORTING_WM_CHECK).
    bool waitForWindowManager(int timeoutMs);
    // The window manager has taken a window of ours into its care (set its
    // WM_STATE). Some announce themselves before they read their requests,
    // and openbox may then leave requests it has already read unanswered
    // until the next event reaches it: a property on the root window is
    // changed while waiting, as a running desktop does all the time.
    bool waitForWindowManagement(int timeoutMs);
    // _NET_FRAME_EXTENTS as left, top, right, bottom; null when not set.
    QMargins frameExtents(xcb_window_t window);
    // The names of the atoms in an ATOM-list property.
    QByteArrayList atomNames(xcb_window_t window, const char *property);
    // The first area of _NET_WORKAREA; the root window when not set.
    QRect workArea();

    // The colour at a point of the window's client area, and the picture of
    // a part of it (24-bit visuals; a null image when it cannot be read).
    QRgb pixel(xcb_window_t window, QPoint at);
    QImage image(xcb_window_t window, QRect area);
    QImage grab(xcb_window_t window);
    void moveTo(xcb_window_t window, QPoint at);
    void click(xcb_window_t window, QPoint at);
    // Presses and releases the key of keysym, with Control held if asked.
    void key(quint32 keysym, bool control = false);
    void requestClose(xcb_window_t window);

private:
    xcb_atom_t atom(const char *name);
    QList<quint32> cardinals(xcb_window_t window, const char *property, xcb_atom_t type);
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    xcb_window_t findWindow(xcb_window_t parent, const std::function<bool(xcb_window_t)> &matches,
                            int depth);
    xcb_window_t waitForWindow(const std::function<bool(xcb_window_t)> &matches, int timeoutMs);
    xcb_keycode_t keycode(quint32 keysym);
    void sync();

    xcb_connection_t *connection = nullptr;
    xcb_window_t rootWindow = XCB_NONE;
};

#endif
