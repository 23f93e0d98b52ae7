// Renderer — draws textured triangles on an SDL renderer, in points with y upwards.
//
// One Renderer exists at a time (Renderer::current()); it owns the SDL window (when
// windowed) and the SDL renderer. Headless, it draws with SDL's software renderer into
// a surface. Drawing is batched: consecutive quads with the same texture and blend
// mode go to SDL_RenderGeometry in one call. Coordinates handed to draw calls are
// points of the current target with the origin at its bottom-left corner; the
// renderer flips them for SDL. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Geometry.h"

// SDL's types are only named here, so what includes this header (the scenes, through
// the nodes) does not depend on SDL's headers; Renderer.cpp has the definitions.
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

class Texture;

enum class BlendMode { Alpha, Additive };

struct RendererDef {
  std::string title = "Twin Day";
  // Window size in points. The view (what the game lays out on) is the same size, except
  // that a portrait window gets the landscape view of its size turned (height x width),
  // letterboxed into it: the game is drawn for landscape only. Fixed once it opens.
  int width = 1024;
  int height = 768;
  bool headless = false;     // software renderer on a surface, no window
  bool fullscreen = false;
  bool resizable = true;
  // Draw in the screen's own pixels where they are finer than points (a browser's
  // devicePixelRatio): the backing store is points × that ratio, the view stays in points.
  bool devicePixels = false;
  // Ask for an OpenGL ES 3 context (WebGL 2 in a browser), whose pixels can be read
  // back without waiting for the GPU; where it is refused, the renderer's own (ES 2,
  // WebGL 1). Off: SDL chooses as it does by default.
  bool preferGLES3 = false;
};

class Renderer {
 public:
  Renderer();  // out of line, as is the destructor: SDL_Vertex is complete only there
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer* current();
  // Changes with every renderer opened: textures remember the renderer they belong to.
  unsigned getGeneration() const { return generation_; }

  // Opens the window (or the headless surface). Returns false and logs on failure.
  bool init(const RendererDef& def);
  bool isHeadless() const { return headless_; }
  Size getViewSize() const { return viewSize_; }
  // Screen pixels per window point (1 headless and on a window without devicePixels;
  // a browser's ratio, as capped by the page, with them).
  float getPixelsPerPoint() const;
  // The view a window of this size shows (see RendererDef).
  static Size viewSizeFor(int windowWidth, int windowHeight);
  SDL_Renderer* getSDLRenderer() const { return renderer_; }
  SDL_Window* getWindow() const { return window_; }

  void setTitle(const std::string& title);
  void toggleFullscreen();

  // Frame: clear the current target, then draw, then present (windowed).
  void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void present();

  // A quad: `rect` (points, in node space) mapped through `transform` onto the
  // target, showing `texRect` (pixels) of the texture, with `opacity` 0–255.
  void drawQuad(Texture* texture, const AffineTransform& transform, const Rect& rect,
                const Rect& texRect, uint8_t opacity, BlendMode blend = BlendMode::Alpha);
  // Raw triangles (particles): positions in target points (y up), colours premultiplied
  // by nothing, texture coordinates 0–1.
  void drawTriangles(Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount, BlendMode blend);
  // A picture of the current target's size over the whole target, pixel for pixel
  // (alpha-blended: exact where it is opaque or clear).
  void drawPicture(Texture* picture);
  // Sends the pending batch to SDL. Called before anything that changes SDL state.
  void flush();

  // Render targets: draws go into `target` (a TARGET texture of width × height points)
  // until popTarget().
  void pushTarget(SDL_Texture* target, int width, int height);
  void popTarget();

  // Reads the current target's pixels as RGBA32, top row first. Returns false on failure.
  bool readPixels(int width, int height, std::vector<uint8_t>& rgba);

  // Statistics of the last frame (draw calls and quads), for benchmarks and tests.
  int getDrawCalls() const { return drawCalls_; }
  void resetStatistics() { drawCalls_ = 0; }

 private:
  struct TargetState {
    SDL_Texture* texture;
    float height;
  };
  void addQuadVertices(const SDL_Vertex v[4]);
  bool batchMatches(Texture* texture, BlendMode blend) const;
  float currentTargetHeight() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // headless frame
  bool headless_ = false;
  unsigned generation_ = 0;
  bool software_ = false;  // SDL's software renderer (headless, or no GPU)
  Size viewSize_;
  std::vector<TargetState> targets_;

  SDL_Texture* batchTexture_ = nullptr;
  BlendMode batchBlend_ = BlendMode::Alpha;
  std::vector<SDL_Vertex> batchVertices_;
  std::vector<int> batchIndices_;
  int drawCalls_ = 0;
};

}  // namespace engine
