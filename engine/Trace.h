// Trace — a JSON-lines record of what the game did, for tests and tools.
//
// Each line is one object: {"t": virtual seconds, "frame": n, "kind": ..., fields...}.
// Kinds and their fields are fixed by the automation interface: scene {name},
// effect {file, loop, id}, effects-stopped {}, music {op, file}, host {method},
// host-did {method, detail}, log {text}, setting {key, value}, capture {path, width,
// height, ok}, message {title, text}, touch {phase, x, y}.
// Main thread only. When no trace is open, event() costs one branch.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine::trace {

// Opens (truncating) the trace file. Returns false and says why on stderr when it
// cannot be created or is not a regular file (a FIFO or device is never opened for
// long: it is refused once it turns out not to be a file).
bool open(const std::string& path);
// Closes the trace. False when a line could not be written (a full disk, a file size
// limit), with the reason in `error`: the trace is incomplete.
bool close(std::string* error = nullptr);
bool isOpen();

// The runner sets the clock every frame; events are stamped with it.
void setClock(double seconds, long frame);

// Writes one event line (flushed at once, so a crash keeps what came before).
void event(const char* kind, const nlohmann::json& fields = nlohmann::json::object());

// In-process observers (tests): every event is also handed to the sink when set.
using Sink = void (*)(const nlohmann::json& line, void* user);
void setSink(Sink sink, void* user);

}  // namespace engine::trace
