/*
 * Interns a named X atom over XCB with one blocking round trip, letting the server create it, and
 * hands XCB's malloc'd reply to free through unique_ptr.
 */
#include "platform/gui/X11Atom.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

xcb_atom_t AtomNamed(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace platform
