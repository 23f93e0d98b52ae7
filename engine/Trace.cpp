#include "engine/Trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine::trace {
namespace {
std::FILE* file = nullptr;
double clockSeconds = 0.0;
long clockFrame = 0;
int writeError = 0;  // the first failed line's errno, 0 while every line was written
Sink sink = nullptr;
void* sinkUser = nullptr;
}  // namespace

bool open(const std::string& path) {
  close();
  // O_NONBLOCK: a FIFO without a reader must not hold the game; O_TRUNC does nothing to
  // one, nor to a device, and either is refused below before a line is written.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  // Null when the file is open for lines, else why not.
  const char* why = [&]() -> const char* {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(file = fdopen(fd, "w")))
      return std::strerror(errno);
    return nullptr;
  }();
  if (why) {
    std::fprintf(stderr, "twinday: cannot create trace file %s: %s\n", path.c_str(), why);
    if (fd >= 0) ::close(fd);
    return false;
  }
  writeError = 0;
  return true;
}

bool close(std::string* error) {
  if (file && std::fclose(file) != 0 && !writeError) writeError = errno ? errno : EIO;
  file = nullptr;
  if (!writeError) return true;
  if (error) *error = std::strerror(writeError);
  writeError = 0;
  return false;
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
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (sink) sink(line, sinkUser);
  if (file) {
    // Invalid UTF-8 in a log line must not abort the run: replace it.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    errno = 0;
    if ((std::fputs(text.c_str(), file) < 0 || std::fflush(file) != 0) && !writeError) writeError = errno ? errno : EIO;
  }
}

}  // namespace engine::trace
