// Lose — the photo scene: the twins asleep, the camera, Home and Back.
#pragma once

#include "app/GameLayer.h"

class Lose : public GameLayer {
 public:
  static Lose* create() { return createGameLayer<Lose>(); }
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;
  void OnHome(engine::Ref* sender);
  void OnNext_Click();

 private:
  engine::MenuItemImage* cameraButton = nullptr;
  engine::MenuItemImage* homeButton = nullptr;
  engine::Sprite* backgroundSprite = nullptr;
};
