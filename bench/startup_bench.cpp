// Start-up benchmark: from exec to the first drawn main-menu frame, phase by phase,
// with and without the Java VM, each run a fresh process.
//
// The child (startup_bench --child) starts the game through app::GameSession, as the
// launcher (host/main.cpp) does, and stamps each phase of GameSession::open() with the
// wall clock: SDL events and timer, audio open, the game's platform entry, the view (a
// window when there is a display, else the headless surface), the launch sequence (the
// menu scene is built, its pictures decoded), then the first frame — drawn, and
// presented when windowed — and the Java host, which the launcher starts after that
// frame. The parent stamps the moment before exec, so
// "exec" covers loading the program and its libraries. It then runs the launcher
// itself for one frame (`twinday --seconds 0.017`), exec to exit, as an outside check.
//
// Run (from the build folder; see docs/performance.md):
//   bench/startup_bench [--runs 10] [--json FILE]            headless (no DISPLAY)
//   xvfb-run -a bench/startup_bench [--runs 10]              a window (OpenGL, Mesa),
//                                                            beside a bare SDL window
// With TextureCache::preload() it also shows the start with the menu's pictures
// decoded on every core before the launch sequence builds the menu.
// Goals on this machine: ≤ 300 ms with the VM, ≤ 100 ms without.
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchMachine.h"

#include "app/GameSession.h"
#include "scenes/Scenes.h"
#include "engine/Renderer.h"
#include "engine/SceneRunner.h"
#include "engine/Texture.h"
#include "host/JavaHost.h"

#ifndef TWINDAY_BUILD_DIR
#error "TWINDAY_BUILD_DIR must name the build folder"
#endif

extern char** environ;
using json = nlohmann::json;

namespace {

double wallMs() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  return x && *x;
}

// ── the child: one start ──────────────────────────────────────────────────────

// The main menu's pictures, from the asset manifest (the scenes column).
std::vector<std::string> menuPictures() {
  std::vector<std::string> out;
  std::ifstream in(std::string(TWINDAY_SOURCE_DIR) + "/assets/manifest.tsv");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() > 4 && fields[1] == "picture" && ("," + fields[4] + ",").find(",MainMenu,") != std::string::npos)
      out.push_back(fields[0]);
  }
  return out;
}

int child(bool withHost, bool preload) {
  double t0 = std::atof(std::getenv("TWINDAY_BENCH_T0") ? std::getenv("TWINDAY_BENCH_T0") : "0");
  std::vector<std::pair<const char*, double>> marks;
  double last = t0 > 0 ? t0 : wallMs();
  auto mark = [&](const char* phase) {
    double now = wallMs();
    marks.push_back({phase, now - last});
    last = now;
  };
  mark("exec to main");
  const bool headless = !hasDisplay();
  std::string writable = "/tmp/twinday-startup-" + std::to_string(getpid()) + "/";
  app::GameSessionDef def;
  def.view.headless = headless;
  def.assetFolders = {std::string(TWINDAY_BUILD_DIR) + "/assets"};
  def.writableDir = writable;
  def.logToStderr = false;
  def.registerScenes = registerScenes;
  def.onPhase = [&](const char* phase) {
    if (std::string(phase) != "view") {
      mark(phase);
      return;
    }
    mark(headless ? "view (headless surface)" : "view (window, OpenGL)");
    if (preload) {
      engine::TextureCache::getInstance().preload(menuPictures());
      mark("menu pictures preloaded");
    }
  };
  app::GameSession session;
  session.configure(def);
  if (!session.open()) return 1;
  engine::SceneRunner::getInstance().requestDraw();
  session.stepFrame();
  if (!headless) SDL_RenderFlush(session.view()->getSDLRenderer());
  mark("first frame drawn");
  const size_t firstFrameMarks = marks.size();
  double vmMs = 0;
  if (withHost) {
    host::JavaHostDef hostDef;
    hostDef.writableDir = writable;
    host::createJavaHost(hostDef);
    vmMs = host::javaHostStartup().vmMilliseconds;
    mark("Java host (after the first frame)");
  }
  json out;
  out["phases"] = json::array();
  double total = 0, ready = 0;
  for (size_t i = 0; i < marks.size(); ++i) {
    out["phases"].push_back({{"phase", marks[i].first}, {"ms", marks[i].second}});
    if (i < firstFrameMarks) total += marks[i].second;
    ready += marks[i].second;
  }
  out["total_ms"] = total;
  out["host_ready_ms"] = ready;
  out["vm_ms"] = vmMs;
  out["menu_pictures"] = engine::TextureCache::getInstance().getTextureCount();
  out["menu_decoded_bytes"] = engine::TextureCache::getInstance().getTextureBytes();
  out["window"] = !headless;
  std::printf("%s\n", out.dump().c_str());
  std::fflush(stdout);
  std::string rm = "rm -rf " + writable;
  (void)!std::system(rm.c_str());
  _exit(0);  // the start is what is measured, not the teardown
}

// A bare SDL program, the baseline of the windowed start: video, a 1024 x 768 window
// with the renderer the game asks for, one cleared frame presented. No audio, no
// pictures: what any SDL game pays before its own work.
int bareChild() {
  double t0 = std::atof(std::getenv("TWINDAY_BENCH_T0") ? std::getenv("TWINDAY_BENCH_T0") : "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  SDL_RenderFlush(renderer);
  json out;
  out["total_ms"] = wallMs() - t0;
  std::printf("%s\n", out.dump().c_str());
  std::fflush(stdout);
  _exit(0);
}

// ── the parent ────────────────────────────────────────────────────────────────

// Runs a program, returns its stdout and the wall time from just before exec to exit.
std::string spawn(const std::vector<std::string>& args, double& ms) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // the log lines
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char stamp[64];
  double start = wallMs();
  std::snprintf(stamp, sizeof stamp, "%.3f", start);
  setenv("TWINDAY_BENCH_T0", stamp, 1);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    close(pipeFd[0]);
    close(pipeFd[1]);
    return {};
  }
  close(pipeFd[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFd[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ms = wallMs() - start;
  posix_spawn_file_actions_destroy(&actions);
  return out;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}


}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::string jsonPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--bare-child") return bareChild();
    if (a == "--child") {
      bool noHost = false, preload = false;
      for (int j = i + 1; j < argc; ++j) {
        noHost = noHost || std::string(argv[j]) == "--no-host";
        preload = preload || std::string(argv[j]) == "--preload";
      }
      return child(!noHost, preload);
    }
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--json" && i + 1 < argc) jsonPath = argv[++i];
    else {
      std::fprintf(stderr, "usage: startup_bench [--runs N] [--json FILE]\n");
      return 2;
    }
  }
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  json results;
  results["machine"] = benchMachine();
  results["window"] = hasDisplay();
  std::printf("startup_bench: %s, %u cores, %s; %d runs each, medians\n",
              std::string(results["machine"]["cpu"]).c_str(), std::thread::hardware_concurrency(),
              hasDisplay() ? "a window on $DISPLAY" : "headless", runs);
  struct Variant {
    bool withHost, preload;
    const char* key;
    const char* title;
  };
  std::vector<Variant> variants = {{true, false, "with_host", "With the Java VM"},
                                   {false, false, "without_host", "Without the Java VM"}};
  // What the launch sequence would gain by preloading the menu's pictures on every core.
  variants.push_back({true, true, "with_host_menu_preloaded", "With the Java VM, menu pictures preloaded"});
  variants.push_back({false, true, "without_host_menu_preloaded", "Without the Java VM, menu pictures preloaded"});
  // In a window: the same start for a bare SDL program, which the game's windowed start
  // is held against (goal: at most twice as long).
  double bare = 0;
  if (hasDisplay()) {
    std::vector<double> bareTotals;
    for (int r = 0; r < runs; ++r) {
      double ms = 0;
      json line = json::parse(spawn({self, "--bare-child"}, ms), nullptr, false);
      if (!line.is_discarded()) bareTotals.push_back(line["total_ms"]);
    }
    bare = median(bareTotals);
    std::printf("\nA bare SDL window (video, window, renderer, one frame presented): %.1f ms after exec\n", bare);
    results["bare_sdl_window_ms"] = bare;
  }
  for (const Variant& variant : variants) {
    const bool withHost = variant.withHost;
    std::map<std::string, std::vector<double>> phases;
    std::vector<std::string> order;
    std::vector<double> totals, ready, vm, launcher;
    for (int r = 0; r < runs; ++r) {
      double ms = 0;
      std::vector<std::string> args = {self, "--child"};
      if (!withHost) args.push_back("--no-host");
      if (variant.preload) args.push_back("--preload");
      std::string out = spawn(args, ms);
      json line = json::parse(out, nullptr, false);
      if (line.is_discarded()) {
        std::fprintf(stderr, "startup_bench: a start failed: %s\n", out.c_str());
        continue;
      }
      for (auto& p : line["phases"]) {
        std::string name = p["phase"];
        if (!phases.count(name)) order.push_back(name);
        phases[name].push_back(p["ms"]);
      }
      totals.push_back(line["total_ms"]);
      ready.push_back(line["host_ready_ms"]);
      vm.push_back(line["vm_ms"]);
      // The launcher itself, one frame (headless it draws none), exec to exit.
      std::vector<std::string> launch = {std::string(TWINDAY_BUILD_DIR) + "/twinday", "--seconds", "0.017"};
      if (!hasDisplay()) launch.push_back("--headless");
      if (!withHost) launch.push_back("--no-host");
      spawn(launch, ms);
      launcher.push_back(ms);
    }
    double total = median(totals), goal = withHost ? 300 : 100;
    std::printf("\n%s: first drawn menu frame %.1f ms after exec (goal <= %.0f: %s)\n", variant.title, total, goal,
                total <= goal ? "ok" : "OVER");
    if (bare > 0) {
      std::printf("  %.2f x the bare SDL window (goal <= 2)\n", total / bare);
      results["ratio_to_bare_" + std::string(variant.key)] = total / bare;
    }
    json row;
    row["with_host"] = withHost;
    row["total_ms"] = total;
    row["phases"] = json::array();
    for (const std::string& name : order) {
      double ms = median(phases[name]);
      std::printf("  %-32s %7.1f ms\n", name.c_str(), ms);
      row["phases"].push_back({{"phase", name}, {"median_ms", ms}});
    }
    if (withHost) {
      std::printf("  (of the Java host: JNI_CreateJavaVM %.1f ms; the host is ready %.1f ms after exec)\n",
                  median(vm), median(ready));
      row["vm_create_ms"] = median(vm);
      row["host_ready_ms"] = median(ready);
    }
    std::printf("  launcher `twinday --seconds 0.017%s`, exec to exit: %.1f ms\n", withHost ? "" : " --no-host",
                median(launcher));
    row["launcher_exec_to_exit_ms"] = median(launcher);
    row["runs"] = totals.size();
    row["menu_preloaded"] = variant.preload;
    results[variant.key] = row;
  }
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath);
    out << results.dump(2) << "\n";
    std::printf("\nresults: %s\n", jsonPath.c_str());
  }
  return 0;
}
