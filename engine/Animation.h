// Animation and AnimationCache — frame animations from picture files.
//
// An animation is a list of whole pictures shown `delayPerUnit` seconds each,
// `loops` times. The cache keeps animations by name; adding under a name that is
// taken replaces the old entry. Frames given as a list are decoded together, on every
// core, before they are added (a reaction's pictures come in one go, not one by one in
// the frame that shows them). Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

class Animation : public Ref {
 public:
  static Animation* create(float delayPerUnit = 0.0f, unsigned loops = 1);
  static Animation* createWithFiles(const std::vector<std::string>& pictureNames,
                                    float delayPerUnit, unsigned loops = 1);

  void addSpriteFrameWithFile(const std::string& pictureName);
  void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
  float getDelayPerUnit() const { return delayPerUnit_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  unsigned getLoops() const { return loops_; }
  float getDuration() const { return delayPerUnit_ * frames_.size() * loops_; }
  const std::vector<RefPtr<Texture>>& getFrames() const { return frames_; }

  Animation() = default;  // use create()

 private:
  std::vector<RefPtr<Texture>> frames_;
  float delayPerUnit_ = 0.0f;
  unsigned loops_ = 1;
};

class AnimationCache {
 public:
  static AnimationCache& getInstance();
  void addAnimation(Animation* animation, const std::string& name);
  Animation* getAnimation(const std::string& name) const;
  void removeAll() { animations_.clear(); }

 private:
  std::unordered_map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine
