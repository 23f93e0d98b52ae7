#include "scenes/Bath.h"

#include "app/HintArrow.h"
#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"
#include "engine/Animation.h"
#include "engine/Log.h"

using namespace engine;

// Index
//   layout ............ init, SetTools
//   arrow and timers .. Arrow_Move, Arrow_MoveUpDown, DelayOnArrow, RemoveNalWater1/2
//   touches ........... onTouchesBegan + TouchOnSprite, onTouchesMoved, onTouchesEnded
//   buttons ........... OnBack, OnNext

namespace {

constexpr const char* kShowerPicture = "Shawer_1_1-ipad.png";
constexpr const char* kTowelPicture = "Towel_1_1-ipad.png";
constexpr const char* kLeftTwinPicture = "Pg_3_Charter_Boy_2_1-ipad.png";
constexpr const char* kRightTwinPicture = "Pg_3_Charter_Boy_4_1-ipad.png";

Animation* cachedAnimation(const std::vector<std::string>& frames, float delay, const char* name) {
  Animation* animation = Animation::createWithFiles(frames, delay);
  AnimationCache::getInstance().addAnimation(animation, name);
  return animation;
}

Action* forever(Animation* animation) { return RepeatForever::create(Animate::create(animation)); }

// The towel's rub, built afresh for every twin it reaches.
Action* towelRub() {
  return forever(cachedAnimation({"Towel_1_4-ipad.png", "Towel_1_5-ipad.png", "Towel_1_6-ipad.png",
                                  "Towel_1_7-ipad.png", "Towel_1_8-ipad.png", "Towel_1_9-ipad.png",
                                  "Towel_1_10-ipad.png"},
                                 0.4f, "animation1"));
}

}  // namespace

// ── layout ───────────────────────────────────────────────────────────────────

bool Bath::init() {
  if (!initCommon()) return false;

  backgroundSprite = addBackground("Pg_3_Background_1_1-ipad.jpg");
  const float shelfScale = float(scaleMin * 0.7);
  const float towelScale = float(scaleMin * 0.65);
  const SpriteRow twins[] = {
      {&characterSprite, "Pg_3_Charter_1_1-ipad.png", {320, 400}, shelfScale, shelfScale, 0},
      {&leftBabySprite, kLeftTwinPicture, {270, 330}, scaleMin, scaleMin, 1},
      {&rightBabySprite, kRightTwinPicture, {740, 330}, scaleMin, scaleMin, 1},
      {&leftScrubOverlay, "Pg_3_Charter_Boy_4_3-ipad.png", {270, 330}, scaleMin, scaleMin, 3},
      {&rightScrubOverlay, "Pg_3_Charter_Boy_4_3-ipad.png", {740, 330}, scaleMin, scaleMin, 3},
      {&towelSprite, kTowelPicture, {960, 560}, towelScale, towelScale, 3},
      {&leftBubblesSprite, "Buble_1_1-ipad.png", {275, 435}, scaleMin, scaleMin, 3, false},
      {&rightBubblesSprite, "Buble_1_1-ipad.png", {745, 430}, scaleMin, scaleMin, 3, false},
  };
  addSprites(twins);

  // The foam bubbles from the start, unseen until the bottle reaches a twin.
  const std::vector<std::string> foam = {"Buble_1_1-ipad.png", "Buble_1_2-ipad.png", "Buble_1_3-ipad.png",
                                         "Buble_1_4-ipad.png"};
  leftBubblesSprite->runAction(forever(cachedAnimation(foam, 0.4f, "animation1")));
  rightBubblesSprite->runAction(forever(cachedAnimation(foam, 0.4f, "animation2")));

  // The two invisible targets: first on the taps, later moved over the twins.
  const SpriteRow hitBoxes[] = {
      {&leftHitBox, "50_50.png", {424, 314}, scaleX, scaleY, 3, false},
      {&rightHitBox, "50_50.png", {894, 323}, scaleX, scaleY, 3, false},
  };
  addSprites(hitBoxes);

  addBackNext(Vec2(125, 625), Vec2(855, 625));
  SetTools();
  bathStep = 0;
  return true;
}

void Bath::SetTools() {
  const float streamX = float(scaleX * 0.8), streamY = float(scaleY * 0.8);
  const float tapX = 0.5f * scaleX, tapY = 0.5f * scaleY;
  // Tubs stretch with the window; the twins sit between their back (z 0) and front (z 2).
  const SpriteRow tools[] = {
      {&tableSprite, "Table_1_1-ipad.png", {504, 275}, scaleMin, scaleMin, 0},
      {&leftTubFrontSprite, "Bath_Tubs_1_1-ipad.png", {270, 210}, scaleX, scaleY, 2},
      {&leftTubBackSprite, "Bath_Tubs_1_2-ipad.png", {270, 210}, scaleX, scaleY, 0},
      {&rightTubFrontSprite, "Bath_Tubs_1_1-ipad.png", {740, 210}, scaleX, scaleY, 2},
      {&rightTubBackSprite, "Bath_Tubs_1_2-ipad.png", {740, 210}, scaleX, scaleY, 0},
      {&leftStreamSprite, "Nal_1_2-ipad.png", {368, 269}, streamX, streamY, 0},
      {&rightStreamSprite, "Nal_1_2-ipad.png", {843, 269}, streamX, streamY, 0},
      {&leftTapSprite, "Nal_1_1-ipad.png", {382, 283}, tapX, tapY, 0},
      {&rightTapSprite, "Nal_1_1-ipad.png", {852, 283}, tapX, tapY, 0},
      {&brushSprite, "Brush_1_1-ipad.png", {502, 314}, scaleMin, scaleMin, 0},
      {&sprayBottleSprite, "Bottle_2_1-ipad.png", {440, 395}, scaleMin, scaleMin, 0},
      {&tableBottleSprite, "Bottle_1_1-ipad.png", {505, 403}, scaleMin, scaleMin, 0},
      {&showerIconSprite, "Icon_Shawer_1_1-ipad.png", {595, 380}, scaleMin, scaleMin, 0},
      {&leftWaterSprite, "Bath_Tubs_In_Water_1_3-ipad.png", {273, 278}, scaleX, scaleY, 0},
      {&rightWaterSprite, "Bath_Tubs_In_Water_1_3-ipad.png", {732, 278}, scaleX, scaleY, 0},
      {&leftPlugSprite, "Bath_Tub_Lock_1_1-ipad.png", {400, 195}, scaleMin, scaleMin, 3},
      {&rightPlugSprite, "Bath_Tub_Lock_2_1-ipad.png", {900, 195}, scaleMin, scaleMin, 3},
      {&showerSprite, kShowerPicture, {796, 497}, scaleMin, scaleMin, 3, false},
      {&arrowSprite, "Arrow_1_1-ipad.png", {889, 405}, scaleMin, scaleMin, 50},
  };
  addSprites(tools);

  // No water yet.
  for (Sprite* sprite : {leftWaterSprite, rightWaterSprite, leftStreamSprite, rightStreamSprite})
    sprite->setVisible(false);

  Arrow_Move();  // above the right tap

  showerHome = showerSprite->getPosition();
  bottleHome = sprayBottleSprite->getPosition();
  brushHome = brushSprite->getPosition();
  towelHome = towelSprite->getPosition();
}

// ── arrow and timers ─────────────────────────────────────────────────────────

void Bath::Arrow_Move() { runHintArrow(arrowSprite, Vec2(0, 20 * scaleMin)); }

// Sideways despite its name: the arrow is turned by −90° when this runs.
void Bath::Arrow_MoveUpDown() { runHintArrowSideways(arrowSprite, Vec2(30 * scaleMin, 0)); }

void Bath::pointArrowAt(Vec2 at) {
  arrowSprite->stopAllActions();
  arrowSprite->setPosition(at);
  Arrow_Move();
}

// Above the shower's home, left of its centre line (over its spray face): straight
// above it the arrow and its bob would cover the Next button, which takes the tap.
void Bath::pointArrowAtShower() {
  Vec2 shower = showerSprite->getPosition();
  pointArrowAt(Vec2(shower.x - 45 * scaleMin, shower.y + 100 * scaleMin));
}

// Turned to point right at the towel's lower half, low enough that the arrow stays
// below the Next button at every window size.
void Bath::pointArrowAtTowel() {
  arrowSprite->setRotation(-90);
  arrowSprite->stopAllActions();
  arrowSprite->setPosition(GetPosition(863, 510));
  Arrow_MoveUpDown();
}

// Scheduled when the bottle is released with both twins soaped (step 4). A bottle
// pressed again in the 2 s window and held past it schedules another one when it is
// released; by then the bath has moved on, and that one must not set it back.
void Bath::DelayOnArrow() {
  if (bathStep != 4) return;
  arrowSprite->setVisible(true);
  pointArrowAtShower();
  bathStep = 5;
}

// The tap's water sound ends after 1.5 s. Stopping all effects also silences a shower
// started within that time (its spray goes on): kept, the child hardly notices.
void Bath::RemoveNalWater1() {
  stopEffects();
  leftStreamSprite->setVisible(false);
}

void Bath::RemoveNalWater2() {
  stopEffects();
  rightStreamSprite->setVisible(false);
}

// ── touches ──────────────────────────────────────────────────────────────────

bool Bath::touched(Node* sprite) const { return sprite->getBoundingBox().containsPoint(touchPoint); }

Rect Bath::sprayRect(Node* tool) const {
  Rect box = tool->getBoundingBox();
  return Rect(box.getMinX() + box.size.width / 2 - 20 * scaleX, box.getMinY() + box.size.height,
              20 * scaleMin, 20 * scaleMin);
}

Rect Bath::towelRect() const {
  Rect box = towelSprite->getBoundingBox();
  return Rect(box.getMinX() + box.size.width / 2 - 70 * scaleX, box.getMinY() + box.size.height / 2,
              70 * scaleMin, 70 * scaleMin);
}

bool Bath::reaches(const Rect& rect, Node* hitBox) const {
  return rect.intersectsRect(hitBox->getBoundingBox());
}

ParticleSystem* Bath::newShowerSpray() {
  if (showerSpray) showerSpray->removeFromParentAndCleanup(true);
  showerSpray = ParticleSystem::create("Shawer.plist");
  addChild(showerSpray, 300);
  showerSpray->setScale(scaleMin);
  showerSpray->setVisible(true);
  return showerSpray;
}

void Bath::placeSprayUnderShower() {
  Vec2 shower = showerSprite->getPosition();
  showerSpray->setPosition(shower.x + 8 * scaleX, shower.y - 2 * scaleY);
}

void Bath::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  storeTouchPoint(touches);
  TouchOnSprite();
}

void Bath::TouchOnSprite() {
  // 1. Right tap: fills the right tub; its water sound stops after 1.5 s.
  if (touched(rightHitBox) && bathStep == 0) {
    playSound("Water_1.mp3");
    dragItem = 1;
    rightWaterSprite->setVisible(true);
    rightWaterSprite->setLocalZOrder(1);  // above the twin, who shares z-order 1
    rightStreamSprite->setVisible(true);
    bathStep = 1;
    scheduleOnce([this](float) { RemoveNalWater2(); }, 1.5f, "RemoveNalWater2");
  }
  // 2. Left tap.
  if (touched(leftHitBox) && bathStep == 1) {
    playSound("Water_1.mp3");
    dragItem = 2;
    leftWaterSprite->setVisible(true);
    leftWaterSprite->setLocalZOrder(1);
    leftStreamSprite->setVisible(true);
    bathStep = 2;
    scheduleOnce([this](float) { RemoveNalWater1(); }, 1.5f, "RemoveNalWater1");
  }
  // 3. Shower, first pass: taken from its icon (or the hidden shower itself).
  if ((touched(showerIconSprite) || touched(showerSprite)) && bathStep == 2) {
    playSound("Water_1.mp3", true);
    newShowerSpray();
    placeSprayUnderShower();
    dragItem = 3;
    showerIconSprite->setVisible(false);
    showerSprite->setVisible(true);
    pointArrowAtShower();
  }
  // 4. Brush.
  if (touched(brushSprite) && bathStep == 3) dragItem = 4;
  // 5. Spray bottle (also while hidden, during the 2 s before the rinse starts).
  if (touched(sprayBottleSprite) && bathStep == 4) {
    playSound("Spray.mp3", true);
    dragItem = 5;
  }
  // 6. Shower, second pass: from the shower itself, the icon is gone.
  if (touched(showerSprite) && bathStep == 5) {
    newShowerSpray();
    placeSprayUnderShower();
    playSound("Water_1.mp3", true);
    dragItem = 6;
  }
  // 7. Right plug: drains the right tub.
  if (touched(rightPlugSprite) && bathStep == 7) {
    rightPlugSprite->setTexture("Bath_Tub_Lock_2_2-ipad.png");
    rightWaterSprite->runAction(FadeTo::create(4, 0));
    rightPlugSprite->setPosition(GetPosition(815, 80));
    pointArrowAt(GetPosition(400, 223));  // above the left plug
    bathStep = 8;
  }
  // 8. Left plug: drains the left tub; the arrow turns to point at the towel.
  if (touched(leftPlugSprite) && bathStep == 8) {
    showerSprite->setVisible(false);
    leftPlugSprite->setTexture("Bath_Tub_Lock_1_2-ipad.png");
    leftWaterSprite->runAction(FadeTo::create(4, 0));
    leftPlugSprite->setPosition(GetPosition(300, 80));
    pointArrowAtTowel();
    bathStep = 9;
  }
  // 9. Towel.
  if (touched(towelSprite) && bathStep == 9) dragItem = 7;
}

void Bath::moveShower(Vec2 p, bool leftDone, bool rightDone) {
  placeSprayUnderShower();  // where the shower was: the spray trails by one move
  showerSprite->setPosition(p);
  leftHitBox->setPosition(GetPosition(275, 445));  // the twins' heads
  rightHitBox->setPosition(GetPosition(748, 445));
  // Restarted on every move event.
  if (!leftDone) {
    pointArrowAt(leftHitBox->getPosition() + Vec2(0, 80 * scaleMin));
  } else if (!rightDone) {
    pointArrowAt(rightHitBox->getPosition() + Vec2(0, 80 * scaleMin));
  }
}

void Bath::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  Vec2 p = touchLocation(touches);
  if (dragItem == 3) {
    moveShower(p, leftShowered, rightShowered);
    Rect spray = sprayRect(showerSprite);
    if (reaches(spray, leftHitBox)) leftShowered = true;
    if (reaches(spray, rightHitBox)) rightShowered = true;
  }
  if (dragItem == 4) {
    brushSprite->stopAllActions();  // ends every pulse
    brushSprite->setLocalZOrder(10);
    brushSprite->setPosition(p);
    leftHitBox->setPosition(GetPosition(273, 306));  // the twins' bodies
    rightHitBox->setPosition(GetPosition(739, 305));
    Rect brush = brushSprite->getBoundingBox();
    if (reaches(brush, leftHitBox) && !leftScrubbed) {
      leftScrubOverlay->runAction(FadeTo::create(4, 0));
      leftScrubbed = true;
    }
    if (reaches(brush, rightHitBox) && !rightScrubbed) {
      rightScrubOverlay->runAction(FadeTo::create(4, 0));
      log("111111");
      rightScrubbed = true;
    }
  }
  // The hidden bottle held past its 2 s window (step 5) soaps nobody and moves no arrow.
  if (dragItem == 5 && bathStep == 4) {
    sprayBottleSprite->setRotation(-45);
    sprayBottleSprite->setLocalZOrder(10);
    sprayBottleSprite->setPosition(p);
    leftHitBox->setPosition(GetPosition(275, 445));
    rightHitBox->setPosition(GetPosition(748, 445));
    if (!leftSoaped) {
      arrowSprite->setVisible(true);
      pointArrowAt(leftHitBox->getPosition() + Vec2(0, 80 * scaleMin));
    } else if (!rightSoaped) {
      arrowSprite->setVisible(true);
      pointArrowAt(rightHitBox->getPosition() + Vec2(0, 80 * scaleMin));
    }
    Rect spray = sprayRect(sprayBottleSprite);  // the box as rotated
    if (reaches(spray, leftHitBox)) {
      leftSoaped = true;
      leftBubblesSprite->setVisible(true);
    }
    if (reaches(spray, rightHitBox)) {
      rightSoaped = true;
      rightBubblesSprite->setVisible(true);
    }
  }
  if (dragItem == 6) {
    moveShower(p, leftRinsed, rightRinsed);
    // No not-yet guard: each move over a twin starts another 2 s fade of the foam.
    Rect spray = sprayRect(showerSprite);
    if (reaches(spray, leftHitBox)) {
      leftRinsed = true;
      leftBubblesSprite->runAction(FadeTo::create(2, 0));
    }
    if (reaches(spray, rightHitBox)) {
      rightRinsed = true;
      rightBubblesSprite->runAction(FadeTo::create(2, 0));
    }
  }
  if (dragItem == 7 && bathStep == 9) {
    leftHitBox->setPosition(GetPosition(273, 306));
    rightHitBox->setPosition(GetPosition(739, 305));
    towelSprite->setLocalZOrder(10);
    towelSprite->setPosition(p);
    // Every move shows the first rub frame again, until the rub's next frame change.
    towelSprite->setTexture("Towel_1_4-ipad.png");
    Rect towel = towelRect();
    arrowSprite->setVisible(false);
    if (reaches(towel, leftHitBox) && !leftDried) {
      leftDried = true;
      towelSprite->runAction(towelRub());
      leftBabySprite->runAction(
          forever(cachedAnimation({kLeftTwinPicture, "Pg_3_Charter_Boy_3_1-ipad.png"}, 0.5f, "animation2")));
    }
    if (reaches(towel, rightHitBox) && !rightDried) {
      rightDried = true;
      towelSprite->runAction(towelRub());  // a second one beside the first, if it still runs
      rightBabySprite->runAction(
          forever(cachedAnimation({kRightTwinPicture, "Pg_3_Charter_Boy_4_2-ipad.png"}, 0.5f, "animation2")));
    }
  }
}

void Bath::returnShower() {
  if (showerSpray) showerSpray->setVisible(false);  // stays in the layer until the next pass
  stopEffects();
  showerSprite->setPosition(showerHome);
  showerSprite->setTexture(kShowerPicture);
}

void Bath::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  // 1. Right tap released: on to the left tap (its hit box has not moved yet).
  if (dragItem == 1 && bathStep == 1) pointArrowAt(leftHitBox->getPosition() + Vec2(0, 100 * scaleMin));
  // 2. Left tap released: on to the shower.
  if (dragItem == 2 && bathStep == 2)
    pointArrowAt(showerIconSprite->getPosition() + Vec2(0, 100 * scaleMin));
  // 3. Shower, first pass.
  if (dragItem == 3) {
    returnShower();
    if (leftShowered && rightShowered) {
      bathStep = 3;
      arrowSprite->setVisible(false);  // the pulsing brush is the hint now
      brushSprite->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
    } else {
      pointArrowAtShower();
    }
  }
  // 4. Brush.
  if (dragItem == 4) {
    brushSprite->setPosition(brushHome);  // its z-order stays 10
    if (leftScrubbed && rightScrubbed) {
      brushSprite->setVisible(false);
      bathStep = 4;
      arrowSprite->setVisible(true);
      pointArrowAt(sprayBottleSprite->getPosition() + Vec2(0, 100 * scaleMin));
    } else {
      // Added beside any pulse still running; the next move stops them all.
      brushSprite->runAction(makePulse(float(scaleMin * 1.1), scaleMin));
    }
  }
  // 5. Spray bottle.
  if (dragItem == 5) {
    stopEffects();
    sprayBottleSprite->setRotation(0);
    sprayBottleSprite->setPosition(bottleHome);
    // Released after the rinse began (held past the 2 s window): the arrow stays on
    // what is next.
    const bool soaping = bathStep == 4;
    if (soaping && leftSoaped && rightSoaped) {
      arrowSprite->setVisible(false);
      sprayBottleSprite->setVisible(false);
      // Let the foam be seen for 2 s before the rinse; a pending one is not doubled.
      scheduleOnce([this](float) { DelayOnArrow(); }, 2.0f, "DelayOnArrow");
    } else if (soaping) {
      pointArrowAt(sprayBottleSprite->getPosition() + Vec2(0, 100 * scaleMin));
    }
  }
  // 6. Shower, second pass.
  if (dragItem == 6) {
    returnShower();
    if (leftRinsed && rightRinsed) {
      bathStep = 7;
      arrowSprite->setVisible(true);
      pointArrowAt(GetPosition(887, 225));  // above the right plug
    } else {
      pointArrowAtShower();
    }
  }
  // 7. Towel: the rub stops on release and the twins show their first picture again.
  if (dragItem == 7) {
    towelSprite->setPosition(towelHome);  // its z-order stays 10
    towelSprite->stopAllActions();
    towelSprite->setTexture(kTowelPicture);
    if (!leftDried || !rightDried) {
      arrowSprite->setVisible(true);
      pointArrowAtTowel();
    }
    if (leftDried) {
      leftBabySprite->setTexture(kLeftTwinPicture);
      leftBabySprite->stopAllActions();
    }
    if (rightDried) {
      rightBabySprite->setTexture(kRightTwinPicture);
      rightBabySprite->stopAllActions();
    }
    if (leftDried && rightDried) {
      bathStep = 10;
      nextButton->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
    }
  }
  dragItem = 0;
}

// ── buttons ──────────────────────────────────────────────────────────────────

void Bath::OnBack(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall();
  SceneManager::OnMainMenu();
}

void Bath::OnNext(Ref*) {
  stopEffects();
  playClick();
  SceneManager::OnDressup();
}
