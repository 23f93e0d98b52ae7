// Bath — the first care activity: fill both tubs, shower, scrub, soap and rinse both
// twins, pull both plugs, dry both with the towel; then Next pulses.
//
// Progress is bathStep, which only moves forwards: 0 right tap, 1 left tap, 2 shower,
// 3 brush, 4 spray bottle, 5 shower again (there is no 6), 7 right plug, 8 left plug,
// 9 towel, 10 done. A tool's pass may take several drags; the per-twin bools remember
// who was reached and only go from false to true. dragItem is what the current touch
// holds (0 nothing, 1 right tap, 2 left tap, 3 shower, 4 brush, 5 bottle, 6 shower
// again, 7 towel). The hint arrow always points at the next thing to do, and neither
// it nor its bob ever covers Back or Next at any window size: buttons take a touch
// first, so a child tapping the arrow would leave the bath.
//
// Hit tests are lists of independent ifs in a fixed order (not an else-chain); a
// sprite is touched when its bounding box (hidden or not) contains touchPoint, and a
// tool reaches a twin when its test rectangle intersects that twin's hit box.
// Units: window points (the layer sits at the origin unscaled). Main thread only.
#pragma once

#include "app/GameLayer.h"
#include "engine/ParticleSystem.h"

class Bath : public GameLayer {
 public:
  static Bath* create() { return createGameLayer<Bath>(); }
  bool init() override;

  void OnBack(engine::Ref* sender) override;
  void OnNext(engine::Ref* sender) override;

  void SetTools();
  // Start the arrow's motion where it stands: bobbing up with its two frames, or
  // (after the −90° turn beside the towel) sideways only.
  void Arrow_Move();
  void Arrow_MoveUpDown();
  // One-shot callbacks.
  void DelayOnArrow();
  void RemoveNalWater1();
  void RemoveNalWater2();

  int getBathStep() const { return bathStep; }
  int getDragItem() const { return dragItem; }

 protected:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

 private:
  void TouchOnSprite();
  bool touched(engine::Node* sprite) const;
  // A 20 × 20 (× scaleMin) square standing on the top edge of the tool's box, just left
  // of its centre line: where the water or the soap comes out.
  engine::Rect sprayRect(engine::Node* tool) const;
  // A 70 × 70 (× scaleMin) square whose lower edge runs through the towel's centre,
  // reaching leftwards from its centre line.
  engine::Rect towelRect() const;
  bool reaches(const engine::Rect& rect, engine::Node* hitBox) const;
  // Stops the arrow, puts it at `at` (window point) and starts the bob.
  void pointArrowAt(engine::Vec2 at);
  // The arrow's two spots beside a button: over the shower's home, and by the towel.
  void pointArrowAtShower();
  void pointArrowAtTowel();
  engine::ParticleSystem* newShowerSpray();
  void placeSprayUnderShower();
  // The shower's move (first pass and rinse): spray trails, shower follows, hit boxes
  // go up to the heads, the arrow points at the next twin not yet reached.
  void moveShower(engine::Vec2 p, bool leftDone, bool rightDone);
  void returnShower();

  // State (read and written by the touch handlers and timers).
  engine::Vec2 showerHome, brushHome, bottleHome, towelHome;
  bool leftShowered = false, rightShowered = false;
  bool leftScrubbed = false, rightScrubbed = false;
  bool leftSoaped = false, rightSoaped = false;
  bool leftRinsed = false, rightRinsed = false;
  bool leftDried = false, rightDried = false;
  int dragItem = 0;
  int bathStep = 0;
  engine::ParticleSystem* showerSpray = nullptr;

  // Layout, in the order it is built.
  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* characterSprite = nullptr;
  engine::Sprite* leftBabySprite = nullptr;
  engine::Sprite* rightBabySprite = nullptr;
  engine::Sprite* leftScrubOverlay = nullptr;
  engine::Sprite* rightScrubOverlay = nullptr;
  engine::Sprite* towelSprite = nullptr;
  engine::Sprite* leftBubblesSprite = nullptr;
  engine::Sprite* rightBubblesSprite = nullptr;
  engine::Sprite* leftHitBox = nullptr;
  engine::Sprite* rightHitBox = nullptr;
  engine::Sprite* tableSprite = nullptr;
  engine::Sprite* leftTubFrontSprite = nullptr;
  engine::Sprite* leftTubBackSprite = nullptr;
  engine::Sprite* rightTubFrontSprite = nullptr;
  engine::Sprite* rightTubBackSprite = nullptr;
  engine::Sprite* leftStreamSprite = nullptr;
  engine::Sprite* rightStreamSprite = nullptr;
  engine::Sprite* leftTapSprite = nullptr;
  engine::Sprite* rightTapSprite = nullptr;
  engine::Sprite* brushSprite = nullptr;
  engine::Sprite* sprayBottleSprite = nullptr;
  engine::Sprite* tableBottleSprite = nullptr;
  engine::Sprite* showerIconSprite = nullptr;
  engine::Sprite* leftWaterSprite = nullptr;
  engine::Sprite* rightWaterSprite = nullptr;
  engine::Sprite* leftPlugSprite = nullptr;
  engine::Sprite* rightPlugSprite = nullptr;
  engine::Sprite* showerSprite = nullptr;
  engine::Sprite* arrowSprite = nullptr;
};
