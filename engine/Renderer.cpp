#include "engine/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Log.h"
#include "engine/Animation.h"
#include "engine/Texture.h"

namespace engine {
namespace {
Renderer* currentRenderer = nullptr;
unsigned lastGeneration = 0;

SDL_BlendMode sdlBlend(BlendMode blend) {
  return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}
}  // namespace

Renderer* Renderer::current() { return currentRenderer; }

Renderer::Renderer() = default;

Renderer::~Renderer() {
  // Cached pictures belong to this renderer's SDL textures, which go with it.
  if (currentRenderer == this) {
    AnimationCache::getInstance().removeAll();
    TextureCache::getInstance().removeAllTextures();
    drainAutoreleasePool();
  }
  if (currentRenderer == this) currentRenderer = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
}

Size Renderer::viewSizeFor(int windowWidth, int windowHeight) {
  // The scenes stretch their layout per axis to the view; a portrait view would pull the
  // clothes off the twins and put buttons into the menu's empty bands.
  if (windowHeight > windowWidth) std::swap(windowWidth, windowHeight);
  return Size(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
}

bool Renderer::init(const RendererDef& def) {
  if (def.width <= 0 || def.height <= 0 || def.width > 16384 || def.height > 16384) {
    log("Renderer: a view of %d x %d points cannot be opened", def.width, def.height);
    return false;
  }
  headless_ = def.headless;
  viewSize_ = viewSizeFor(def.width, def.height);
  const int viewW = static_cast<int>(viewSize_.width), viewH = static_cast<int>(viewSize_.height);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (headless_) {
    // headless frames are the view itself, without the bars a portrait window adds
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, viewW, viewH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
      log("Renderer: cannot create the headless frame: %s", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      log("Renderer: cannot start the video system: %s", SDL_GetError());
      return false;
    }
    Uint32 flags = SDL_WINDOW_SHOWN | (def.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (def.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                   (def.devicePixels ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
    // SDL's OpenGL ES renderer keeps a window's own ES context only when the window was
    // opened for OpenGL with it asked for.
    if (def.preferGLES3) {
      flags |= SDL_WINDOW_OPENGL;
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               def.width, def.height, flags);
    if (!window_) {
      log("Renderer: cannot open a window: %s", SDL_GetError());
      return false;
    }
    const Uint32 accelerated = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
    renderer_ = SDL_CreateRenderer(window_, -1, accelerated);
    if (!renderer_ && def.preferGLES3) {
      log("Renderer: no OpenGL ES 3 (%s); drawing with OpenGL ES 2", SDL_GetError());
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
      renderer_ = SDL_CreateRenderer(window_, -1, accelerated);
    }
    if (!renderer_) {
      log("Renderer: no accelerated renderer (%s); drawing in software", SDL_GetError());
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    // The view keeps its size and aspect; the window scales it (F11, resizing) with bars
    // where the shapes differ, as in a portrait window.
    if (renderer_) SDL_RenderSetLogicalSize(renderer_, viewW, viewH);
  }
  if (!renderer_) {
    log("Renderer: cannot create a renderer: %s", SDL_GetError());
    return false;
  }
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  generation_ = ++lastGeneration;
  currentRenderer = this;
  return true;
}

float Renderer::getPixelsPerPoint() const {
  if (!window_ || !renderer_) return 1.0f;
  int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  if (SDL_GetRendererOutputSize(renderer_, &pixelsW, &pixelsH) != 0 || pointsW <= 0) return 1.0f;
  return static_cast<float>(pixelsW) / pointsW;
}

void Renderer::setTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Renderer::toggleFullscreen() {
  if (!window_) return;
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    log("Renderer: cannot switch fullscreen: %s", SDL_GetError());
}

void Renderer::clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  flush();
  SDL_SetRenderDrawColor(renderer_, r, g, b, a);
  SDL_RenderClear(renderer_);
}

void Renderer::present() {
  flush();
  SDL_RenderPresent(renderer_);
}

float Renderer::currentTargetHeight() const {
  return targets_.empty() ? viewSize_.height : targets_.back().height;
}

bool Renderer::batchMatches(Texture* texture, BlendMode blend) const {
  return !batchVertices_.empty() && batchTexture_ == texture->getSDLTexture() && batchBlend_ == blend;
}

void Renderer::drawQuad(Texture* texture, const AffineTransform& transform, const Rect& rect,
                        const Rect& texRect, uint8_t opacity, BlendMode blend) {
  if (!texture || !texture->getSDLTexture() || !renderer_) return;
  if (!batchMatches(texture, blend)) {
    flush();
    batchTexture_ = texture->getSDLTexture();
    batchBlend_ = blend;
  }
  float height = currentTargetHeight();
  float tw = static_cast<float>(texture->getPointsWide());
  float th = static_cast<float>(texture->getPointsHigh());
  // A rectangle past the picture's edge stretches the picture instead of smearing it.
  auto u = [&](float x) { return std::clamp(x / tw, 0.0f, 1.0f); };
  auto v = [&](float y) { return std::clamp(y / th, 0.0f, 1.0f); };
  SDL_Color colour{255, 255, 255, opacity};
  // SDL 2.26's software rasteriser crashes on triangles much larger than ~800 px on
  // screen, so big quads go out as tiles of at most kMaxTile px. Every tile corner comes
  // from the same transform, so neighbours share their edges exactly (no seams).
  constexpr float kMaxTile = 512.0f;
  float screenW = std::hypot(transform.a, transform.b) * rect.size.width;
  float screenH = std::hypot(transform.c, transform.d) * rect.size.height;
  int columns = std::clamp(static_cast<int>(std::ceil(screenW / kMaxTile)), 1, 64);
  int rows = std::clamp(static_cast<int>(std::ceil(screenH / kMaxTile)), 1, 64);
  const float uLeft = u(texRect.getMinX()), uRight = u(texRect.getMaxX());
  const float vLow = v(texRect.getMaxY()), vHigh = v(texRect.getMinY());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      float fx0 = static_cast<float>(column) / columns, fx1 = static_cast<float>(column + 1) / columns;
      float fy0 = static_cast<float>(row) / rows, fy1 = static_cast<float>(row + 1) / rows;
      float x0 = rect.getMinX() + rect.size.width * fx0, x1 = rect.getMinX() + rect.size.width * fx1;
      float y0 = rect.getMinY() + rect.size.height * fy0, y1 = rect.getMinY() + rect.size.height * fy1;
      // Tiles share the whole quad's (clamped) texture range, so a rectangle past the
      // picture stretches it across every tile. Node y grows upwards, picture rows
      // downwards: the bottom edge shows the last row.
      float u0 = uLeft + (uRight - uLeft) * fx0, u1 = uLeft + (uRight - uLeft) * fx1;
      float vBottom = vLow + (vHigh - vLow) * fy0, vTop = vLow + (vHigh - vLow) * fy1;
      Vec2 corners[4] = {transform.apply({x0, y0}), transform.apply({x1, y0}), transform.apply({x1, y1}),
                         transform.apply({x0, y1})};
      float uvs[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
      SDL_Vertex quad[4];
      for (int i = 0; i < 4; ++i)
        quad[i] = SDL_Vertex{{corners[i].x, height - corners[i].y}, colour, {uvs[i][0], uvs[i][1]}};
      // SDL's software renderer turns an axis-aligned quad into a plain rectangle copy,
      // which cannot express a quarter turn: a sprite at ±90° came out as one smeared
      // colour. Such a quad has its first edge exactly vertical; moving one corner by
      // 1/256 px sends it down the triangle path, which maps the texture correctly.
      if (software_ && quad[0].position.x == quad[1].position.x) quad[1].position.x += 1.0f / 256;
      addQuadVertices(quad);
    }
  }
}

void Renderer::drawPicture(Texture* picture) {
  SDL_Texture* texture = picture ? picture->getSDLTexture() : nullptr;
  if (!texture || !renderer_) return;
  flush();
  // One texel to one pixel needs no filtering, and nearest costs a software rasteriser
  // (llvmpipe's OpenGL) a third less; a view scaled to its window keeps the filter.
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  SDL_SetTextureScaleMode(texture, scaleX == 1 && scaleY == 1 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // A plain copy, not triangles: the software renderer copies it pixel for pixel.
  if (SDL_RenderCopy(renderer_, texture, nullptr, nullptr) != 0) log("Renderer: drawing failed: %s", SDL_GetError());
  ++drawCalls_;
}

void Renderer::addQuadVertices(const SDL_Vertex v[4]) {
  int base = static_cast<int>(batchVertices_.size());
  batchVertices_.insert(batchVertices_.end(), v, v + 4);
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) batchIndices_.push_back(base + i);
}

void Renderer::drawTriangles(Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount, BlendMode blend) {
  if (!texture || !texture->getSDLTexture() || !renderer_ || vertexCount <= 0) return;
  flush();
  float height = currentTargetHeight();
  batchTexture_ = texture->getSDLTexture();
  batchBlend_ = blend;
  batchVertices_.assign(vertices, vertices + vertexCount);
  for (SDL_Vertex& vertex : batchVertices_) vertex.position.y = height - vertex.position.y;
  batchIndices_.assign(indices, indices + indexCount);
  flush();
}

void Renderer::flush() {
  if (batchVertices_.empty()) return;
  SDL_SetTextureBlendMode(batchTexture_, sdlBlend(batchBlend_));
  if (SDL_RenderGeometry(renderer_, batchTexture_, batchVertices_.data(),
                         static_cast<int>(batchVertices_.size()), batchIndices_.data(),
                         static_cast<int>(batchIndices_.size())) != 0)
    log("Renderer: drawing failed: %s", SDL_GetError());
  ++drawCalls_;
  batchVertices_.clear();
  batchIndices_.clear();
}

void Renderer::pushTarget(SDL_Texture* target, int width, int height) {
  flush();
  if (SDL_SetRenderTarget(renderer_, target) != 0) log("Renderer: cannot draw off screen: %s", SDL_GetError());
  targets_.push_back({target, static_cast<float>(height)});
}

void Renderer::popTarget() {
  flush();
  if (!targets_.empty()) targets_.pop_back();
  SDL_SetRenderTarget(renderer_, targets_.empty() ? nullptr : targets_.back().texture);
}

bool Renderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) {
  flush();
  rgba.resize(static_cast<size_t>(width) * height * 4);
  SDL_Rect area{0, 0, width, height};
  if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
    log("Renderer: cannot read the pixels back: %s", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
