// A window manager for the desktop tests whose own placement of a new window
// lands after the program's first request to move it: it frames each window
// where the window asks, with a 20 px title bar and 1 px borders, and answers
// the first move request of each framed window by putting the frame at the
// desktop's top-left corner instead, as a real manager may when its own
// placement of a new window lands late. Every later request it carries out.
// Positions in requests are taken as the client area's (static gravity, as
// Qt asks for a position that leaves the frame out).

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr int left = 1, top = 20, right = 1, bottom = 1;

struct Client
{
    xcb_window_t frame = XCB_NONE;
    int x = 0, y = 0, width = 0, height = 0;
    bool placedItself = false;
};

xcb_connection_t *c;
xcb_window_t root;
std::map<xcb_window_t, Client> clients;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void setCardinals(xcb_window_t window, const char *name, xcb_atom_t type, const uint32_t *values, uint32_t count)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(name), type, 32, count, values);
}

// Moves the frame so that the client area stands at x, y, and tells the
// client where it is now, as ICCCM asks of a manager that moved it.
void place(xcb_window_t window, Client &client)
{
    const uint32_t frame[] = {uint32_t(client.x - left), uint32_t(client.y - top), uint32_t(client.width + left + right),
                              uint32_t(client.height + top + bottom)};
    xcb_configure_window(c, client.frame,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         frame);
    const uint32_t size[] = {uint32_t(client.width), uint32_t(client.height)};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_configure_notify_event_t notify{};
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = window;
    notify.window = window;
    notify.x = int16_t(client.x);
    notify.y = int16_t(client.y);
    notify.width = uint16_t(client.width);
    notify.height = uint16_t(client.height);
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&notify));
}

void manage(xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry) {
        return;
    }
    Client &client = clients[window];
    client.x = geometry->x;
    client.y = geometry->y;
    client.width = geometry->width;
    client.height = geometry->height;
    std::free(geometry);
    client.frame = xcb_generate_id(c);
    const uint32_t frameValues[] = {0x808080, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, client.frame, root, int16_t(client.x - left), int16_t(client.y - top),
                      uint16_t(client.width + left + right), uint16_t(client.height + top + bottom), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      frameValues);
    xcb_change_save_set(c, XCB_SET_MODE_INSERT, window);
    xcb_reparent_window(c, window, client.frame, left, top);
    const uint32_t extents[] = {left, right, top, bottom};
    setCardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, extents, 4);
    const uint32_t normalState[] = {1, XCB_NONE};
    setCardinals(window, "WM_STATE", atom("WM_STATE"), normalState, 2);
    xcb_map_window(c, window);
    xcb_map_window(c, client.frame);
    place(window, client);
}

void configure(const xcb_configure_request_event_t *request)
{
    const auto found = clients.find(request->window);
    if (found == clients.end()) {
        // Not framed: as asked.
        uint32_t values[7];
        int n = 0;
        const uint16_t mask = request->value_mask;
        if (mask & XCB_CONFIG_WINDOW_X) values[n++] = uint32_t(request->x);
        if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = uint32_t(request->y);
        if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = request->width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = request->height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = request->border_width;
        if (mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = request->sibling;
        if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = request->stack_mode;
        xcb_configure_window(c, request->window, mask, values);
        return;
    }
    Client &client = found->second;
    if (request->value_mask & XCB_CONFIG_WINDOW_WIDTH)
        client.width = request->width;
    if (request->value_mask & XCB_CONFIG_WINDOW_HEIGHT)
        client.height = request->height;
    if (request->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) {
        if (!client.placedItself) {
            client.placedItself = true;
            client.x = left;
            client.y = top;
        } else {
            if (request->value_mask & XCB_CONFIG_WINDOW_X)
                client.x = request->x;
            if (request->value_mask & XCB_CONFIG_WINDOW_Y)
                client.y = request->y;
        }
    }
    place(request->window, client);
}

// A window withdrawn or gone: its frame goes, and a window still there is
// given back to the root window (an error for one already destroyed is
// harmless and ignored).
void forget(xcb_window_t window)
{
    const auto found = clients.find(window);
    if (found == clients.end())
        return;
    xcb_reparent_window(c, window, root, int16_t(found->second.x), int16_t(found->second.y));
    xcb_change_save_set(c, XCB_SET_MODE_DELETE, window);
    xcb_destroy_window(c, found->second.frame);
    clients.erase(found);
}

} // namespace

int main()
{
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "latewm: no X server\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    root = screens.data->root;

    const uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    if (xcb_generic_error_t *error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, rootMask))) {
        std::fprintf(stderr, "latewm: another window manager runs\n");
        std::free(error);
        return 1;
    }
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const uint32_t supported[] = {atom("_NET_FRAME_EXTENTS"), atom("_NET_SUPPORTING_WM_CHECK")};
    setCardinals(root, "_NET_SUPPORTED", XCB_ATOM_ATOM, supported, 2);
    setCardinals(check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, &check, 1);
    setCardinals(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, &check, 1);
    xcb_flush(c);

    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST:
            manage(reinterpret_cast<xcb_map_request_event_t *>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST:
            configure(reinterpret_cast<xcb_configure_request_event_t *>(event));
            break;
        case XCB_UNMAP_NOTIFY: {
            const auto *unmap = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
            if (unmap->event != root)
                forget(unmap->window);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            forget(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
            break;
        default:
            break;
        }
        std::free(event);
        xcb_flush(c);
    }
    return 0;
}
