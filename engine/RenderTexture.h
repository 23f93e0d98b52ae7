// RenderTexture — draws node subtrees off screen and saves the result as a PNG.
//
// begin() … end() send drawing into the texture (a node's visit() between them draws
// it exactly as the screen would, hidden children left out). saveToFile() reads the
// pixels after the current frame is drawn and writes "<writable dir><name>" as PNG with
// straight (not premultiplied) alpha — or, without alpha, opaque as over black —
// through a temporary file and a rename. The encoding and the write run on a worker
// (PictureSaver) while the frame is presented; the file is complete before any later
// frame's timers run, and the completion callback (and the trace's `capture` event)
// comes at the start of the next frame, saying whether the save succeeded — or at once
// when it cannot even be queued. Units: pixels = points. Main thread only.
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
  bool saveToFile(const std::string& fileName, bool withAlpha = true, SaveCallback done = {});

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
