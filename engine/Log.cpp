/*
 * Formats log lines and copies each one to the trace, and to stderr unless that is silenced.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

#include "engine/Trace.h"

namespace engine {
namespace {
bool logToStderr = true;
}

void setLogToStderr(bool enabled) { logToStderr = enabled; }

void log(const char* format, ...) {
  char text[16384];
  va_list args;
  va_start(args, format);
  // Keeps at most 16383 characters plus the terminator; platformLog skips this buffer and does not
  // cut.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (logToStderr) std::fprintf(stderr, "twinday: %s\n", text);
  trace::event("log", {{"text", text}});
}

void platformLog(char priority, const char* tag, const char* text) {
  if (logToStderr) std::fprintf(stderr, "%c/%s: %s\n", priority, tag, text);
  trace::event("log", {{"text", text}, {"tag", tag}});
}

}  // namespace engine
