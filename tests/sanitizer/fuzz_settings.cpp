// libFuzzer target: the settings file (engine::Settings::load). The input is written as
// the settings file and read; whatever it held, the store must read its keys or fall
// back to defaults, then write a file it reads back itself. Never a crash or report.
// The file lives in a folder of its own under $TMPDIR (/dev/shm is fastest).
// Built with -DTWINDAY_FUZZERS=ON under clang; see docs/reliability.md.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

std::filesystem::path folder() {
  static std::filesystem::path dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path d = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                              ("twinday-fuzz-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    engine::setLogToStderr(false);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  const fs::path file = folder() / "settings.xml";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder(), ec)) fs::remove(entry.path(), ec);
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  engine::Settings& settings = engine::Settings::getInstance();
  settings.setFilePath(file.string());
  settings.load();
  settings.getIntegerForKey("IsFirstAttttttt", 0);
  const bool sound = !settings.getBoolForKey("SoundOn", false);
  settings.setBoolForKey("SoundOn", sound);
  if (!settings.flush()) std::abort();  // the folder is writable: the flush must work
  settings.setFilePath(file.string());
  if (settings.getBoolForKey("SoundOn", !sound) != sound) std::abort();  // and read back
  return 0;
}
