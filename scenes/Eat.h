// Eat — one scene of the day (layout and handlers below).
#pragma once

#include "app/GameLayer.h"

class Eat : public GameLayer {
 public:
  static Eat* create() { return createGameLayer<Eat>(); }
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;

 private:
  engine::Sprite* backgroundSprite = nullptr;
};
