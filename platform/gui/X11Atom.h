#pragma once
// X11 atoms by name, as the window system's messages and properties name
// them. Any thread with its own connection (the GUI thread with Qt's).

#include <xcb/xcb.h>

namespace platform {

// The atom named name on connection c (one round trip to the server), made
// when it does not exist yet; XCB_ATOM_NONE when the server did not answer.
xcb_atom_t AtomNamed(xcb_connection_t* c, const char* name);

}  // namespace platform
