// Bath — the first care activity: fill both tubs, shower, scrub, soap and rinse both
// twins, pull both plugs, dry both with the towel; then Next pulses.
//
// Progress is bathStep (BathStep: what is to be done next), which only moves forwards:
// 0 right tap, 1 left tap, 2 shower, 3 brush, 4 spray bottle, 5 shower again (there is
// no 6), 7 right plug, 8 left plug, 9 towel, 10 done. A tool's pass may take several
// drags; each twin's flags remember who was reached and only go from false to true.
// dragItem (BathItem) is what the current touch holds (0 nothing, 1 right tap, 2 left
// tap, 3 shower, 4 brush, 5 bottle, 6 shower again, 7 towel). The hint arrow always points at the next thing to do, and neither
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

// The values are the ones the tests and tools read through getBathStep().
enum class BathStep { rightTap = 0, leftTap = 1, shower = 2, brush = 3, bottle = 4, rinse = 5,
                      rightPlug = 7, leftPlug = 8, towel = 9, done = 10 };
enum class BathItem { none = 0, rightTap = 1, leftTap = 2, shower = 3, brush = 4, bottle = 5, rinse = 6,
                      towel = 7 };

class Bath : public GameLayer {
 public:
  static Bath* create() { return createGameLayer<Bath>(); }
  static constexpr SceneId kScene = SceneId::Bath;
  bool init() override;

  void SetTools();
  // Start the arrow's motion where it stands: bobbing up with its two frames, or
  // (after the −90° turn beside the towel) sideways only.
  void Arrow_Move();
  void Arrow_MoveUpDown();
  // One-shot callbacks.
  void DelayOnArrow();
  void RemoveNalWater1();
  void RemoveNalWater2();

  int getBathStep() const { return static_cast<int>(bathStep); }
  int getDragItem() const { return static_cast<int>(dragItem); }

 protected:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

 private:
  // One twin's sprites and how far the bath got with them.
  struct Twin {
    const char* picture;        // the twin as first shown
    const char* rubbedPicture;  // second frame of the towel's rub
    engine::Sprite* baby;
    engine::Sprite* scrubOverlay;
    engine::Sprite* bubbles;
    engine::Sprite* hitBox;  // invisible; on the tap, then on the head or the body
    engine::Sprite* tubFront;
    engine::Sprite* tubBack;
    engine::Sprite* stream;
    engine::Sprite* tap;
    engine::Sprite* water;
    engine::Sprite* plug;
    bool showered, scrubbed, soaped, rinsed, dried;
  };

  void TouchOnSprite();
  // Presses (touch began), one per step.
  void openTap(Twin& twin, BathItem item, BathStep next, const char* timer, void (Bath::*drained)());
  void takeShower();
  void takeBottle();
  void takeShowerAgain();
  void pullPlug(Twin& twin, const char* pulledPicture, engine::Vec2 pulledDesign);
  // Drags (touch moved) and releases (touch ended), one per tool.
  void showerOver(engine::Vec2 p, bool Twin::*pass, bool rinsing);
  void brushOver(engine::Vec2 p);
  void bottleOver(engine::Vec2 p);
  void towelOver(engine::Vec2 p);
  void releaseShower();
  void releaseBrush();
  void releaseBottle();
  void releaseRinse();
  void releaseTowel();

  bool both(bool Twin::*flag) const { return left.*flag && right.*flag; }
  // A 20 × 20 (× scaleMin) square standing on the top edge of the tool's box, just left
  // of its centre line: where the water or the soap comes out.
  engine::Rect sprayRect(engine::Node* tool) const;
  // A 70 × 70 (× scaleMin) square whose lower edge runs through the towel's centre,
  // reaching leftwards from its centre line.
  engine::Rect towelRect() const;
  bool reaches(const engine::Rect& rect, engine::Node* hitBox) const;
  // Both hit boxes onto the twins' heads or bodies (design points).
  void placeHitBoxesOnHeads();
  void placeHitBoxesOnBodies();
  // Stops the arrow, puts it at `at` (window point) and starts the bob.
  void pointArrowAt(engine::Vec2 at);
  // Shows the arrow 80 (× scaleMin) above the first twin whose `flag` is not yet set.
  void pointArrowAtNextTwin(bool Twin::*flag);
  // The arrow's two spots beside a button: over the shower's home, and by the towel.
  void pointArrowAtShower();
  void pointArrowAtTowel();
  engine::ParticleSystem* newShowerSpray();
  void placeSprayUnderShower();
  // The shower's move (first pass and rinse): spray trails, shower follows, hit boxes
  // go up to the heads, the arrow points at the next twin not yet reached.
  void moveShower(engine::Vec2 p, bool Twin::*pass);
  void returnShower();
  // returnShower(); true once both twins have had `pass`, else the arrow is back on it.
  bool returnShowerAfter(bool Twin::*pass);

  // State (read and written by the touch handlers and timers).
  engine::Vec2 showerHome, brushHome, bottleHome, towelHome;
  Twin left{}, right{};
  BathItem dragItem = BathItem::none;
  BathStep bathStep = BathStep::rightTap;
  engine::ParticleSystem* showerSpray = nullptr;

  // Layout shared by both twins, in the order it is built (the twins' own rows sit
  // among them, see init and SetTools).
  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* characterSprite = nullptr;
  engine::Sprite* towelSprite = nullptr;
  engine::Sprite* tableSprite = nullptr;
  engine::Sprite* brushSprite = nullptr;
  engine::Sprite* sprayBottleSprite = nullptr;
  engine::Sprite* tableBottleSprite = nullptr;
  engine::Sprite* showerIconSprite = nullptr;
  engine::Sprite* showerSprite = nullptr;
  engine::Sprite* arrowSprite = nullptr;
};
