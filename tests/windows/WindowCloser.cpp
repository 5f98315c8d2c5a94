// Test helper for the smoke test: waits on the X display for a top-level window with the given
// title to be shown, then asks it to close the way a window manager's close box does (WM_DELETE_WINDOW).
// Exit status 0 when the window was found and closed, 1 when it never appeared or never closed,
// 2 when the display cannot be opened.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string TextProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr);
    std::string text;
    if (reply) {
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return text;
}

// Only a mapped window has a close box: the toolkit also keeps unmapped helper windows (its client
// leader) that carry the application's title.
bool IsViewable(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

xcb_window_t FindWindow(xcb_connection_t* connection, xcb_window_t parent, const std::string& title, xcb_atom_t netWmName,
                        xcb_atom_t utf8)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count && found == XCB_WINDOW_NONE; ++i) {
        if ((TextProperty(connection, children[i], netWmName, utf8) == title ||
             TextProperty(connection, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title) &&
            IsViewable(connection, children[i]))
            found = children[i];
        else
            found = FindWindow(connection, children[i], title, netWmName, utf8);
    }
    std::free(tree);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE TIMEOUT_MS\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));

    int screenNumber = 0;
    xcb_connection_t* connection = nullptr;
    // The display may still be starting.
    while (true) {
        connection = xcb_connect(nullptr, &screenNumber);
        if (!xcb_connection_has_error(connection))
            break;
        xcb_disconnect(connection);
        if (std::chrono::steady_clock::now() > deadline)
            return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");

    xcb_window_t window = XCB_WINDOW_NONE;
    while (window == XCB_WINDOW_NONE) {
        window = FindWindow(connection, root, title, netWmName, utf8);
        if (window != XCB_WINDOW_NONE)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no window \"%s\" appeared\n", title.c_str());
            xcb_disconnect(connection);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A request that reaches the program while it is still finishing showing the window can go
    // unanswered, so ask again, as a user would click the close box again, until the window is gone.
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    int requests = 0;
    while (IsViewable(connection, window)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "window \"%s\" did not close after %d requests\n", title.c_str(), requests);
            xcb_disconnect(connection);
            return 1;
        }
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        ++requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    xcb_disconnect(connection);
    std::printf("closed window \"%s\" after %d request(s)\n", title.c_str(), requests);
    return 0;
}
