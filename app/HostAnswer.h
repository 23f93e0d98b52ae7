// HostAnswer — how a host's answer to a request reaches the game, whatever the host.
//
// Host requests are fire-and-forget, except where the parent must not be told a thing
// was done unless the host did it: storing the photo. For such a request the game says
// who waits for the answer (awaitHostAnswer), then makes the call through the bridge.
// The host answers with hostAnswered(method, done): the desktop's Java host while it
// handles the call (through its native answer()), a browser host possibly later, on the
// main thread. A bridge whose host answers during the call ends it with endHostCall(),
// which tells whoever still waits "not done" (no host, or a host that kept quiet). So
// the one waiting hears exactly once, and "done" only from the host itself.
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace app {

using HostAnswered = std::function<void(bool done)>;

// The next answer about `method` goes to `answered` (one still waiting hears "not done").
void awaitHostAnswer(const std::string& method, HostAnswered answered);
// The host's word about `method`. Nobody waiting: dropped (the bridge's log lines stay
// those of a fire-and-forget call).
void hostAnswered(const std::string& method, bool done);
// The call of `method` returned: anyone still waiting hears "not done".
void endHostCall(const std::string& method);

}  // namespace app
