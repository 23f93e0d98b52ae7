#include "engine/RenderTexture.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/Renderer.h"
#include "engine/SceneRunner.h"
#include "engine/Trace.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
  Renderer* renderer = Renderer::current();
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    log("RenderTexture: cannot make a %d x %d picture", width, height);
    return nullptr;
  }
  if (!renderer) {
    log("RenderTexture: there is no renderer to draw with");
    return nullptr;
  }
  SDL_Texture* target = SDL_CreateTexture(renderer->getSDLRenderer(), SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
  if (!target) {
    log("RenderTexture: cannot make a %d x %d picture: %s", width, height, SDL_GetError());
    return nullptr;
  }
  auto* rt = new RenderTexture();
  rt->init();
  rt->width_ = width;
  rt->height_ = height;
  rt->texture_ = Texture::createWithSDLTexture(target, width, height, "RenderTexture");
  rt->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
  rt->autorelease();
  return rt;
}

RenderTexture::~RenderTexture() {
  if (drawing_ && Renderer::current()) Renderer::current()->popTarget();
}

void RenderTexture::begin() { beginWithClear(0, 0, 0, 0); }

void RenderTexture::beginWithClear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Renderer* renderer = Renderer::current();
  if (!renderer || drawing_) return;
  renderer->pushTarget(texture_->getSDLTexture(), width_, height_);
  // Replace, not blend, so the clear colour's alpha lands in the picture.
  SDL_SetRenderDrawBlendMode(renderer->getSDLRenderer(), SDL_BLENDMODE_NONE);
  renderer->clear(r, g, b, a);
  drawing_ = true;
}

void RenderTexture::end() {
  if (!drawing_) return;
  Renderer::current()->popTarget();
  drawing_ = false;
}

bool RenderTexture::readAndSave(const std::string& fullPath, bool withAlpha) {
  Renderer* renderer = Renderer::current();
  if (!renderer) return false;
  std::vector<uint8_t> pixels;
  renderer->pushTarget(texture_->getSDLTexture(), width_, height_);
  bool ok = renderer->readPixels(width_, height_, pixels);
  renderer->popTarget();
  if (!ok) return false;
  if (!withAlpha) {
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  } else {
    // Blending onto the transparent clear leaves colour multiplied by coverage; a PNG
    // keeps them apart, so divide it back out (else soft edges turn dark on paper).
    for (size_t i = 0; i < pixels.size(); i += 4) {
      unsigned a = pixels[i + 3];
      if (a == 0 || a == 255) continue;
      for (size_t c = i; c < i + 3; ++c) pixels[c] = static_cast<uint8_t>(std::min(255u, (pixels[c] * 255u + a / 2) / a));
    }
  }
  return savePNG(fullPath, pixels.data(), width_, height_);
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha, SaveCallback done) {
  FileUtils& files = FileUtils::getInstance();
  std::string fullPath = files.getWritablePath() + fileName;
  if (fileName.empty() || fileName.find('/') != std::string::npos) {
    log("RenderTexture: %s is not a plain file name; nothing saved", fileName.c_str());
    trace::event("capture", {{"path", fullPath}, {"width", width_}, {"height", height_}, {"ok", false}});
    if (done) done(false, fullPath);
    return false;
  }
  RefPtr<RenderTexture> self(this);
  SceneRunner::getInstance().addPostDrawTask([self, fullPath, withAlpha, done]() {
    bool ok = self->readAndSave(fullPath, withAlpha);
    if (!ok) log("RenderTexture: the picture %s was not saved", fullPath.c_str());
    trace::event("capture",
                 {{"path", fullPath}, {"width", self->width_}, {"height", self->height_}, {"ok", ok}});
    if (done) done(ok, fullPath);
  });
  return true;
}

}  // namespace engine
