// MessageBox — the engine's modal message box.
//
// For: telling the player something that needs an OK ("Photo saved"). Every box is
// recorded first: a `message` {title, text} trace event and a log line. In a window
// the box is SDL's simple message box, modal and blocking until it is dismissed;
// headless (see Headless.h), or on a video driver nobody can see (dummy, offscreen),
// the box is only recorded, so automated runs never wait for a click.
// Not for: errors the player cannot act on (use log) or questions (there is one OK
// button and no answer).
// Threading: main thread only (SDL's box runs its own event loop on the caller).
#pragma once

#include <string>

namespace engine {

// Shows the box and returns once it is dismissed (or at once when headless). Returns
// false when SDL could not show it (logged); the box is recorded either way.
bool showMessageBox(const std::string& text, const std::string& title);

}  // namespace engine
