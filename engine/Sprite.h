// Sprite — a node that shows a rectangle of a texture.
//
// The content size is the texture rectangle's size (pixels are points). Replacing the
// texture (setTexture) keeps the texture rectangle and everything else — position,
// scale, rotation, z-order — so a sprite is never resized by a picture change.
// Showing an animation frame (setDisplayFrame) sets texture and rectangle together.
// A texture rectangle reaching past the picture stretches the picture over it.
// Main thread only.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

class Sprite : public Node {
 public:
  // From an asset name; never null (a missing picture shows the placeholder).
  static Sprite* create(const std::string& pictureName);
  static Sprite* createWithTexture(Texture* texture);

  void setTexture(const std::string& pictureName);  // through the texture cache
  void setTexture(Texture* texture);
  Texture* getTexture() const { return texture_.get(); }
  void setTextureRect(const Rect& rect);  // pixels; also sets the content size
  const Rect& getTextureRect() const { return textureRect_; }
  void setDisplayFrame(Texture* texture);  // whole picture as texture and rectangle
  void setBlendMode(BlendMode blend) { blend_ = blend; }

  const char* getTypeName() const override { return "Sprite"; }
  std::string getPictureName() const override;

 protected:
  Sprite() = default;
  void draw(Renderer& renderer, const AffineTransform& transform) override;

 private:
  RefPtr<Texture> texture_;
  Rect textureRect_;
  BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace engine
