// Dressup — one scene of the day (layout and handlers below).
#pragma once

#include "app/GameLayer.h"

class Dressup : public GameLayer {
 public:
  static Dressup* create() { return createGameLayer<Dressup>(); }
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;

 private:
  engine::Sprite* backgroundSprite = nullptr;
};
