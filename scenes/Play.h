// Play — one scene of the day (layout and handlers below).
#pragma once

#include "app/GameLayer.h"

class Play : public GameLayer {
 public:
  static Play* create() { return createGameLayer<Play>(); }
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;

 private:
  engine::Sprite* backgroundSprite = nullptr;
};
