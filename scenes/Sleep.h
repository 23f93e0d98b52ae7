// Sleep — the bedroom: two beds, the twins in them, a candle and a storybook.
//
// The hint arrow bobs above the left hit box; touching it plays the laugh and the
// girl's four-frame falling-asleep animation and moves the arrow over the right hit
// box; touching that does the same for the boy, hides the arrow and makes Next pulse.
// sleepStep goes 0 (nobody asleep) → 1 (girl) → 2 (both) and never back. Touches
// moved and ended do nothing (GameLayer's defaults). Main thread only.
#pragma once

#include "app/GameLayer.h"

class Sleep : public GameLayer {
 public:
  static Sleep* create() { return createGameLayer<Sleep>(); }
  static constexpr SceneId kScene = SceneId::Sleep;
  bool init() override;

  // Read-only views for tests.
  int getSleepStep() const { return sleepStep; }
  engine::Sprite* getArrowSprite() const { return arrowSprite; }
  engine::Sprite* getGirlSprite() const { return girlSprite; }
  engine::Sprite* getBoySprite() const { return boySprite; }
  engine::MenuItemImage* getNextButton() const { return nextButton; }

 private:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void AddItems();
  void Arrow_Move();
  // Places the arrow 70 × scaleY above a hit box and starts it.
  void pointArrowAt(engine::Sprite* hitBox);

  int sleepStep = 0;
  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* bookSprite = nullptr;
  engine::Sprite* girlSprite = nullptr;
  engine::Sprite* boySprite = nullptr;
  engine::Sprite* leftHitBox = nullptr;
  engine::Sprite* rightHitBox = nullptr;
  engine::Sprite* arrowSprite = nullptr;
  engine::Sprite* leftBedSprite = nullptr;
  engine::Sprite* rightBedSprite = nullptr;
  engine::Sprite* candleSprite = nullptr;
};
