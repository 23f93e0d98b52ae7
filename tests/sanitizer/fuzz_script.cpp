// libFuzzer target: the automation-script parser (engine::parseScript). Any input gives
// commands or an error naming its line; never a crash, hang or sanitizer report.
// Built with -DTWINDAY_FUZZERS=ON under clang; see docs/reliability.md.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<engine::ScriptCommand> commands;
  std::string error;
  if (!engine::parseScript(std::string(reinterpret_cast<const char*>(data), size), commands, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();  // every refusal names its line
  } else {
    // What was accepted can be played: a frame count that fits an int, points that fit
    // a float.
    for (const auto& command : commands) {
      if (command.verb.empty() || command.line < 1 || command.index < 1) std::abort();
      for (double number : command.numbers)
        if (!std::isfinite(number) || std::fabs(number) > 1e6) std::abort();
      if (command.verb == "wait" && !(command.numbers.at(0) >= 0 && command.numbers[0] <= 86400)) std::abort();
    }
  }
  return 0;
}
