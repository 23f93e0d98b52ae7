// Bath — one scene of the day (layout and handlers below).
#pragma once

#include "app/GameLayer.h"

class Bath : public GameLayer {
 public:
  static Bath* create() { return createGameLayer<Bath>(); }
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;

 private:
  engine::Sprite* backgroundSprite = nullptr;
};
