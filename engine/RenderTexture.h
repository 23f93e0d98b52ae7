// RenderTexture — draws node subtrees off screen and saves the result as a PNG.
//
// begin() … end() send drawing into the texture (a node's visit() between them draws
// it exactly as the screen would, hidden children left out). saveToFile() reads the
// pixels after the current frame is drawn and writes "<writable dir><name>" as PNG with
// straight (not premultiplied) alpha — or, without alpha, opaque as over black —
// through a temporary file and a rename. The encoding and the write run on a worker
// (PictureSaver) while the frame is presented; a platform that reads the GPU without
// waiting for it (a browser's WebGL 2) reads the pixels there too. The file is complete, and the completion
// callback (and the trace's `capture` event) has said whether the save succeeded, before
// a later frame's timers that may read it: headless at the start of the next frame; in a
// window before the first later touch, scene switch or timer scheduled since the save
// was asked for, or at the first frame's start after the encoder is done. A save that
// cannot even be queued says so at once. Units: pixels = points. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

class RenderTexture : public Node {
 public:
  // Null (and logged) when the size is not positive or the renderer refuses.
  static RenderTexture* create(int width, int height);
  ~RenderTexture() override;

  void begin();  // clears to transparent
  void beginWithClear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void end();

  using SaveCallback = std::function<void(bool ok, const std::string& fullPath)>;
  // Queues the save; returns false (and reports through `done`) when it cannot be
  // queued at all.
  bool saveToFile(const std::string& fileName, bool withAlpha = true, const SaveCallback& done = {});

  Texture* getTexture() const { return texture_.get(); }
  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  const char* getTypeName() const override { return "RenderTexture"; }

 private:
  RenderTexture() = default;
  RefPtr<Texture> texture_;
  int width_ = 0;
  int height_ = 0;
  bool drawing_ = false;
};

}  // namespace engine
