/*
 * Builds animations by loading pictures through TextureCache, and keeps them by name in
 * AnimationCache. Both hold RefPtrs, so a cached animation keeps its textures alive.
 */
#include "engine/Animation.h"

namespace engine {

Animation* Animation::create(float delayPerUnit, unsigned loops) {
  // Autoreleased: a caller that keeps the animation must hold a reference, such as a RefPtr or a
  // cache entry.
  Animation* animation = makeAutoreleased<Animation>();
  animation->delayPerUnit_ = delayPerUnit;
  animation->loops_ = loops;
  return animation;
}

Animation* Animation::createWithFiles(const std::vector<std::string>& pictureNames,
                                      float delayPerUnit, unsigned loops) {
  Animation* animation = create(delayPerUnit, loops);
  // Preloading must come before the loop, which then adds the pictures in list order, duplicates
  // included.
  TextureCache::getInstance().preload(pictureNames);
  for (const std::string& name : pictureNames) animation->addSpriteFrameWithFile(name);
  return animation;
}

void Animation::addSpriteFrameWithFile(const std::string& pictureName) {
  frames_.emplace_back(TextureCache::getInstance().addImage(pictureName));
}

AnimationCache& AnimationCache::getInstance() {
  static AnimationCache* instance = new AnimationCache();
  return *instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : it->second.get();
}

}  // namespace engine
