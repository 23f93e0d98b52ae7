#include "host/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace host {
namespace {

bool parseDouble(const std::string& text, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool parseUnsigned(const std::string& text, unsigned long& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(text.c_str(), &end, 10);
  return end && *end == '\0' && errno == 0;
}

bool parseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  unsigned long width = 0, height = 0;
  if (x == std::string::npos || !parseUnsigned(text.substr(0, x), width) ||
      !parseUnsigned(text.substr(x + 1), height))
    return false;
  if (width < 64 || height < 64 || width > 8192 || height > 8192) return false;
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

}  // namespace

const std::vector<DevicePreset>& devicePresets() {
  static const std::vector<DevicePreset> presets = {
      {"ipad", 1024, 768, "tablet (the design size)"},
      {"ipad-retina", 2048, 1536, "tablet, double resolution"},
      {"iphone5", 1136, 640, "wide phone, landscape"},
      {"iphone5-portrait", 640, 1136, "wide phone, portrait"},
      {"iphone5-points", 568, 320, "wide phone in points"},
      {"iphone4", 960, 640, "phone, landscape"},
  };
  return presets;
}

std::string usageText() {
  std::string text =
      "Usage: twinday [options]\n"
      "  --headless            run without a window (software drawing, virtual clock)\n"
      "  --script FILE         play an automation script (wait, tap, drag, shot, dump, quit)\n"
      "  --trace FILE          write what happens as JSON lines\n"
      "  --seconds S           end after S seconds of game time\n"
      "  --writable-dir DIR    where settings and the photo are kept\n"
      "  --assets DIR          look for pictures and sounds here first\n"
      "  --no-host             run without the Java host (no photo copies, no host calls)\n"
      "  --size WxH            window size in points (default 1024x768)\n"
      "  --device NAME         window size of a known device:\n";
  for (const DevicePreset& p : devicePresets())
    text += "                          " + std::string(p.name) + " (" + std::to_string(p.width) + "x" +
            std::to_string(p.height) + ", " + p.what + ")\n";
  text +=
      "  --monkey SEED[:EVENTS] play random touches and print what happened\n"
      "  --help                show this help\n"
      "  --version             show the version\n"
      "Keys: F11 toggles fullscreen.\n";
  return text;
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      out.headless = true;
    } else if (arg == "--no-host") {
      out.noHost = true;
    } else if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--version") {
      out.version = true;
    } else if (arg == "--script") {
      if (!value(out.script)) return false;
    } else if (arg == "--trace") {
      if (!value(out.trace)) return false;
    } else if (arg == "--writable-dir") {
      if (!value(out.writableDir)) return false;
    } else if (arg == "--assets") {
      if (!value(out.assetsDir)) return false;
    } else if (arg == "--seconds") {
      if (!value(v)) return false;
      if (!parseDouble(v, out.seconds) || out.seconds <= 0 || out.seconds > 1e7) {
        error = "--seconds takes a positive number of seconds, not '" + v + "'";
        return false;
      }
    } else if (arg == "--size") {
      if (!value(v)) return false;
      if (!parseSize(v, out.width, out.height)) {
        error = "--size takes WIDTHxHEIGHT between 64 and 8192, e.g. 1024x768, not '" + v + "'";
        return false;
      }
    } else if (arg == "--device") {
      if (!value(v)) return false;
      bool found = false;
      for (const DevicePreset& p : devicePresets()) {
        if (v == p.name) {
          out.width = p.width;
          out.height = p.height;
          found = true;
        }
      }
      if (!found) {
        error = "unknown device '" + v + "' (see --help for the list)";
        return false;
      }
    } else if (arg == "--monkey") {
      if (!value(v)) return false;
      size_t colon = v.find(':');
      unsigned long events = static_cast<unsigned long>(out.monkeyEvents);
      if (!parseUnsigned(v.substr(0, colon), out.monkeySeed) ||
          (colon != std::string::npos && (!parseUnsigned(v.substr(colon + 1), events) || events == 0 ||
                                          events > 100000000))) {
        error = "--monkey takes SEED or SEED:EVENTS (whole numbers), not '" + v + "'";
        return false;
      }
      out.monkey = true;
      out.monkeyEvents = static_cast<long>(events);
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  return true;
}

}  // namespace host
