// Sleep — one scene of the day (layout and handlers below).
#pragma once

#include "app/GameLayer.h"

class Sleep : public GameLayer {
 public:
  static Sleep* create() { return createGameLayer<Sleep>(); }
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;

 private:
  engine::Sprite* backgroundSprite = nullptr;
};
