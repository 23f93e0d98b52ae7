// Eat — the third care activity: napkins, spoons, a wipe, bottles, a wipe again.
//
// feedStep (FeedStep) runs 0 to 8, one item pulsing as the hint at each step:
//   0 girl's napkin (tap)        4 paper napkin over both faces (drag from the box)
//   1 boy's napkin (tap)         5 girl's bottle to her mouth (drag)
//   2 girl's spoon to her mouth  6 boy's bottle to his mouth
//   3 boy's spoon to his mouth   7 paper napkin over both faces again
//   8 done: Next pulses
// A spoon or bottle that reaches a mouth snaps there and switches the touch listener
// off until the timed callback takes it away (the twin cries); the Back and Next
// buttons keep working meanwhile, they are engine buttons. Items dropped elsewhere go
// home in 1.0 s and pulse. dragItem (FeedItem, 0–6) is what the current touch holds:
// 0 nothing, 1 girl's spoon, 2 boy's spoon, 3 first wipe, 4 girl's bottle, 5 boy's
// bottle, 6 second wipe.
//
// Drop test: a probe square near a chosen point of the dragged item's box must touch a
// hidden mouth target's box. Design points are on the 1024 × 768 canvas (GetPosition).
// Main thread only.
#pragma once

#include "app/GameLayer.h"

// The values are the ones the tests read through getFeedStep() and getDragItem().
enum class FeedStep { girlNapkin = 0, boyNapkin = 1, girlSpoon = 2, boySpoon = 3, firstWipe = 4, girlBottle = 5,
                      boyBottle = 6, secondWipe = 7, done = 8 };
enum class FeedItem { none = 0, girlSpoon = 1, boySpoon = 2, firstWipe = 3, girlBottle = 4, boyBottle = 5,
                      secondWipe = 6 };

class Eat : public GameLayer {
 public:
  static Eat* create() { return createGameLayer<Eat>(); }
  static constexpr SceneId kScene = SceneId::Eat;
  ~Eat() override = default;
  bool init() override;

  // Read-only views for tests.
  int getFeedStep() const { return static_cast<int>(feedStep); }
  int getDragItem() const { return static_cast<int>(dragItem); }

 protected:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

 private:
  // One twin's sprites, pictures and progress.
  struct Twin {
    const char* picture;        // the twin as first shown
    const char* eatingPicture;  // second frame while eating or drinking
    const char* fullSpoonPicture;
    const char* emptySpoonPicture;
    engine::Sprite* sprite;
    engine::Sprite* spoonMess;
    engine::Sprite* milkMess;
    engine::Sprite* chair;
    engine::Sprite* chairFront;
    engine::Sprite* napkin;
    engine::Sprite* bottle;
    engine::Sprite* bowl;
    engine::Sprite* spoon;
    engine::Sprite* mouthTarget;  // hidden; its box is the drop test's target
    engine::Vec2 spoonHome;
    engine::Vec2 bottleHome;
    bool spoonMessWiped, milkMessWiped;
    bool laughedThisTouch;  // the current touch already made this twin laugh
  };

  void AddItems();
  void TouchOnSprite();
  void RemoveSpoon();
  void TouchEnable1();
  void RemoveBottle();

  // Behaviour pieces of the handlers.
  void putOnNapkin(engine::Sprite* napkin, const char* onPicture, engine::Node* nextHint, FeedStep next);
  void dragSpoon(Twin& twin, engine::Vec2 p, float probeX, engine::Vec2 atMouth);
  void dragBottle(Twin& twin, engine::Vec2 p, engine::Vec2 atMouth);
  void dragWipe(engine::Vec2 p, engine::Sprite* Twin::*mess, bool Twin::*wiped, bool stopGirlsWipeAtBoy);
  void pulse(engine::Node* node);
  // The probe square of a dragged item: `fx`, `fy` pick the probe point in its box.
  engine::Rect probeSquare(engine::Sprite* item, float fx, float fy) const;
  bool hits(engine::Sprite* target, const engine::Rect& probe) const;
  void resetMouthTargets();
  void startEating(Twin& twin);
  void startWipe();
  void wipeFace(Twin& twin, engine::Sprite* mess, bool& wiped, bool stopRunningWipe);
  void endWipe(FeedStep wipeStep, bool bothWiped, engine::Node* nextHint);
  void dropSpoonAtMouth(Twin& twin, engine::Vec2 mouthDesign);
  void dropBottleAtMouth(Twin& twin, engine::Vec2 mouthDesign);
  void sendSpoonHome(Twin& twin);
  void sendBottleHome(Twin& twin);
  // The timers' ends of a spoon and a bottle at a mouth.
  void spoonEmptied(Twin& twin);
  void spoonDone(Twin& twin, engine::Node* nextHint, FeedStep next);
  void bottleDone(Twin& twin, engine::Node* nextHint, FeedStep next);

  FeedStep feedStep = FeedStep::girlNapkin;
  FeedItem dragItem = FeedItem::none;
  Twin girl{}, boy{};

  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* centrePictureSprite = nullptr;
  engine::Sprite* tableSprite = nullptr;
  engine::Sprite* napkinBoxSprite = nullptr;
  engine::Sprite* paperNapkinSprite = nullptr;
};
