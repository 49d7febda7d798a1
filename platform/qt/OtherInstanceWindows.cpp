#include "OtherInstanceWindows.h"

#include <QGuiApplication>
#include <QList>
#include <QSet>
#include <QWindow>

#include <cstdlib>

#include <xcb/xcb.h>

namespace tarv {
namespace {

// The atom that names the window manager's list of its client windows on the X server of this
// connection (XCB_ATOM_NONE while no window manager has made it). Asked once per server: an atom stays
// while the server runs.
xcb_atom_t ClientListAtom(xcb_connection_t *connection)
{
    static xcb_connection_t *askedOf = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (connection == askedOf && atom != XCB_ATOM_NONE)
        return atom;
    static const char name[] = "_NET_CLIENT_LIST";
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    askedOf = connection;
    atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

std::optional<bool> AnotherInstanceShows()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    const xcb_atom_t clientList = ClientListAtom(connection);
    if (clientList == XCB_ATOM_NONE)
        return std::nullopt;
    QList<xcb_get_property_cookie_t> lists;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen))
        lists << xcb_get_property(connection, 0, screen.data->root, clientList, XCB_ATOM_WINDOW, 0, 16384);
    QSet<xcb_window_t> ours;
    for (const QWindow *window : QGuiApplication::allWindows())
        if (window->handle())
            ours.insert(static_cast<xcb_window_t>(window->winId()));
    // A screen whose root holds the list has a window manager that lists its windows; without one, nothing
    // of another program can be seen.
    bool listed = false;
    QList<xcb_get_property_cookie_t> classes;
    for (const xcb_get_property_cookie_t cookie : std::as_const(lists)) {
        xcb_get_property_reply_t *list = xcb_get_property_reply(connection, cookie, nullptr);
        if (list && list->format == 32 && list->type == XCB_ATOM_WINDOW) {
            listed = true;
            const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list));
            for (int i = 0, n = xcb_get_property_value_length(list) / 4; i < n; ++i)
                if (!ours.contains(ids[i]))
                    classes << xcb_get_property(connection, 0, ids[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
        }
        std::free(list);
    }
    const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
    bool found = false;
    for (const xcb_get_property_cookie_t cookie : std::as_const(classes)) {
        // (Every reply is taken, so that none is left waiting on the connection; a window gone meanwhile
        // answers with an error, which is let go.)
        xcb_generic_error_t *error = nullptr;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, &error);
        std::free(error);
        if (reply && !found && reply->format == 8) {
            const QByteArray names(static_cast<const char *>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            found = names.split('\0').value(1) == program;
        }
        std::free(reply);
    }
    if (!listed)
        return std::nullopt;
    return found;
}

} // namespace tarv
