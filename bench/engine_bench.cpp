// Engine benchmark: one frame of a busy scene through the engine next to a raw SDL
// program drawing the same quads, and the save of a capture-sized render texture.
//
// Busy scene: 300 sprites of a 256 × 256 picture with soft alpha edges, each rotated
// and scaled per axis, on 1024 × 768 and 2048 × 1536 targets. Both sides draw on SDL's
// software renderer (what headless runs use), the engine through SceneRunner::step()
// with a headless Renderer, the raw side with one SDL_RenderGeometry call per frame on
// its own software renderer of the same size, frames of the two alternating in one
// loop. The goal is engine ≤ 1.3 × raw SDL. A summary prints both and the ratio.
//
// Run: SDL_VIDEODRIVER=dummy build/bench/engine_bench   (about 7 s; see README.md)
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <spng.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace {

constexpr int kSprites = 300;
constexpr int kPicture = 256;
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// Where the benchmark's picture and captures go; removed at exit.
const std::string& workDir() {
  static std::string dir = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/twinday-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::perror("mkdtemp");
    return pattern;
  }();
  return dir;
}

// A soft disc: opaque centre, alpha falling off towards the edge, colour varying so
// the PNG encoder has real work.
SDL_Surface* makePictureSurface() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPicture, kPicture, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < kPicture; ++y)
    for (int x = 0; x < kPicture; ++x) {
      float dx = (x - 127.5f) / 128, dy = (y - 127.5f) / 128;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp((1.0f - r) * 4.0f, 0.0f, 1.0f);
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = static_cast<uint8_t>(255 - x / 2);
      p[1] = static_cast<uint8_t>(120 + y / 3);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
      p[3] = static_cast<uint8_t>(a * 255);
    }
  return s;
}

struct SpriteSpec {
  float x, y, rotation, scaleX, scaleY;
};

// The same 300 placements for both sides; a fixed formula, not a random generator.
std::vector<SpriteSpec> layout(int width, int height) {
  std::vector<SpriteSpec> specs;
  for (int i = 0; i < kSprites; ++i) {
    float fx = std::fmod(i * 0.6180339f, 1.0f), fy = std::fmod(i * 0.7548776f, 1.0f);
    specs.push_back({fx * width, fy * height, 7.0f + (i * 37) % 340, 0.6f + (i % 7) * 0.1f,
                     0.5f + (i % 5) * 0.15f});
  }
  return specs;
}

// ── engine side ──────────────────────────────────────────────────────────────

struct EngineScene {
  engine::Renderer renderer;
  bool ok = false;

  EngineScene(int width, int height) {
    ok = renderer.init(engine::RendererDef{.width = width, .height = height, .headless = true});
    if (!ok) return;
    auto& runner = engine::SceneRunner::getInstance();
    runner.reset();
    runner.setRenderer(&renderer);
    runner.setDrawEveryFrame(false);
    engine::FileUtils::getInstance().setSearchPaths({workDir()});
    engine::FileUtils::getInstance().setWritablePath(workDir());
    engine::Scene* scene = engine::Scene::create();
    for (const SpriteSpec& s : layout(width, height)) {
      engine::Sprite* sprite = engine::Sprite::create("bench_disc.png");
      sprite->setPosition(s.x, s.y);
      sprite->setRotation(s.rotation);
      sprite->setScale(s.scaleX, s.scaleY);
      scene->addChild(sprite);
    }
    runner.runWithScene(scene);
    runner.step();
  }
  ~EngineScene() {
    auto& runner = engine::SceneRunner::getInstance();
    runner.reset();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::drainAutoreleasePool();
    runner.setRenderer(nullptr);
  }
  void frame() {
    auto& runner = engine::SceneRunner::getInstance();
    runner.requestDraw();
    runner.step();
  }
};

// ── raw SDL side ─────────────────────────────────────────────────────────────

// What a hand-written SDL program would do: the same quads, computed each frame from
// the same placements, sent with one SDL_RenderGeometry call.
struct RawScene {
  int width, height;
  SDL_Surface* frameSurface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<SpriteSpec> specs;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  RawScene(int w, int h) : width(w), height(h), specs(layout(w, h)) {
    frameSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(frameSurface);
    SDL_Surface* picture = makePictureSurface();
    texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    vertices.resize(specs.size() * 4);
    for (size_t i = 0; i < specs.size(); ++i)
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<int>(i * 4) + k);
  }
  ~RawScene() {
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frameSurface);
  }
  void frame() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Corners of each sprite: scaled per axis, turned clockwise on screen, placed.
    for (size_t i = 0; i < specs.size(); ++i) {
      const SpriteSpec& s = specs[i];
      float cs = std::cos(-s.rotation * kDegreesToRadians), sn = std::sin(-s.rotation * kDegreesToRadians);
      const float lx[4] = {-128, 128, 128, -128}, ly[4] = {-128, -128, 128, 128};
      const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
      for (int k = 0; k < 4; ++k) {
        float x = lx[k] * s.scaleX, y = ly[k] * s.scaleY;
        vertices[i * 4 + k] = SDL_Vertex{{s.x + cs * x - sn * y, height - (s.y + sn * x + cs * y)},
                                         {255, 255, 255, 255}, {u[k], v[k]}};
      }
    }
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    SDL_RenderFlush(renderer);
  }
};

double millisecondsOf(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Engine and raw SDL frames alternate inside one loop, so a busy machine slows both
// alike; the ratio uses the best frame of each (the least disturbed one).
void BM_EngineVsRawSDL(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
  EngineScene engineScene(width, height);
  if (!engineScene.ok) {
    state.SkipWithError("no headless renderer");
    return;
  }
  RawScene raw(width, height);
  engineScene.frame();  // first use of the textures is not a steady frame
  raw.frame();
  double engineBest = 1e30, rawBest = 1e30, engineSum = 0, rawSum = 0;
  for (auto _ : state) {
    double e = millisecondsOf([&] { engineScene.frame(); });
    double r = millisecondsOf([&] { raw.frame(); });
    engineBest = std::min(engineBest, e);
    rawBest = std::min(rawBest, r);
    engineSum += e;
    rawSum += r;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engineBest;
  state.counters["raw_sdl_ms"] = rawBest;
  state.counters["ratio"] = engineBest / rawBest;
  state.counters["engine_mean_ms"] = engineSum / n;
  state.counters["raw_mean_ms"] = rawSum / n;
  state.counters["draw_calls"] = engineScene.renderer.getDrawCalls();
}

// ── PNG save of a 2048 × 1536 capture ────────────────────────────────────────

// The busy scene drawn into a render texture, read back once.
std::vector<uint8_t>& capturePixels() {
  static std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> out;
    EngineScene scene(2048, 1536);
    engine::RenderTexture* rt = engine::RenderTexture::create(2048, 1536);
    if (!rt) return out;
    rt->begin();
    engine::SceneRunner::getInstance().getRunningScene()->visit();
    rt->end();
    scene.renderer.pushTarget(rt->getTexture()->getSDLTexture(), 2048, 1536);
    scene.renderer.readPixels(2048, 1536, out);
    scene.renderer.popTarget();
    return out;
  }();
  return pixels;
}

void BM_SavePNG_Engine(benchmark::State& state) {
  std::vector<uint8_t>& pixels = capturePixels();
  const std::string path = workDir() + "/engine_capture.png";
  for (auto _ : state)
    if (!engine::savePNG(path, pixels.data(), 2048, 1536)) state.SkipWithError("savePNG failed");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

// libspng directly with the engine's settings (level 1, no row filter), straight to a
// file: no temp file, no fsync, no copy. What the engine adds is the difference.
// (libspng's defaults — adaptive filters, zlib level 6 — take about five times as long
// here for a file half the size; see README.md.)
void BM_SavePNG_RawSpng(benchmark::State& state) {
  std::vector<uint8_t>& pixels = capturePixels();
  const std::string path = workDir() + "/raw_capture.png";
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_file(ctx, file);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    spng_ihdr ihdr{};
    ihdr.width = 2048;
    ihdr.height = 1536;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    if (spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0)
      state.SkipWithError("spng_encode_image failed");
    spng_ctx_free(ctx);
    std::fclose(file);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

// The capture path a scene uses, after the drawing: queue the save, step the frame
// that reads the render texture back, un-premultiplies it and writes the file.
void BM_RenderTextureSave(benchmark::State& state) {
  EngineScene scene(2048, 1536);
  engine::RenderTexture* rt = engine::RenderTexture::create(2048, 1536);
  if (!rt) {
    state.SkipWithError("no render texture");
    return;
  }
  engine::RefPtr<engine::RenderTexture> keep(rt);
  auto& runner = engine::SceneRunner::getInstance();
  rt->begin();
  runner.getRunningScene()->visit();
  rt->end();
  for (auto _ : state) {
    bool ok = false;
    rt->saveToFile("rt_capture.png", true, [&](bool success, const std::string&) { ok = success; });
    runner.step();  // headless and nothing requested: no screen drawing in this frame
    runner.step();  // the file is written between the two; its callback comes now
    if (!ok) state.SkipWithError("save failed");
  }
}

BENCHMARK(BM_EngineVsRawSDL)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SavePNG_Engine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SavePNG_RawSpng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RenderTextureSave)->Unit(benchmark::kMillisecond)->Iterations(2);

// Console output as usual, then one line per target size with both times and the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.counters.count("ratio")) pairs_.push_back(run);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOne busy frame (300 rotated, per-axis scaled 256 px sprites with alpha), software renderer,\n"
                "best of %s frames:\n", pairs_.empty() ? "0" : std::to_string(pairs_[0].iterations).c_str());
    for (const Run& run : pairs_) {
      double ratio = run.counters.at("ratio");
      std::printf("  %-28s engine %6.1f ms   raw SDL %6.1f ms   ratio %.3f  (goal <= 1.3: %s)\n",
                  run.benchmark_name().c_str(), double(run.counters.at("engine_ms")),
                  double(run.counters.at("raw_sdl_ms")), ratio, ratio <= 1.3 ? "ok" : "OVER");
    }
  }

 private:
  std::vector<Run> pairs_;
};

}  // namespace

int main(int argc, char** argv) {
  engine::setLogToStderr(true);
  {
    SDL_Surface* picture = makePictureSurface();
    if (IMG_SavePNG(picture, (workDir() + "/bench_disc.png").c_str()) != 0) {
      std::fprintf(stderr, "engine_bench: cannot write the test picture: %s\n", IMG_GetError());
      return 1;
    }
    SDL_FreeSurface(picture);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(workDir(), ec);
  return 0;
}
