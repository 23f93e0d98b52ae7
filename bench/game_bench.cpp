// Game benchmark: the real game, in-process and headless, measured scene by scene
// against baselines taken in the same run.
//
//   frames   every frame of the walk of the day (assets/whole-day.script) is
//            drawn through the engine; the SDL_RenderGeometry batches the engine sends
//            are recorded (the linker wraps that one SDL call) and replayed right after
//            by a plain SDL loop — same textures, same vertices, same renderer — so the
//            baseline is what a hand-written SDL program drawing that frame would cost.
//            Per scene: the busiest frame (the most expensive replay), re-drawn five
//            more times each way, best of each; and the whole scene's sum. Goal ≤ 1.3.
//   switch   each scene of the day built and entered with the texture cache warm, and
//            cold (cache emptied first), next to decoding that scene's pictures alone
//            on as many cores as the switch may use, from a heap trimmed as the switch
//            finds it (like for like; one thread too, and into reused pages),
//            one after another and on every core; and the cold switch after
//            TextureCache::preload() of the scene's pictures. Goals: warm ≤ 16.7 ms,
//            cold ≤ 1.2 × decode alone.
//   capture  the photo (Lose's camera) at the view size: the frames around the press
//            (paced at 60 Hz like the launcher) against a normal frame, next to libspng
//            encoding the saved pixels with the engine's settings. Goals: extra ≤
//            1.2 × libspng; ≤ one frame missed.
//   memory   the whole day walked N times (default 100): resident memory after each
//            walk, its peak, and the decoded bytes of each scene. Goal: peak ≤ the two
//            largest consecutive scenes + 50 MB, flat over the walks.
//   idle     Play left alone for ten virtual minutes: drawn-frame time and resident
//            memory of the first minute against the tenth.
//
// Run (from the build folder; see docs/performance.md):
//   SDL_VIDEODRIVER=dummy bench/game_bench all [--size 1024x768] [--walks 100]
//                         [--every 4] [--json results/FILE.json]
//   SDL_VIDEODRIVER=offscreen bench/game_bench frames --window   (OpenGL through Mesa)
// One mode per run for memory figures (peak resident memory is per process).
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <spng.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchMachine.h"

#include "app/GameSession.h"
#include "scenes/Scenes.h"
#include "app/SceneManager.h"
#include "app/ScenePictures.h"
#include "engine/Animation.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Automation.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/ImageLoader.h"
#include "engine/JavaVM.h"
#include "engine/Log.h"
#include "engine/PictureSaver.h"
#include "engine/Png.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
#include "engine/Trace.h"

#ifndef TWINDAY_BUILD_DIR
#error "TWINDAY_BUILD_DIR must name the build folder (assets)"
#endif
#ifndef TWINDAY_SOURCE_DIR
#error "TWINDAY_SOURCE_DIR must name the source folder (scripts)"
#endif

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// ── the recorded batches ────────────────────────────────────────────────────────

struct Batch {
  SDL_Texture* texture;
  SDL_BlendMode blend;
  SDL_Texture* target;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

namespace {
bool recording = false;
std::vector<Batch> recorded;
bool windowed = false;  // --window: a real window's renderer (OpenGL under `offscreen` or X)
}  // namespace

// Every SDL_RenderGeometry of the engine comes through here (-Wl,--wrap); while
// recording, the batch is kept for the raw replay.
extern "C" int __real_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                         int numVertices, const int* indices, int numIndices);
extern "C" int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                         int numVertices, const int* indices, int numIndices) {
  if (recording) {
    Batch b{texture, SDL_BLENDMODE_BLEND, SDL_GetRenderTarget(renderer), {vertices, vertices + numVertices}, {}};
    if (texture) SDL_GetTextureBlendMode(texture, &b.blend);
    if (indices) b.indices.assign(indices, indices + numIndices);
    recorded.push_back(std::move(b));
  }
  return __real_SDL_RenderGeometry(renderer, texture, vertices, numVertices, indices, numIndices);
}

namespace {

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A frame is timed until it is drawn: OpenGL only queues the drawing, so in a window one
// pixel is read back, which waits for all of it (glFinish's effect, through SDL). The
// software renderer has drawn by the time its calls return.
void waitForDrawing(SDL_Renderer* sdl) {
  uint32_t pixel = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}
void waitForDrawing(engine::Renderer& view) {
  if (view.getSDLRenderer() && !view.isHeadless()) waitForDrawing(view.getSDLRenderer());
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The raw SDL program: clear, then each batch with its blend mode, one call each.
void replay(SDL_Renderer* renderer, const std::vector<Batch>& batches) {
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  for (const Batch& b : batches) {
    SDL_SetTextureBlendMode(b.texture, b.blend);
    __real_SDL_RenderGeometry(renderer, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()),
                              b.indices.empty() ? nullptr : b.indices.data(), static_cast<int>(b.indices.size()));
  }
  SDL_RenderFlush(renderer);
  if (!windowed) return;
  SDL_RenderPresent(renderer);
  waitForDrawing(renderer);
}

bool drawsOffScreen(const std::vector<Batch>& batches) {
  return std::any_of(batches.begin(), batches.end(), [](const Batch& b) { return b.target != nullptr; });
}

// ── the machine ───────────────────────────────────────────────────────────────


double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

double peakResidentMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// ── the game, headless ────────────────────────────────────────────────────────

std::string sceneName() {
  engine::Scene* running = engine::SceneRunner::getInstance().getRunningScene();
  if (!running || running->getChildrenCount() == 0) return "none";
  std::string name = typeid(*running->getChildren().front()).name();
  // Itanium names of plain classes: <length><name>.
  size_t i = 0;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
  return name.substr(i);
}

struct Game {
  app::GameSession session;
  engine::Renderer* view = nullptr;
  fs::path writable;
  int width, height;

  Game(int w, int h) : width(w), height(h) {
    writable = fs::temp_directory_path() / ("twinday-bench-" + std::to_string(::getpid()));
    fs::remove_all(writable);
    fs::create_directories(writable);
    app::GameSessionDef def;
    def.view.headless = !windowed;
    def.view.resizable = false;
    def.view.width = w;
    def.view.height = h;
    def.assetFolders = {std::string(TWINDAY_BUILD_DIR) + "/assets"};
    def.writableDir = writable.string();
    def.logToStderr = false;
    def.audioDevice = false;
    def.drawEveryFrame = false;  // the benchmarks ask for the frames they draw
    def.registerScenes = registerScenes;
    session.configure(def);
    if (!session.open()) {
      std::fprintf(stderr, "game_bench: %s\n", session.lastError().c_str());
      std::exit(1);
    }
    view = session.view();
    session.stepFrame();
  }
  ~Game() {
    session.tearDown();
    std::error_code ec;
    fs::remove_all(writable, ec);
  }
};

// The walk of the day without its "shot" lines (pictures are not what is measured).
std::vector<engine::ScriptCommand> wholeDay() {
  std::ifstream in(std::string(TWINDAY_SOURCE_DIR) + "/assets/whole-day.script");
  std::stringstream source;
  source << in.rdbuf();
  std::vector<engine::ScriptCommand> commands, out;
  std::string error;
  if (!engine::parseScript(source.str(), commands, error)) {
    std::fprintf(stderr, "game_bench: whole-day.script: %s\n", error.c_str());
    std::exit(1);
  }
  for (auto& c : commands)
    if (c.verb != "shot" && c.verb != "dump" && c.verb != "quit") out.push_back(c);
  return out;
}

bool walk(engine::Automation& automation, const std::vector<engine::ScriptCommand>& day) {
  std::string error;
  if (!automation.run(day, error)) {
    std::fprintf(stderr, "game_bench: the walk stopped: %s\n", error.c_str());
    return false;
  }
  return true;
}

// The engine's drawing of the current state, as SceneRunner::draw() does it.
double engineDraw(engine::Renderer& renderer) {
  auto start = Clock::now();
  renderer.resetStatistics();
  renderer.clear(0, 0, 0, 255);
  if (engine::Scene* s = engine::SceneRunner::getInstance().getRunningScene())
    s->visit(renderer, engine::AffineTransform::identity());
  renderer.flush();
  SDL_RenderFlush(renderer.getSDLRenderer());
  if (windowed) renderer.present();
  waitForDrawing(renderer);
  return msSince(start);
}

// ── frames ────────────────────────────────────────────────────────────────────

json benchFrames(int width, int height, int every) {
  Game game(width, height);
  engine::Renderer& renderer = *game.view;
  auto& runner = engine::SceneRunner::getInstance();
  struct PerScene {
    double busiestRaw = -1, busiestStep = 0, engineBest = 0, rawBest = 0, at = 0;
    size_t triangles = 0, batches = 0;
    double stepSum = 0, rawSum = 0;
    double worstStep = 0, worstAt = 0, worstRaw = 0;  // the slowest step (lazy decoding shows here)
    long frames = 0;
  };
  std::map<std::string, PerScene> scenes;
  std::vector<std::string> order;
  std::vector<Batch> frameBatches;
  long frameNumber = 0;
  auto frame = [&]() {
    // Only every `every`-th frame is drawn and compared; the others run their timers
    // and actions undrawn, as headless runs do.
    if (frameNumber++ % every != 0) return runner.step();
    recorded.clear();
    recording = true;
    runner.requestDraw();
    auto start = Clock::now();
    bool ok = runner.step();
    waitForDrawing(renderer);
    double stepMs = msSince(start);
    recording = false;
    frameBatches.swap(recorded);
    if (drawsOffScreen(frameBatches)) return ok;  // a capture frame: see `capture`
    start = Clock::now();
    replay(renderer.getSDLRenderer(), frameBatches);
    double rawMs = msSince(start);
    std::string name = sceneName();
    if (!scenes.count(name)) order.push_back(name);
    PerScene& s = scenes[name];
    s.stepSum += stepMs;
    s.rawSum += rawMs;
    ++s.frames;
    if (stepMs > s.worstStep) {
      s.worstStep = stepMs;
      s.worstAt = runner.getTotalTime();
      s.worstRaw = rawMs;
    }
    if (rawMs > s.busiestRaw) {
      // A new busiest frame: draw it five more times each way, alternating.
      s.busiestRaw = rawMs;
      s.busiestStep = stepMs;
      s.at = runner.getTotalTime();
      s.batches = frameBatches.size();
      s.triangles = 0;
      for (const Batch& b : frameBatches) s.triangles += (b.indices.empty() ? b.vertices.size() : b.indices.size()) / 3;
      double e = 1e30, r = 1e30;
      for (int i = 0; i < 5; ++i) {
        e = std::min(e, engineDraw(renderer));
        auto t = Clock::now();
        replay(renderer.getSDLRenderer(), frameBatches);
        r = std::min(r, msSince(t));
      }
      s.engineBest = e;
      s.rawBest = r;
    }
    return ok;
  };
  engine::Automation automation(frame);
  walk(automation, wholeDay());
  json out = json::array();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer.getSDLRenderer(), &info);
  std::printf("\nFrames, %d x %d, renderer %s: busiest frame of each scene (best of 5, draw only),\n"
              "and every %s frame of the scene summed (engine step incl. timers and actions vs raw replay)\n",
              width, height, info.name, every == 1 ? "" : (std::to_string(every) + "th").c_str());
  std::printf("  %-12s %8s %9s %9s %7s %7s | %9s %9s %7s | %s\n", "scene", "at (s)", "engine", "raw SDL", "ratio",
              "tris", "sum eng", "sum raw", "ratio", "slowest step (at s; its raw replay)");
  for (const std::string& name : order) {
    const PerScene& s = scenes[name];
    double ratio = s.engineBest / s.rawBest, sumRatio = s.stepSum / s.rawSum;
    std::printf("  %-12s %8.2f %7.2fms %7.2fms %7.3f %7zu | %7.0fms %7.0fms %7.3f | %6.1fms (%.2f; %.1fms)  (goal <= 1.3: %s)\n",
                name.c_str(), s.at, s.engineBest, s.rawBest, ratio, s.triangles, s.stepSum, s.rawSum, sumRatio,
                s.worstStep, s.worstAt, s.worstRaw, ratio <= 1.3 && sumRatio <= 1.3 ? "ok" : "OVER");
    out.push_back({{"scene", name}, {"renderer", info.name}, {"busiest_at_s", s.at}, {"engine_draw_ms", s.engineBest},
                   {"raw_sdl_ms", s.rawBest}, {"ratio", ratio}, {"engine_step_ms_at_busiest", s.busiestStep},
                   {"triangles", s.triangles}, {"batches", s.batches}, {"frames", s.frames},
                   {"engine_step_sum_ms", s.stepSum}, {"raw_sum_ms", s.rawSum}, {"sum_ratio", sumRatio},
                   {"slowest_step_ms", s.worstStep}, {"slowest_step_at_s", s.worstAt},
                   {"slowest_step_raw_ms", s.worstRaw}});
  }
  return out;
}

// ── scene switches ────────────────────────────────────────────────────────────

// The scenes of the day, in its order: the rows of the scene table.
const std::span<const SceneRow> kDay = sceneTable();

// Page faults of the whole process so far (minor ones: pages it touches for the first
// time; what a heap given back to the system costs again).
long pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Building the scene (the factory, which creates its sprites) and the frame that
// enters it, not drawn. `faults`, when given, gets the page faults it took.
double switchTo(const SceneRow& scene, long* faults = nullptr) {
  const long faultsBefore = pageFaults();
  auto start = Clock::now();
  SceneManager::show(scene.id);
  engine::SceneRunner::getInstance().step();
  const double ms = msSince(start);
  if (faults) *faults = pageFaults() - faultsBefore;
  return ms;
}

std::vector<std::string> cachedNames() {
  std::vector<std::string> names;
  // The cache has no iteration; every picture of the manifest is asked for by name.
  static std::vector<std::string> all = [] {
    std::vector<std::string> out;
    std::ifstream in(std::string(TWINDAY_SOURCE_DIR) + "/assets/manifest.tsv");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::string name = line.substr(0, line.find('\t'));
      std::string rest = line.substr(line.find('\t') + 1);
      if (rest.rfind("picture", 0) == 0) out.push_back(name);
    }
    return out;
  }();
  for (const std::string& n : all)
    if (engine::TextureCache::getInstance().getTextureForKey(n)) names.push_back(n);
  return names;
}

// Decodes the files (as the cache does: IMG_Load, then RGBA32) on `threads` threads.
// The file the texture cache takes for a picture: its 2x one when the game uses that set.
std::string picturePath(const std::string& name) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  bool lacking = false;
  std::string sharp = engine::TextureCache::getInstance().getPictureScale() >= 2
                          ? files.fullPathInSubfolder(name, "2x", lacking)
                          : std::string();
  return sharp.empty() ? files.fullPathForFilename(name) : sharp;
}

// With `freshHeap` the heap's free pages go back to the system first (malloc_trim), as
// a cold switch finds them — the scene before let its pictures go and trimmed — so the
// decoding pays for new pages as the switch does; without it, it reuses the pages the
// switch before it just touched.
// `faults`, when given, gets the page faults the decoding took (the process's, all threads).
double decodeAlone(const std::vector<std::string>& names, unsigned threads, bool freshHeap = false,
                   long* faults = nullptr) {
  std::vector<std::string> paths;
  for (const auto& n : names) paths.push_back(picturePath(n));
  if (freshHeap) malloc_trim(0);
  const long faultsBefore = pageFaults();
  auto start = Clock::now();
  auto images = engine::decodeImages(paths, threads);
  const double ms = msSince(start);
  if (faults) *faults = pageFaults() - faultsBefore;
  return ms;
}

json benchSwitch(int width, int height, bool withPreload) {
  Game game(width, height);
  auto& cache = engine::TextureCache::getInstance();
  const unsigned cores = engine::usableCores();
  json out = json::array();
  std::printf("\nScene switch, %d x %d (build + entering frame, not drawn; best of 3), %u cores usable\n", width,
              height, cores);
  // decodeN: on the switch's cores from a trimmed heap, as the switch decodes (the
  // ratios' base); reused: the same into the pages the switch had just touched.
  std::printf("  %-12s %5s %8s %8s %9s %9s %9s %9s %7s %9s %8s   (all: decode1 / decodeN)\n", "scene", "pics", "MB",
              "warm", "cold", "decode1", "decodeN", "reused", "c/dN", "preload", "p/dN");
  for (const SceneRow& scene : kDay) {
    double cold = 1e30, warm = 1e30, alone = 1e30, parallel = 1e30, fresh = 1e30, preloaded = 1e30;
    long coldFaults = 0, freshFaults = 0;  // of the last round
    std::vector<std::string> names;
    size_t bytes = 0;
    for (int round = 0; round < 3; ++round) {
      SceneManager::show(SceneId::MainMenu);  // from somewhere else, with the cache emptied
      engine::SceneRunner::getInstance().step();
      engine::AnimationCache::getInstance().removeAll();
      cache.removeAllTextures();
      engine::drainAutoreleasePool();
      cold = std::min(cold, switchTo(scene, &coldFaults));
      names = cachedNames();
      bytes = cache.getTextureBytes();
      warm = std::min(warm, switchTo(scene));
      alone = std::min(alone, decodeAlone(names, 1));
      parallel = std::min(parallel, decodeAlone(names, cores));
      fresh = std::min(fresh, decodeAlone(names, cores, true, &freshFaults));
      if (withPreload) {
        SceneManager::show(SceneId::MainMenu);
        engine::SceneRunner::getInstance().step();
        engine::AnimationCache::getInstance().removeAll();
        cache.removeAllTextures();
        engine::drainAutoreleasePool();
        auto start = Clock::now();
        cache.preload(names);
        SceneManager::show(scene.id);
        engine::SceneRunner::getInstance().step();
        preloaded = std::min(preloaded, msSince(start));
      }
    }
    // All the scene's pictures (its whole activity), decoded alone: what preloading
    // them all at the switch would cost.
    std::vector<std::string> all = scenePictures(scene.name);
    double allAlone = decodeAlone(all, 1), allParallel = std::min(decodeAlone(all, cores), decodeAlone(all, cores));
    bool hasPreload = preloaded < 1e29;
    std::printf("  %-12s %5zu %8.1f %6.2fms %7.1fms %7.1fms %7.1fms %7.1fms %7.2f", scene.name, names.size(),
                bytes / 1048576.0, warm, cold, alone, fresh, parallel, cold / fresh);
    if (hasPreload) std::printf(" %7.1fms %8.2f", preloaded, preloaded / fresh);
    std::printf(
        "  (warm <= 16.7: %s, cold <= 1.2 x decode: %s); all %zu pictures: %.0f / %.0f ms; page faults %ld / %ld\n",
        warm <= 16.7 ? "ok" : "OVER", (hasPreload ? preloaded : cold) / fresh <= 1.2 ? "ok" : "OVER", all.size(),
        allAlone, allParallel, coldFaults, freshFaults);
    json row = {{"scene", scene.name},
                {"pictures", names.size()},
                {"decoded_bytes", bytes},
                {"warm_ms", warm},
                {"cold_ms", cold},
                {"decode_alone_ms", alone},
                {"decode_parallel_ms", fresh},
                {"decode_parallel_reused_pages_ms", parallel},
                {"cores", cores},
                {"cold_over_decode", cold / fresh},
                {"cold_page_faults", coldFaults},
                {"decode_parallel_page_faults", freshFaults},
                {"cold_over_decode_reused_pages", cold / parallel},
                {"cold_over_decode_one_thread", cold / alone},
                {"all_pictures", all.size()},
                {"all_decode_alone_ms", allAlone},
                {"all_decode_parallel_ms", allParallel}};
    if (hasPreload) {
      row["cold_with_preload_ms"] = preloaded;
      row["preload_over_decode"] = preloaded / fresh;
    }
    out.push_back(row);
  }
  return out;
}

// ── capture ───────────────────────────────────────────────────────────────────

json benchCapture(int width, int height) {
  Game game(width, height);
  auto& runner = engine::SceneRunner::getInstance();
  std::vector<double> frameMs;
  std::vector<Clock::time_point> frameStarts;
  // When the photo's `capture` line is traced: the file is complete then.
  static Clock::time_point capturedAt;
  engine::trace::setSink(
      [](const json& line, void*) {
        if (line.value("kind", "") == "capture") capturedAt = Clock::now();
      },
      nullptr);
  // Paced like the launcher's frame loop: a frame that ends early waits for the next
  // tick, and work left to a worker (the photo's encoding) runs in that wait.
  const auto tick = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
  Clock::time_point next{};
  auto frame = [&]() {
    runner.requestDraw();  // a window draws every frame
    auto start = Clock::now();
    frameStarts.push_back(start);
    bool ok = runner.step();
    waitForDrawing(*game.view);
    frameMs.push_back(msSince(start));
    auto now = Clock::now();
    next = (next == Clock::time_point{} || now - next > 4 * tick) ? now + tick : next + tick;
    if (next > now) std::this_thread::sleep_until(next);
    return ok;
  };
  engine::Automation automation(frame);
  SceneManager::show(SceneId::Lose);
  automation.wait(1.0);
  frameMs.clear();
  automation.wait(0.5);
  double normal = median(frameMs);
  std::vector<uint8_t> straightPixels;
  // Where the time goes: the same steps as the camera, one at a time (best of 3).
  double renderMs = 1e30, readMs = 1e30, straightMs = 1e30, encodeMs = 1e30, writeMs = 1e30;
  {
    engine::Renderer& renderer = *game.view;
    engine::Scene* scene = runner.getRunningScene();
    for (int round = 0; round < 3 && scene; ++round) {
      auto t = Clock::now();
      engine::RenderTexture* rt = engine::RenderTexture::create(width, height);
      engine::RefPtr<engine::RenderTexture> keep(rt);
      rt->begin();
      scene->visit();
      rt->end();
      SDL_RenderFlush(renderer.getSDLRenderer());
      renderMs = std::min(renderMs, msSince(t));
      t = Clock::now();
      std::vector<uint8_t>& pixels = straightPixels;
      renderer.pushTarget(rt->getTexture()->getSDLTexture(), width, height);
      renderer.readPixels(width, height, pixels);
      renderer.popTarget();
      readMs = std::min(readMs, msSince(t));
      t = Clock::now();
      engine::straightenAlpha(pixels);
      straightMs = std::min(straightMs, msSince(t));
      t = Clock::now();
      std::vector<uint8_t> png;
      std::string error;
      engine::encodePNG(pixels.data(), width, height, png, error);
      encodeMs = std::min(encodeMs, msSince(t));
      t = Clock::now();
      engine::FileUtils::getInstance().writeFileAtomically(
          (game.writable / "breakdown.png").string(),
          std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
      writeMs = std::min(writeMs, msSince(t));
      engine::drainAutoreleasePool();
    }
  }
  // The photo taken three times, each from a fresh photo scene; the round least
  // disturbed by the rest of the machine counts. Press, release (the photo is taken
  // and saved), and the frame after; the one after that runs the 0.05 s timer and
  // builds the certificate (a scene switch, not counted).
  // "Spanned": the photo's cost summed over every frame from the press until its file is
  // complete — each whole frame's time over a normal one, and of the frame that finishes
  // it (where a timer waits for the file) the part up to the completion, not the scene
  // switch that follows.
  double worst = 0, missed = 1e30, chosenNormal = normal, spanned = 1e30;
  int spannedFrames = 0;
  std::vector<double> roundFrames;
  for (int round = 0; round < 3; ++round) {
    if (round > 0) {
      SceneManager::show(SceneId::Lose);
      automation.wait(1.0);
      frameMs.clear();
      automation.wait(0.5);
      normal = median(frameMs);
    }
    frameMs.clear();
    frameStarts.clear();
    capturedAt = {};
    engine::Vec2 camera;
    if (!engine::findPicture("L_BT_Camera-ipad.png", 1, camera)) {
      std::fprintf(stderr, "game_bench: no camera button on the photo scene\n");
      return {};
    }
    automation.tap(camera);
    automation.step(6);
    double sum = 0;
    int k = 0;
    for (; k < static_cast<int>(frameStarts.size()); ++k) {
      Clock::time_point end = frameStarts[k] + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double, std::milli>(frameMs[k]));
      if (capturedAt != Clock::time_point{} && capturedAt <= end) {
        sum += std::chrono::duration<double, std::milli>(capturedAt - frameStarts[k]).count();
        break;
      }
      sum += std::max(0.0, frameMs[k] - normal);
    }
    if (sum < spanned) {
      spanned = sum;
      spannedFrames = k + 1;
    }
    double w = *std::max_element(frameMs.begin(), frameMs.begin() + 3);
    if (w - normal < missed) {
      missed = w - normal;
      worst = w;
      chosenNormal = normal;
      roundFrames = frameMs;
    }
  }
  frameMs = roundFrames;
  normal = chosenNormal;
  // The baseline: the same pixels (the photo's, straight alpha), encoded by libspng
  // with the engine's settings, to memory.
  fs::path saved = game.writable / "screeshot.png";
  double spngMs = 0, spngDefaultMs = 0;
  size_t spngBytes = 0;
  {
    std::vector<uint8_t>& pixels = straightPixels;
    auto encode = [&](bool fast) {
      auto start = Clock::now();
      spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
      spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
      if (fast) {
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
        spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
      }
      spng_ihdr ihdr{};
      ihdr.width = width;
      ihdr.height = height;
      ihdr.bit_depth = 8;
      ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
      spng_set_ihdr(ctx, &ihdr);
      spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
      size_t length = 0;
      int rc = 0;
      void* buffer = spng_get_png_buffer(ctx, &length, &rc);
      std::free(buffer);
      spng_ctx_free(ctx);
      if (fast) spngBytes = length;
      return msSince(start);
    };
    spngMs = std::min({encode(true), encode(true), encode(true)});
    spngDefaultMs = encode(false);
  }
  double saveMs = readMs + straightMs + encodeMs + writeMs;
  double interval = 1000.0 / 60;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(game.view->getSDLRenderer(), &info);
  std::printf("\nCapture (the photo), %d x %d, renderer %s\n", width, height, info.name);
  std::printf("  steps (best of 3): draw into the render texture %.1f ms, read back %.1f ms, straight alpha %.1f ms,\n"
              "  encode %.1f ms, atomic write %.1f ms; the save (all but the draw) %.1f ms = %.2f x libspng\n",
              renderMs, readMs, straightMs, encodeMs, writeMs, saveMs, saveMs / std::max(spngMs, 1e-9));
  std::printf("  normal frame %.1f ms; press, release, ... (the 4th switches to the certificate):", normal);
  for (double ms : frameMs) std::printf(" %.1f", ms);
  std::printf(" ms\n  capture frame %.1f ms: %.1f ms over a normal frame (%.1f intervals)\n", worst, missed,
              missed / interval);
  std::printf(
      "  the photo over the %d frames from the press to its file complete: %.1f ms over normal frames "
      "(%.1f intervals; goal < 2)\n",
      spannedFrames, spanned, spanned / interval);
  std::printf("  libspng direct, same pixels, level 1, no filter: %.1f ms (%zu bytes); libspng defaults %.1f ms\n",
              spngMs, spngBytes, spngDefaultMs);
  std::printf("  ratio (capture extra / libspng) %.3f  (goal <= 1.2: %s; missed <= 1 interval: %s)\n",
              missed / spngMs, missed / spngMs <= 1.2 ? "ok" : "OVER", missed <= interval ? "ok" : "OVER");
  return {{"width", width},
          {"height", height},
          {"renderer", info.name},
          {"normal_frame_ms", normal},
          {"frames_after_press_ms", frameMs},
          {"capture_frame_ms", worst},
          {"spanned_ms", spanned},
          {"spanned_frames", spannedFrames},
          {"spanned_intervals", spanned / interval},
          {"extra_ms", missed},
          {"intervals_missed", missed / interval},
          {"spng_direct_ms", spngMs},
          {"spng_direct_bytes", spngBytes},
          {"spng_defaults_ms", spngDefaultMs},
          {"file_bytes", fs::exists(saved) ? fs::file_size(saved) : 0},
          {"ratio", missed / spngMs},
          {"steps_ms",
           {{"draw_into_render_texture", renderMs},
            {"read_back", readMs},
            {"straight_alpha", straightMs},
            {"encode", encodeMs},
            {"atomic_write", writeMs}}},
          {"save_ms", saveMs},
          {"save_over_spng", saveMs / spngMs}};
}

// ── memory ────────────────────────────────────────────────────────────────────

// Decoded bytes of each scene on its own: the cache emptied, the scene built and shown.
std::vector<std::pair<std::string, size_t>> sceneBytes() {
  std::vector<std::pair<std::string, size_t>> out;
  auto& cache = engine::TextureCache::getInstance();
  for (const SceneRow& scene : kDay) {
    engine::AnimationCache::getInstance().removeAll();
    cache.removeAllTextures();
    engine::drainAutoreleasePool();
    switchTo(scene);
    engine::SceneRunner::getInstance().requestDraw();
    engine::SceneRunner::getInstance().step();
    out.push_back({scene.name, cache.getTextureBytes()});
  }
  engine::AnimationCache::getInstance().removeAll();
  cache.removeAllTextures();
  SceneManager::show(SceneId::MainMenu);
  engine::SceneRunner::getInstance().step();
  return out;
}

// Decoded bytes of every picture a scene may show over its whole activity, from the
// asset manifest (width × height × 4 of each picture listed for the scene); the
// certificate also shows the photo, a window-sized picture. Pictures of the 2x set (a
// large view) have four times the pixels.
std::vector<std::pair<std::string, size_t>> manifestBytes(int width, int height) {
  const size_t perPoint = static_cast<size_t>(engine::TextureCache::getInstance().getPictureScale());
  std::map<std::string, size_t> perScene;
  std::ifstream in(std::string(TWINDAY_SOURCE_DIR) + "/assets/manifest.tsv");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    if (fields.size() < 5 || fields[1] != "picture") continue;
    size_t bytes = std::stoul(fields[2]) * std::stoul(fields[3]) * 4 * perPoint * perPoint;
    std::stringstream scenes(fields[4]);
    for (std::string scene; std::getline(scenes, scene, ',');) perScene[scene] += bytes;
  }
  perScene["Certificate"] += static_cast<size_t>(width) * height * 4;
  std::vector<std::pair<std::string, size_t>> out;
  for (const SceneRow& scene : kDay) out.push_back({scene.name, perScene[scene.name]});
  return out;
}

json benchMemory(int width, int height, int walks) {
  double before = residentMB();
  Game game(width, height);
  auto& runner = engine::SceneRunner::getInstance();
  auto atEntry = sceneBytes();
  auto bytes = manifestBytes(width, height);
  size_t twoLargest = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) twoLargest = std::max(twoLargest, bytes[i].second + bytes[i + 1].second);
  double cachePeakMB = 0;
  auto frame = [&]() {
    bool ok = runner.step();
    cachePeakMB = std::max(cachePeakMB, engine::TextureCache::getInstance().getTextureBytes() / 1048576.0);
    return ok;
  };
  engine::Automation automation(frame);
  auto day = wholeDay();
  std::vector<double> rss;
  std::vector<double> cacheMB;
  double startMB = residentMB();
  auto start = Clock::now();
  for (int i = 0; i < walks; ++i) {
    if (!walk(automation, day)) break;
    rss.push_back(residentMB());
    cacheMB.push_back(engine::TextureCache::getInstance().getTextureBytes() / 1048576.0);
  }
  double seconds = msSince(start) / 1000;
  double peak = peakResidentMB();
  double limit = twoLargest / 1048576.0 + 50;
  std::printf("\nMemory, %d x %d, %d walks of the day (%.1f s)\n", width, height, walks, seconds);
  std::printf("  decoded MB per scene, all its pictures (manifest):");
  for (auto& [name, b] : bytes) std::printf(" %s %.1f", name.c_str(), b / 1048576.0);
  std::printf("\n  decoded MB per scene on entry (measured):");
  for (auto& [name, b] : atEntry) std::printf(" %s %.1f", name.c_str(), b / 1048576.0);
  std::printf("\n  resident before the game %.1f MB, after launch %.1f MB\n", before, startMB);
  if (!rss.empty()) {
    std::printf("  resident after walk 1: %.1f MB, 10: %.1f MB, %d: %.1f MB; texture cache %.1f MB (peak %.1f MB)\n",
                rss[0], rss[std::min<size_t>(9, rss.size() - 1)], walks, rss.back(), cacheMB.back(), cachePeakMB);
    std::printf("  peak resident %.1f MB; limit (two largest consecutive scenes %.1f MB + 50 MB) %.1f MB: %s\n", peak,
                twoLargest / 1048576.0, limit, peak <= limit ? "ok" : "OVER");
    double growth = rss.back() - rss[std::min<size_t>(1, rss.size() - 1)];
    std::printf("  growth from walk 2 to walk %d: %.2f MB (%s)\n", walks, growth, std::abs(growth) < 2 ? "flat" : "GROWS");
  }
  json perScene = json::array();
  for (size_t i = 0; i < bytes.size(); ++i)
    perScene.push_back({{"scene", bytes[i].first}, {"decoded_bytes_all", bytes[i].second},
                        {"decoded_bytes_on_entry", atEntry[i].second}});
  return {{"width", width},         {"height", height},          {"walks", walks},
          {"seconds", seconds},     {"resident_before_mb", before},
          {"resident_after_launch_mb", startMB}, {"resident_after_walk_mb", rss}, {"texture_cache_mb", cacheMB}, {"texture_cache_peak_mb", cachePeakMB},
          {"peak_resident_mb", peak}, {"scene_decoded", perScene}, {"two_largest_consecutive_mb", twoLargest / 1048576.0},
          {"limit_mb", limit}};
}

// ── ten idle minutes in Play ────────────────────────────────────────────────────

json benchIdle(int width, int height) {
  Game game(width, height);
  auto& runner = engine::SceneRunner::getInstance();
  SceneManager::show(SceneId::Play);
  runner.step();
  std::vector<double> minuteMs[10];
  double rss[10] = {};
  size_t nodes[10] = {};
  std::function<size_t(engine::Node*)> count = [&](engine::Node* n) {
    size_t c = 1;
    for (engine::Node* child : n->getChildren()) c += count(child);
    return c;
  };
  auto start = Clock::now();
  for (int minute = 0; minute < 10; ++minute) {
    for (int f = 0; f < 3600; ++f) {
      // Every 10th frame drawn and timed (the step: timers, actions and the draw).
      bool draw = f % 10 == 0;
      if (draw) runner.requestDraw();
      auto t = Clock::now();
      runner.step();
      if (draw) minuteMs[minute].push_back(msSince(t));
    }
    rss[minute] = residentMB();
    nodes[minute] = count(runner.getRunningScene());
  }
  double first = median(minuteMs[0]), last = median(minuteMs[9]);
  std::printf("\nIdle in Play, %d x %d, ten virtual minutes (%.1f s): drawn frame (median of 360 per minute)\n",
              width, height, msSince(start) / 1000);
  std::printf("  minute 1: %.2f ms, %.1f MB resident, %zu nodes; minute 10: %.2f ms, %.1f MB, %zu nodes; ratio %.3f\n",
              first, rss[0], nodes[0], last, rss[9], nodes[9], last / first);
  json perMinute = json::array();
  for (int m = 0; m < 10; ++m)
    perMinute.push_back({{"minute", m + 1}, {"median_frame_ms", median(minuteMs[m])}, {"resident_mb", rss[m]},
                         {"nodes", nodes[m]}});
  return {{"width", width}, {"height", height}, {"minutes", perMinute}, {"ratio_10_to_1", last / first}};
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "all", jsonPath;
  int width = 1024, height = 768, walks = 100, every = 4;
  bool preload = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      std::sscanf(argv[++i], "%dx%d", &width, &height);
    } else if (a == "--walks" && i + 1 < argc) {
      walks = std::atoi(argv[++i]);
    } else if (a == "--every" && i + 1 < argc) {
      every = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--json" && i + 1 < argc) {
      jsonPath = argv[++i];
    } else if (a == "--window") {
      windowed = true;
    } else if (a == "--no-preload") {
      preload = false;
    } else if (a[0] != '-') {
      mode = a;
    } else {
      std::fprintf(stderr, "usage: game_bench [all|frames|switch|capture|memory|idle] [--size WxH] [--walks N]\n"
                           "                  [--every N] [--window] [--json FILE] [--no-preload]\n");
      return 2;
    }
  }
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
  json results;
  results["machine"] = benchMachine();
  results["size"] = std::to_string(width) + "x" + std::to_string(height);
  std::printf("game_bench: %s, %u cores (%s allowed), load %s\n", std::string(results["machine"]["cpu"]).c_str(),
              std::thread::hardware_concurrency(), results["machine"]["cpus_allowed"].dump().c_str(),
              std::string(results["machine"]["loadavg"]).c_str());
  bool all = mode == "all";
  if (all || mode == "frames") results["frames"] = benchFrames(width, height, every);
  if (all || mode == "switch") results["switch"] = benchSwitch(width, height, preload);
  if (all || mode == "capture") results["capture"] = benchCapture(width, height);
  if (all || mode == "idle") results["idle"] = benchIdle(width, height);
  if (all || mode == "memory") results["memory"] = benchMemory(width, height, walks);
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath);
    out << results.dump(2) << "\n";
    std::printf("\nresults: %s\n", jsonPath.c_str());
  }
  SDL_Quit();
  return 0;
}
