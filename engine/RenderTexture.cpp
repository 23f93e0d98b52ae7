/*
 * Gives a node its own SDL target texture, lets callers redirect drawing into it, and turns its
 * pixels into a saved picture. begin() and end() work through the renderer's stack of targets,
 * with drawing_ recording whether this object has an entry there. Saving is split in two:
 * saveToFile() checks the name and queues a task, and the task reads the pixels once the frame is
 * drawn, then hands them on for writing.
 */
#include "engine/RenderTexture.h"

#include <SDL.h>

#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PictureSaver.h"
#include "engine/Renderer.h"
#include "engine/SceneRunner.h"
#include "engine/Scheduler.h"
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
  // A new object holds one reference, which autorelease() gives to the pool: a caller that keeps
  // the result past the frame must retain it.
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
  // Destroyed between begin() and end(), it still has a target pushed, and later draws would keep
  // going there.
  if (drawing_ && Renderer::current()) Renderer::current()->popTarget();
}

void RenderTexture::begin() { beginWithClear(0, 0, 0, 0); }

void RenderTexture::beginWithClear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Renderer* renderer = Renderer::current();
  // A second begin() is ignored, so a single end() always balances the stack.
  if (!renderer || drawing_) return;
  renderer->pushTarget(texture_->getSDLTexture(), width_, height_);
  // Replace, not blend, so the clear colour's alpha lands in the picture.
  SDL_SetRenderDrawBlendMode(renderer->getSDLRenderer(), SDL_BLENDMODE_NONE);
  renderer->clear(r, g, b, a);
  drawing_ = true;
}

void RenderTexture::end() {
  if (!drawing_) return;
  // popTarget() flushes the batch before it switches back, so the last quads still land in this
  // texture.
  Renderer::current()->popTarget();
  drawing_ = false;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha, const SaveCallback& done) {
  FileUtils& files = FileUtils::getInstance();
  std::string fullPath = files.getWritablePath() + fileName;
  if (fileName.empty() || fileName.find('/') != std::string::npos) {
    log("RenderTexture: %s is not a plain file name; nothing saved", fileName.c_str());
    trace::event("capture", {{"path", fullPath}, {"width", width_}, {"height", height_}, {"ok", false}});
    if (done) done(false, fullPath);
    return false;
  }
  // The task holds a reference, so the texture outlives the pool's drain until its pixels are
  // read.
  RefPtr<RenderTexture> self(this);
  // Taken now rather than inside the task, so timers scheduled between this call and the drawing
  // count as later ones.
  const uint64_t firstTimerAfter = Scheduler::getInstance().nextTimerSerial();
  SceneRunner::getInstance().addPostDrawTask([self, fullPath, withAlpha, done, firstTimerAfter]() {
    auto report = [self, fullPath, done](bool ok) {
      if (!ok) log("RenderTexture: the picture %s was not saved", fullPath.c_str());
      trace::event("capture",
                   {{"path", fullPath}, {"width", self->width_}, {"height", self->height_}, {"ok", ok}});
      if (done) done(ok, fullPath);
    };
    // Reading back needs the renderer, so it happens here (or starts here, where the
    // platform reads it without waiting); the rest on a worker.
    PictureSave save;
    save.width = self->width_;
    save.height = self->height_;
    save.withAlpha = withAlpha;
    save.path = fullPath;
    save.done = report;
    save.firstTimerAfter = firstTimerAfter;
    Renderer* renderer = Renderer::current();
    bool read = false;
    bool readElsewhere = false;
    if (renderer) {
      // readPixels() reads whichever target is current, so this texture has to be pushed first.
      renderer->pushTarget(self->texture_->getSDLTexture(), self->width_, self->height_);
      readElsewhere = readBackElsewhere(save);
      if (!readElsewhere) read = renderer->readPixels(self->width_, self->height_, save.pixels);
      renderer->popTarget();
    }
    if (readElsewhere) return;
    // With no renderer or a failed read, only the callback tells: saveToFile() has already
    // returned true.
    if (!read) return report(false);
    savePictureLater(std::move(save));
  });
  return true;
}

}  // namespace engine
