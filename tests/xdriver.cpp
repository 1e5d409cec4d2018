/*
 * Wraps one XCB connection in blocking calls. Queries send a request, wait for its reply and fall
 * back to an empty value when none comes; input and close requests have no reply, so they end in
 * sync. The waitForWindow overloads poll the root's children and return the window id that the
 * other public calls take. Those calls use the connection unchecked, so isConnected must be true
 * first.
 */
#include "xdriver.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// XCB allocates replies with malloc, so they must be released with free, not delete.
template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPtr<Reply> owned(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

} // namespace

XDriver::XDriver()
{
    int screenNumber = 0;
    // A null name selects the display from DISPLAY. xcb_connect returns an object even on failure,
    // which is why the error branch still disconnects it.
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen the display name asked for: ":0.1" gives screenNumber 1 and one step.
    for (int k = 0; k < screenNumber; ++k)
        xcb_screen_next(&screens);
    rootWindow = screens.data->root;
}

XDriver::~XDriver()
{
    if (connection)
        xcb_disconnect(connection);
}

xcb_atom_t XDriver::atom(const char *name)
{
    // The 0 makes the server create the atom if it does not exist yet, so XCB_NONE means that the
    // request itself failed.
    auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// XCB buffers requests, and waiting for a reply flushes them. The focus is of no interest, so its
// reply is freed unread.
void XDriver::sync()
{
    // A round trip: every request sent before it has been carried out.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

QByteArray XDriver::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts 32-bit units, so at most 4096 bytes are read. A property that is absent or
    // of another type gives an empty value.
    auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Looks only at direct children of the root. The deadline is tested after a pass, so even a
// timeout of 0 searches once.
xcb_window_t XDriver::waitForTopLevel(const std::function<bool(xcb_window_t)> &matches, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, rootWindow), nullptr));
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k) {
                const xcb_window_t window = children[k];
                auto attributes = owned(xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, window), nullptr));
                // A window can vanish after the tree was read, which leaves attributes null.
                // matches comes last because it costs further round trips.
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && matches(window))
                    return window;
            }
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return XCB_NONE;
}

xcb_window_t XDriver::waitForWindow(qint64 pid, int timeoutMs)
{
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    return waitForTopLevel(
        [&](xcb_window_t window) {
            const QByteArray value = property(window, pidAtom, XCB_ATOM_CARDINAL);
            quint32 windowPid = 0;
            // An absent property leaves windowPid at 0, which is no ordinary process's id.
            if (value.size() == sizeof windowPid)
                std::memcpy(&windowPid, value.constData(), sizeof windowPid);
            return windowPid == pid;
        },
        timeoutMs);
}

xcb_window_t XDriver::waitForWindow(const QByteArray &instance, int timeoutMs)
{
    // Helper windows of the same program (Wine's input-method window) are
    // 1 x 1 and never the one sought.
    return waitForTopLevel(
        [&](xcb_window_t window) {
            const QByteArray wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            // WM_CLASS holds the instance and the class, each ended by a NUL: "a.exe\0B\0" yields
            // "a.exe". A window already gone has width -1 and fails the size test.
            return wmClass.left(wmClass.indexOf('\0')) == instance && size(window).width() > 1;
        },
        timeoutMs);
}

QString XDriver::title(xcb_window_t window)
{
    return QString::fromUtf8(property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")));
}

QSize XDriver::size(xcb_window_t window)
{
    auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

QRgb XDriver::pixel(xcb_window_t window, QPoint at)
{
    auto image = owned(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(at.x()),
                      int16_t(at.y()), 1, 1, ~0u),
        nullptr));
    // Returning 0 stays distinct from real black, since qRgb sets alpha to 255 and gives
    // 0xff000000.
    if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < 4)
        return 0;
    quint32 value = 0;
    std::memcpy(&value, xcb_get_image_data(image.get()), sizeof value);
    // Red is in the high byte of the three: 0x00ffffe1 gives 255, 255, 225.
    return qRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

QImage XDriver::grab(xcb_window_t window)
{
    const QSize extent = size(window);
    auto image = owned(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(extent.width()),
                      uint16_t(extent.height()), ~0u),
        nullptr));
    // Keeps QImage from reading past the reply: 640 x 480 needs 1228800 bytes.
    if (!image || image->depth != 24
        || xcb_get_image_data_length(image.get()) < extent.width() * extent.height() * 4)
        return {};
    // 24-bit visuals keep a pixel in 32 bits, rows unpadded: QImage's RGB32.
    return QImage(xcb_get_image_data(image.get()), extent.width(), extent.height(),
                  QImage::Format_RGB32)
        .copy();
}

void XDriver::moveTo(xcb_window_t window, QPoint at)
{
    auto onRoot = owned(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, window, rootWindow, int16_t(at.x()), int16_t(at.y())),
        nullptr));
    if (!onRoot)
        return;
    // The motion is given in root coordinates, hence the translation above. Detail 0 makes them
    // absolute rather than relative.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootWindow,
                        onRoot->dst_x, onRoot->dst_y, 0);
    sync();
}

void XDriver::click(xcb_window_t window, QPoint at)
{
    // The button events carry no position and act wherever the pointer is, so the move has to come
    // first.
    moveTo(window, at);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

xcb_keycode_t XDriver::keycode(quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Both ends count: keycodes 8 to 255 make 248, which still fits the uint8_t below.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = owned(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    // The table is flat, with perKeycode entries per key. With a minimum of 8 and 7 entries each,
    // a hit at k = 115 is keycode 8 + 16 = 24. X keycodes start at 8, so 0 can mean not found.
    for (int k = 0; k < count * perKeycode; ++k) {
        if (keysyms[k] == keysym)
            return xcb_keycode_t(setup->min_keycode + k / perKeycode);
    }
    return 0;
}

// Takes no window: the keys go to whatever has the keyboard focus, so the target must have it
// beforehand. Control goes down before the key and up after it, so that the key arrives modified
// and Control is not left held.
void XDriver::key(quint32 keysym, bool control)
{
    constexpr quint32 controlKeysym = 0xffe3;
    const xcb_keycode_t code = keycode(keysym);
    const xcb_keycode_t controlCode = keycode(controlKeysym);
    if (control)
        xcb_test_fake_input(connection, XCB_KEY_PRESS, controlCode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (control)
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, controlCode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void XDriver::requestClose(xcb_window_t window)
{
    xcb_client_message_event_t message;
    // Clears the data words that are not set below, since the whole 32-byte event is sent.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window. That program decides when to close, so the window may still exist when this returns.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    sync();
}
