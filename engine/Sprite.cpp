/*
 * Makes sprites from asset names or textures and draws them as one quad. The name overloads fetch
 * the texture through TextureCache, then share the pointer versions' path. draw() stretches
 * textureRect_ over the content size, so the two setters decide both what is sampled and how large
 * it appears.
 */
#include "engine/Sprite.h"

namespace engine {

Sprite* Sprite::create(const std::string& pictureName) {
  return createWithTexture(TextureCache::getInstance().addImage(pictureName));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
  Sprite* sprite = new Sprite();
  sprite->init();
  if (texture) sprite->setDisplayFrame(texture);
  sprite->autorelease();
  return sprite;
}

void Sprite::setTexture(const std::string& pictureName) {
  setTexture(TextureCache::getInstance().addImage(pictureName));
}

void Sprite::setTexture(Texture* texture) {
  // Read before the assignment below, which would hide whether this is the first picture. A
  // 200x100 pixel picture at 2 pixels per point gives a 100x50 rectangle.
  bool hadTexture = static_cast<bool>(texture_);
  texture_ = texture;
  // A sprite made without a picture takes the first one's size.
  if (!hadTexture && texture)
    setTextureRect(Rect(0, 0, texture->getPointsWide(), texture->getPointsHigh()));
}

void Sprite::setTextureRect(const Rect& rect) {
  textureRect_ = rect;
  setContentSize(rect.size);
}

void Sprite::setDisplayFrame(Texture* texture) {
  texture_ = texture;
  if (texture) setTextureRect(Rect(0, 0, texture->getPointsWide(), texture->getPointsHigh()));
}

std::string Sprite::getPictureName() const { return texture_ ? texture_->getName() : std::string(); }

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
  if (!texture_ || getOpacity() == 0) return;
  Size size = getContentSize();
  renderer.drawQuad(texture_.get(), transform, Rect(0, 0, size.width, size.height), textureRect_,
                    getOpacity(), blend_);
}

}  // namespace engine
