#include "xdriver.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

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
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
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
    auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

void XDriver::sync()
{
    // A round trip: every request sent before it has been carried out.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

QByteArray XDriver::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

xcb_window_t XDriver::findWindow(xcb_window_t parent, const std::function<bool(xcb_window_t)> &matches,
                                 int depth)
{
    auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
    if (!tree)
        return XCB_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k) {
        const xcb_window_t window = children[k];
        if (!isViewable(window))
            continue;
        if (matches(window))
            return window;
        // A window manager's frame holds the client one or two levels down.
        if (depth > 0) {
            if (const xcb_window_t inside = findWindow(window, matches, depth - 1))
                return inside;
        }
    }
    return XCB_NONE;
}

xcb_window_t XDriver::waitForWindow(const std::function<bool(xcb_window_t)> &matches, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (const xcb_window_t window = findWindow(rootWindow, matches, 2))
            return window;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return XCB_NONE;
}

xcb_window_t XDriver::waitForWindow(qint64 pid, int timeoutMs)
{
    return waitForWindow(
        [&](xcb_window_t window) {
            const QList<quint32> owner = cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            return owner.size() == 1 && owner.first() == pid;
        },
        timeoutMs);
}

xcb_window_t XDriver::waitForWindow(const QByteArray &instance, int timeoutMs)
{
    // Helper windows of the same program (Wine's input-method window) are
    // 1 x 1 and never the one sought.
    return waitForWindow(
        [&](xcb_window_t window) {
            const QByteArray wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            return wmClass.left(wmClass.indexOf('\0')) == instance && size(window).width() > 1;
        },
        timeoutMs);
}

bool XDriver::isViewable(xcb_window_t window)
{
    auto attributes = owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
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

QRect XDriver::geometryOnRoot(xcb_window_t window)
{
    auto onRoot = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, rootWindow, 0, 0), nullptr));
    if (!onRoot)
        return {};
    return {QPoint(onRoot->dst_x, onRoot->dst_y), size(window)};
}

void XDriver::resize(xcb_window_t window, QSize to)
{
    const quint32 values[] = {quint32(to.width()), quint32(to.height())};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

QList<quint32> XDriver::cardinals(xcb_window_t window, const char *property, xcb_atom_t type)
{
    auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom(property), type, 0, 1024), nullptr));
    QList<quint32> values;
    if (!reply || reply->format != 32 || reply->type != type)
        return values;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int k = 0; k < count; ++k)
        values.append(data[k]);
    return values;
}

bool XDriver::waitForWindowManager(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        // The check window names itself: a stale property left by a window
        // manager that has gone points at a window that no longer exists.
        const QList<quint32> check = cardinals(rootWindow, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
        if (check.size() == 1
            && cardinals(check.first(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) == check)
            return true;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return false;
}

bool XDriver::waitForWindowManagement(int timeoutMs)
{
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, rootWindow, 0, 0, 16, 16, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection, probe);
    const xcb_atom_t wmState = atom("WM_STATE");
    const xcb_atom_t nudge = atom("_LESSON_NUDGE");
    const QDeadlineTimer deadline(timeoutMs);
    bool managed = false;
    quint32 nudges = 0;
    do {
        managed = !property(probe, wmState, wmState).isEmpty();
        if (!managed) {
            ++nudges;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, rootWindow, nudge, XCB_ATOM_CARDINAL, 32, 1,
                                &nudges);
            xcb_flush(connection);
            QThread::msleep(20);
        }
    } while (!managed && !deadline.hasExpired());
    xcb_destroy_window(connection, probe);
    xcb_delete_property(connection, rootWindow, nudge);
    sync();
    return managed;
}

QMargins XDriver::frameExtents(xcb_window_t window)
{
    const QList<quint32> extents = cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (extents.size() != 4)
        return {};
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

QByteArrayList XDriver::atomNames(xcb_window_t window, const char *property)
{
    QByteArrayList names;
    for (quint32 value : cardinals(window, property, XCB_ATOM_ATOM)) {
        auto name = owned(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, value), nullptr));
        if (name)
            names.append(QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

QRect XDriver::workArea()
{
    const QList<quint32> area = cardinals(rootWindow, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    if (area.size() >= 4)
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    return {QPoint(0, 0), size(rootWindow)};
}

QImage XDriver::image(xcb_window_t window, QRect area)
{
    auto reply = owned(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(area.x()),
                      int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr));
    const qsizetype bytes = qsizetype(area.width()) * area.height() * 4;
    if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) < bytes)
        return {};
    QImage picture(area.size(), QImage::Format_RGB32);
    const uint8_t *data = xcb_get_image_data(reply.get());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            quint32 value = 0;
            std::memcpy(&value, data + (qsizetype(y) * area.width() + x) * 4, sizeof value);
            picture.setPixel(x, y, qRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff)));
        }
    return picture;
}

QRgb XDriver::pixel(xcb_window_t window, QPoint at)
{
    const QImage one = image(window, QRect(at, QSize(1, 1)));
    return one.isNull() ? 0 : one.pixel(0, 0);
}

QImage XDriver::grab(xcb_window_t window)
{
    return image(window, QRect(QPoint(0, 0), size(window)));
}

void XDriver::moveTo(xcb_window_t window, QPoint at)
{
    auto onRoot = owned(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, window, rootWindow, int16_t(at.x()), int16_t(at.y())),
        nullptr));
    if (!onRoot)
        return;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootWindow,
                        onRoot->dst_x, onRoot->dst_y, 0);
    sync();
}

void XDriver::click(xcb_window_t window, QPoint at)
{
    moveTo(window, at);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

xcb_keycode_t XDriver::keycode(quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = owned(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int k = 0; k < count * perKeycode; ++k) {
        if (keysyms[k] == keysym)
            return xcb_keycode_t(setup->min_keycode + k / perKeycode);
    }
    return 0;
}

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
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    sync();
}
