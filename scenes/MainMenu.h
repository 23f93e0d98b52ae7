// MainMenu — the title scene: Play, the sound toggle and the cross-promotion buttons.
#pragma once

#include "app/GameLayer.h"

class MainMenu : public GameLayer {
 public:
  static MainMenu* create() { return createGameLayer<MainMenu>(); }
  bool init() override;

  void OnPlay(engine::Ref* sender);

 private:
  float scaleMean = 0.0f;
  engine::Sprite* backgroundSprite = nullptr;
  engine::MenuItemImage* playButton = nullptr;
};
