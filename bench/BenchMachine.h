// BenchMachine — what a benchmark figure was measured on, kept with the figures: cores,
// cores allowed to this process, CPU model, load average, SDL version, host, date.
#pragma once

#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

inline nlohmann::json benchMachine() {
  nlohmann::json m;
  m["nproc"] = std::thread::hardware_concurrency();
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) m["cpus_allowed"] = CPU_COUNT(&set);
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("model name", 0) == 0) {
      m["cpu"] = line.substr(line.find(':') + 2);
      break;
    }
  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  std::getline(loadavg, load);
  m["loadavg"] = load;
  SDL_version v;
  SDL_GetVersion(&v);
  m["sdl"] = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  m["host"] = host;
  std::time_t now = std::time(nullptr);
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  m["date"] = when;
  return m;
}
