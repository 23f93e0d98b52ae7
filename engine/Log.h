// Log — the engine's printf-style log facility.
//
// Every line goes to stderr as "twinday: <text>" and, when a trace is open, into the
// trace as a `log` event. Main thread only. Lines longer than 16 KiB are cut.
#pragma once

namespace engine {

// Formats and writes one log line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The platform's own log: one line with a priority letter and a tag ("D/main: text").
void platformLog(char priority, const char* tag, const char* text);

// Silences the stderr copy (tests that expect many lines); the trace still gets them.
void setLogToStderr(bool enabled);

}  // namespace engine
