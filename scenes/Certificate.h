// Certificate — the framed photo with save, share, more-games and Home buttons.
#pragma once

#include "app/GameLayer.h"

class Certificate : public GameLayer {
 public:
  static Certificate* create() { return createGameLayer<Certificate>(); }
  bool init() override;

  void onmnuPlay(engine::Ref* sender);

 private:
  engine::Sprite* backgroundSprite = nullptr;
  engine::MenuItemImage* homeButton = nullptr;
};
