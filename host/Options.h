// Options — the launcher's command line.
//
//   twinday [--headless] [--script FILE] [--trace FILE] [--seconds S]
//           [--writable-dir DIR] [--assets DIR] [--no-host]
//           [--size WxH | --device NAME] [--monkey SEED[:EVENTS]] [--help] [--version]
// parseOptions() never exits: it returns false with a one-line reason for unknown
// options and bad values, and the caller prints it with the usage.
#pragma once

#include <string>
#include <vector>

namespace host {

struct DevicePreset {
  const char* name;
  int width;
  int height;
  const char* what;
};
// The window sizes the game knows (phones and tablets, in points).
const std::vector<DevicePreset>& devicePresets();

struct Options {
  bool headless = false;
  bool noHost = false;
  bool help = false;
  bool version = false;
  std::string script;
  std::string trace;
  std::string writableDir;
  std::string assetsDir;
  double seconds = 0;  // 0: no limit
  int width = 1024;
  int height = 768;
  bool monkey = false;
  unsigned long monkeySeed = 0;
  long monkeyEvents = 2000;
};

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usageText();

}  // namespace host
