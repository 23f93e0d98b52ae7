// Eat — the third care activity: napkins, spoons, a wipe, bottles, a wipe again.
//
// feedStep runs 0 to 8, one item pulsing as the hint at each step:
//   0 girl's napkin (tap)        4 paper napkin over both faces (drag from the box)
//   1 boy's napkin (tap)         5 girl's bottle to her mouth (drag)
//   2 girl's spoon to her mouth  6 boy's bottle to his mouth
//   3 boy's spoon to his mouth   7 paper napkin over both faces again
//   8 done: Next pulses
// A spoon or bottle that reaches a mouth snaps there and switches the touch listener
// off until the timed callback takes it away (the twin cries); the Back and Next
// buttons keep working meanwhile, they are engine buttons. Items dropped elsewhere go
// home in 1.0 s and pulse. dragItem (0–6) is what the current touch holds.
//
// Drop test: a probe square near a chosen point of the dragged item's box must touch a
// hidden mouth target's box. Design points are on the 1024 × 768 canvas (GetPosition).
// Main thread only.
#pragma once

#include "app/GameLayer.h"

class Eat : public GameLayer {
 public:
  static Eat* create() { return createGameLayer<Eat>(); }
  ~Eat() override = default;
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;

  // Read-only views for tests.
  int getFeedStep() const { return feedStep; }
  int getDragItem() const { return dragItem; }

 protected:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

 private:
  void AddItems();
  void TouchOnSprite();
  void RemoveSpoon();
  void TouchEnable1();
  void RemoveBottle();

  // Behaviour pieces of the handlers.
  bool touched(engine::Sprite* sprite) const;
  void pulse(engine::Node* node);
  // The probe square of a dragged item: `fx`, `fy` pick the probe point in its box.
  engine::Rect probeSquare(engine::Sprite* item, float fx, float fy) const;
  bool hits(engine::Sprite* target, const engine::Rect& probe) const;
  void resetMouthTargets();
  void startEating(engine::Sprite* twin, const char* firstPicture, const char* secondPicture);
  void startWipe();
  void wipeFace(engine::Sprite* mess, bool& wiped, bool& laughedThisTouch, bool stopRunningWipe);
  void endWipe(int wipeStep, bool bothWiped, engine::Node* nextHint);
  void dropSpoonAtMouth(engine::Sprite* spoon, engine::Vec2 mouthDesign, engine::Sprite* mess,
                        engine::Sprite* twin, const char* firstPicture, const char* secondPicture);
  void dropBottleAtMouth(engine::Sprite* bottle, engine::Vec2 mouthDesign, engine::Sprite* mess,
                         engine::Sprite* twin, const char* firstPicture, const char* secondPicture);
  void sendBottleHome(engine::Sprite* bottle, engine::Vec2 home);

  engine::Vec2 girlSpoonHome;
  engine::Vec2 boySpoonHome;
  engine::Vec2 girlBottleHome;
  engine::Vec2 boyBottleHome;
  int feedStep = 0;
  int dragItem = 0;
  bool girlSpoonMessWiped = false;
  bool boySpoonMessWiped = false;
  bool girlMilkMessWiped = false;
  bool boyMilkMessWiped = false;
  // Whether the current touch has already made that twin laugh (cleared at each press).
  bool girlLaughedThisTouch = false;
  bool boyLaughedThisTouch = false;

  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* girlSprite = nullptr;
  engine::Sprite* boySprite = nullptr;
  engine::Sprite* centrePictureSprite = nullptr;
  engine::Sprite* girlChairSprite = nullptr;
  engine::Sprite* boyChairSprite = nullptr;
  engine::Sprite* girlChairFrontSprite = nullptr;
  engine::Sprite* boyChairFrontSprite = nullptr;
  engine::Sprite* tableSprite = nullptr;
  engine::Sprite* girlNapkinSprite = nullptr;
  engine::Sprite* boyNapkinSprite = nullptr;
  engine::Sprite* napkinBoxSprite = nullptr;
  engine::Sprite* girlBottleSprite = nullptr;
  engine::Sprite* boyBottleSprite = nullptr;
  engine::Sprite* girlBowlSprite = nullptr;
  engine::Sprite* boyBowlSprite = nullptr;
  engine::Sprite* girlSpoonSprite = nullptr;
  engine::Sprite* boySpoonSprite = nullptr;
  engine::Sprite* girlMouthTarget = nullptr;
  engine::Sprite* boyMouthTarget = nullptr;
  engine::Sprite* girlSpoonMessSprite = nullptr;
  engine::Sprite* boySpoonMessSprite = nullptr;
  engine::Sprite* girlMilkMessSprite = nullptr;
  engine::Sprite* boyMilkMessSprite = nullptr;
  engine::Sprite* paperNapkinSprite = nullptr;
};
