// Shared set-up for the engine core tests: a headless renderer (SDL's software
// renderer on a surface), clean singletons before and after each test, small test
// pictures written on the fly, frame stepping and pixel read-back.
//
// Every test starts from an empty runner, texture cache, animation cache, scheduler,
// action manager and dispatcher, and TearDown checks that releasing everything really
// left nothing behind (a scene that leaks its timers or listeners fails there).
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "service_test_support.h"

namespace engine_test {

using twinday_test::TempDir;
using twinday_test::TraceRecorder;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// Channel-wise distance, for comparisons that allow for the software renderer's
// rounding at half-transparent pixels.
inline int colourDistance(Rgba a, Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// RGBA32 pixels, rows top first (as the renderer reads them back and PNG stores them).
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Rgba at(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // In GL coordinates of the view (origin bottom-left), like node positions.
  Rgba atGL(float x, float y) const { return at(static_cast<int>(x), height - 1 - static_cast<int>(y)); }
};

// Writes an RGBA PNG with SDL_image (independent of the engine's own encoder).
inline void writePicture(const std::string& path, int w, int h, const std::function<Rgba(int x, int y)>& colour) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr) << SDL_GetError();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = colour(x, y);
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  ASSERT_EQ(rc, 0) << "cannot write test picture " << path << ": " << IMG_GetError();
}

// Decodes a PNG file to RGBA32; width 0 when it cannot be read.
inline Picture readPicture(const std::string& path) {
  Picture out;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return out;
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  return out;
}

// Saves `actual` and `expected` next to each other in one PNG, for failed comparisons.
inline std::string saveSideBySide(const Picture& actual, const Picture& expected, const std::string& path) {
  int w = actual.width + expected.width, h = std::max(actual.height, expected.height);
  writePicture(path, w, h, [&](int x, int y) {
    if (x < actual.width) return y < actual.height ? actual.at(x, y) : kClear;
    x -= actual.width;
    return y < expected.height ? expected.at(x, y) : kClear;
  });
  return path;
}

class EngineTest : public ::testing::Test {
 public:
  static constexpr int kViewWidth = 256;
  static constexpr int kViewHeight = 192;

 protected:

  void SetUp() override {
    engine::SceneRunner::getInstance().reset();
    ASSERT_TRUE(renderer.init(engine::RendererDef{.width = kViewWidth, .height = kViewHeight, .headless = true}));
    runner().setRenderer(&renderer);
    runner().setAnimationInterval(1.0 / 60.0);
    // Headless runs draw only on request; tests that read pixels ask for a frame.
    runner().setDrawEveryFrame(false);
    engine::FileUtils::getInstance().setSearchPaths({pictures.path()});
  }

  void TearDown() override {
    runner().reset();
    engine::drainAutoreleasePool();
    // Whatever the test built is gone now: nothing of it may still be counted.
    EXPECT_EQ(engine::Scheduler::getInstance().getTimerCount(), 0u) << "timers outlived their scene";
    EXPECT_EQ(engine::ActionManager::getInstance().getActionCount(), 0u) << "actions outlived their scene";
    EXPECT_EQ(engine::EventDispatcher::getInstance().getListenerCount(), 0u) << "listeners outlived their scene";
    // Textures belong to this renderer: let them go before it does.
    engine::AnimationCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::TextureCache::getInstance().setPictureScale(1);
    engine::drainAutoreleasePool();
    runner().setRenderer(nullptr);
    runner().setDrawEveryFrame(true);
    engine::FileUtils::getInstance().setSearchPaths({});
    engine::FileUtils::getInstance().setWritablePath("");
  }

  static engine::SceneRunner& runner() { return engine::SceneRunner::getInstance(); }

  // A running scene (one frame stepped so it has entered).
  engine::Scene* startScene() {
    engine::Scene* scene = engine::Scene::create();
    runner().runWithScene(scene);
    runner().step();
    return scene;
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) runner().step();
  }

  // A picture file in the search path; returns its asset name.
  std::string picture(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& colour) {
    writePicture(pictures / name, w, h, colour);
    return name;
  }
  std::string solidPicture(const std::string& name, int w, int h, Rgba c) {
    return picture(name, w, h, [c](int, int) { return c; });
  }

  // Draws the next frame and reads the view back.
  Picture drawFrame() {
    runner().requestDraw();
    runner().step();
    return readScreen();
  }
  Picture readScreen() {
    Picture out;
    out.width = kViewWidth;
    out.height = kViewHeight;
    EXPECT_TRUE(renderer.readPixels(kViewWidth, kViewHeight, out.rgba));
    return out;
  }

  engine::Renderer renderer;
  TempDir pictures;
};

// Frame numbers at which `record` was called; handy for timing tables.
struct FrameLog {
  std::vector<long> frames;
  void mark() { frames.push_back(engine::SceneRunner::getInstance().getFrameCount()); }
};

}  // namespace engine_test
