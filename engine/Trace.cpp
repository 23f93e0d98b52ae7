/*
 * Stamps each event with the last clock values set and passes it to the sink first, then to the
 * file as one line of JSON. Both outputs are optional and independent, and they share file-level
 * state without locking.
 */
#include "engine/Trace.h"

#include <cstdio>

namespace engine::trace {
namespace {
std::FILE* file = nullptr;
double clockSeconds = 0.0;
long clockFrame = 0;
Sink sink = nullptr;
void* sinkUser = nullptr;
}  // namespace

bool open(const std::string& path) {
  // Ends an earlier trace first; if the new file cannot be created, no trace stays open.
  close();
  file = std::fopen(path.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "twinday: cannot create trace file %s\n", path.c_str());
    return false;
  }
  return true;
}

void close() {
  if (file) std::fclose(file);
  file = nullptr;
}

bool isOpen() { return file != nullptr; }

void setClock(double seconds, long frame) {
  clockSeconds = seconds;
  clockFrame = frame;
}

void setSink(Sink s, void* user) {
  sink = s;
  sinkUser = user;
}

void event(const char* kind, const nlohmann::json& fields) {
  if (!file && !sink) return;
  nlohmann::json line = {{"t", clockSeconds}, {"frame", clockFrame}, {"kind", kind}};
  // Copied after the stamps, so a field named t, frame or kind replaces the stamped value.
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (sink) sink(line, sinkUser);
  if (file) {
    // Invalid UTF-8 in a log line must not abort the run: replace it.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
  }
}

}  // namespace engine::trace
