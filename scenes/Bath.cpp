#include "scenes/Bath.h"

#include "app/HintArrow.h"
#include "engine/Log.h"
#include "scenes/Backgrounds.h"

using namespace engine;

// Index
//   layout ............ init, SetTools
//   arrow and timers .. Arrow_Move, Arrow_MoveUpDown, DelayOnArrow, RemoveNalWater1/2
//   touches ........... helpers; presses (onTouchesBegan + TouchOnSprite, one per step);
//                       drags (onTouchesMoved, one per tool); releases (onTouchesEnded)
// Back and Next go where the scene table says (app/scenes.tsv).

namespace {

constexpr const char* kShowerPicture = "Shawer_1_1-ipad.png";
constexpr const char* kTowelPicture = "Towel_1_1-ipad.png";
// Where the hit boxes go for the tools that reach the twins (design points).
constexpr Vec2 kLeftHead(275, 445), kRightHead(748, 445);
constexpr Vec2 kLeftBody(273, 306), kRightBody(739, 305);

// The towel's rub, built afresh for every twin it reaches.
void rubWithTowel(Sprite* towel) {
  runFrameAnimation(towel,
                    {"Towel_1_4-ipad.png", "Towel_1_5-ipad.png", "Towel_1_6-ipad.png", "Towel_1_7-ipad.png",
                     "Towel_1_8-ipad.png", "Towel_1_9-ipad.png", "Towel_1_10-ipad.png"},
                    0.4f, "animation1", kPlayForever);
}

}  // namespace

// ── layout ───────────────────────────────────────────────────────────────────

bool Bath::init() {
  if (!initCommon()) return false;

  left.picture = "Pg_3_Charter_Boy_2_1-ipad.png";
  left.rubbedPicture = "Pg_3_Charter_Boy_3_1-ipad.png";
  right.picture = "Pg_3_Charter_Boy_4_1-ipad.png";
  right.rubbedPicture = "Pg_3_Charter_Boy_4_2-ipad.png";
  backgroundSprite = addBackground(kBathroomBackground);
  const float shelfScale = float(scaleMin * 0.7);
  const float towelScale = float(scaleMin * 0.65);
  const SpriteRow twins[] = {
      {&characterSprite, "Pg_3_Charter_1_1-ipad.png", {320, 400}, shelfScale, shelfScale, 0},
      {&left.baby, left.picture, {270, 330}, scaleMin, scaleMin, 1},
      {&right.baby, right.picture, {740, 330}, scaleMin, scaleMin, 1},
      {&left.scrubOverlay, "Pg_3_Charter_Boy_4_3-ipad.png", {270, 330}, scaleMin, scaleMin, 3},
      {&right.scrubOverlay, "Pg_3_Charter_Boy_4_3-ipad.png", {740, 330}, scaleMin, scaleMin, 3},
      {&towelSprite, kTowelPicture, {960, 560}, towelScale, towelScale, 3},
      {&left.bubbles, "Buble_1_1-ipad.png", {275, 435}, scaleMin, scaleMin, 3, false},
      {&right.bubbles, "Buble_1_1-ipad.png", {745, 430}, scaleMin, scaleMin, 3, false},
  };
  addSprites(twins);

  // The foam bubbles from the start, unseen until the bottle reaches a twin.
  const std::vector<std::string> foam = {"Buble_1_1-ipad.png", "Buble_1_2-ipad.png", "Buble_1_3-ipad.png",
                                         "Buble_1_4-ipad.png"};
  runFrameAnimation(left.bubbles, foam, 0.4f, "animation1", kPlayForever);
  runFrameAnimation(right.bubbles, foam, 0.4f, "animation2", kPlayForever);

  // The two invisible targets: first on the taps, later moved over the twins.
  const SpriteRow hitBoxes[] = {
      {&left.hitBox, "50_50.png", {424, 314}, scaleX, scaleY, 3, false},
      {&right.hitBox, "50_50.png", {894, 323}, scaleX, scaleY, 3, false},
  };
  addSprites(hitBoxes);

  addBackNext(Vec2(125, 625), Vec2(855, 625));
  SetTools();
  bathStep = BathStep::rightTap;
  // Each target answers in the steps TouchOnSprite takes it in; only then does its
  // touch area count against its neighbours' (the tools lie side by side on the table).
  const struct {
    Node* target;
    BathStep step;
  } answering[] = {
      {right.hitBox, BathStep::rightTap}, {left.hitBox, BathStep::leftTap},      {showerIconSprite, BathStep::shower},
      {brushSprite, BathStep::brush},     {sprayBottleSprite, BathStep::bottle}, {right.plug, BathStep::rightPlug},
      {left.plug, BathStep::leftPlug},    {towelSprite, BathStep::towel},
  };
  for (const auto& row : answering) makeTappable({row.target}, [this, step = row.step] { return bathStep == step; });
  makeTappable({showerSprite}, [this] { return bathStep == BathStep::shower || bathStep == BathStep::rinse; });
  return true;
}

void Bath::SetTools() {
  const float streamX = float(scaleX * 0.8), streamY = float(scaleY * 0.8);
  const float tapX = 0.5f * scaleX, tapY = 0.5f * scaleY;
  // Tubs stretch with the window; the twins sit between their back (z 0) and front (z 2).
  // No water yet: the water and the streams start hidden.
  const SpriteRow tools[] = {
      {&tableSprite, "Table_1_1-ipad.png", {504, 275}, scaleMin, scaleMin, 0},
      {&left.tubFront, "Bath_Tubs_1_1-ipad.png", {270, 210}, scaleX, scaleY, 2},
      {&left.tubBack, "Bath_Tubs_1_2-ipad.png", {270, 210}, scaleX, scaleY, 0},
      {&right.tubFront, "Bath_Tubs_1_1-ipad.png", {740, 210}, scaleX, scaleY, 2},
      {&right.tubBack, "Bath_Tubs_1_2-ipad.png", {740, 210}, scaleX, scaleY, 0},
      {&left.stream, "Nal_1_2-ipad.png", {368, 269}, streamX, streamY, 0, false},
      {&right.stream, "Nal_1_2-ipad.png", {843, 269}, streamX, streamY, 0, false},
      {&left.tap, "Nal_1_1-ipad.png", {382, 283}, tapX, tapY, 0},
      {&right.tap, "Nal_1_1-ipad.png", {852, 283}, tapX, tapY, 0},
      {&brushSprite, "Brush_1_1-ipad.png", {502, 314}, scaleMin, scaleMin, 0},
      {&sprayBottleSprite, "Bottle_2_1-ipad.png", {440, 395}, scaleMin, scaleMin, 0},
      {&tableBottleSprite, "Bottle_1_1-ipad.png", {505, 403}, scaleMin, scaleMin, 0},
      {&showerIconSprite, "Icon_Shawer_1_1-ipad.png", {595, 380}, scaleMin, scaleMin, 0},
      {&left.water, "Bath_Tubs_In_Water_1_3-ipad.png", {273, 278}, scaleX, scaleY, 0, false},
      {&right.water, "Bath_Tubs_In_Water_1_3-ipad.png", {732, 278}, scaleX, scaleY, 0, false},
      {&left.plug, "Bath_Tub_Lock_1_1-ipad.png", {400, 195}, scaleMin, scaleMin, 3},
      {&right.plug, "Bath_Tub_Lock_2_1-ipad.png", {900, 195}, scaleMin, scaleMin, 3},
      {&showerSprite, kShowerPicture, {796, 497}, scaleMin, scaleMin, 3, false},
      {&arrowSprite, "Arrow_1_1-ipad.png", {889, 405}, scaleMin, scaleMin, 50},
  };
  addSprites(tools);

  // The towel hangs beside Next as the room drew it, so on a wider view it goes to the
  // corner with the button instead of closing over it.
  keepAtCorner(towelSprite, {960, 560});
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

void Bath::pointArrowAtNextTwin(bool Twin::*flag) {
  for (Twin* twin : {&left, &right}) {
    if (twin->*flag) continue;
    arrowSprite->setVisible(true);
    pointArrowAt(twin->hitBox->getPosition() + Vec2(0, 80 * scaleMin));
    return;
  }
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
  arrowSprite->setPosition(GetCornerPosition({863, 510}));  // beside the towel, wherever it hangs
  Arrow_MoveUpDown();
}

// Scheduled when the bottle is released with both twins soaped (step 4). A bottle
// pressed again in the 2 s window and held past it schedules another one when it is
// released; by then the bath has moved on, and that one must not set it back.
void Bath::DelayOnArrow() {
  if (bathStep != BathStep::bottle) return;
  arrowSprite->setVisible(true);
  pointArrowAtShower();
  bathStep = BathStep::rinse;
}

// The tap's water sound ends after 1.5 s. Stopping all effects also silences a shower
// started within that time (its spray goes on): kept, the child hardly notices.
void Bath::RemoveNalWater1() {
  stopEffects();
  left.stream->setVisible(false);
}

void Bath::RemoveNalWater2() {
  stopEffects();
  right.stream->setVisible(false);
}

// ── touches: helpers ─────────────────────────────────────────────────────────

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

void Bath::placeHitBoxesOnHeads() {
  left.hitBox->setPosition(GetPosition(kLeftHead));
  right.hitBox->setPosition(GetPosition(kRightHead));
}

void Bath::placeHitBoxesOnBodies() {
  left.hitBox->setPosition(GetPosition(kLeftBody));
  right.hitBox->setPosition(GetPosition(kRightBody));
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

// ── touches: presses ─────────────────────────────────────────────────────────

void Bath::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  storeTouchPoint(touches);
  TouchOnSprite();
}

void Bath::TouchOnSprite() {
  if (touched(right.hitBox) && bathStep == BathStep::rightTap)
    openTap(right, BathItem::rightTap, BathStep::leftTap, "RemoveNalWater2", &Bath::RemoveNalWater2);
  if (touched(left.hitBox) && bathStep == BathStep::leftTap)
    openTap(left, BathItem::leftTap, BathStep::shower, "RemoveNalWater1", &Bath::RemoveNalWater1);
  // The first pass takes the shower from its icon (or the hidden shower itself).
  if ((touched(showerIconSprite) || touched(showerSprite)) && bathStep == BathStep::shower) takeShower();
  if (touched(brushSprite) && bathStep == BathStep::brush) dragItem = BathItem::brush;
  // The bottle is taken also while hidden, during the 2 s before the rinse starts.
  if (touched(sprayBottleSprite) && bathStep == BathStep::bottle) takeBottle();
  // The rinse takes the shower itself: the icon is gone.
  if (touched(showerSprite) && bathStep == BathStep::rinse) takeShowerAgain();
  if (touched(right.plug) && bathStep == BathStep::rightPlug) {
    pullPlug(right, "Bath_Tub_Lock_2_2-ipad.png", {815, 80});
    pointArrowAt(GetPosition(400, 223));  // above the left plug
    bathStep = BathStep::leftPlug;
  }
  if (touched(left.plug) && bathStep == BathStep::leftPlug) {
    showerSprite->setVisible(false);
    pullPlug(left, "Bath_Tub_Lock_1_2-ipad.png", {300, 80});
    pointArrowAtTowel();  // the arrow turns to point at the towel
    bathStep = BathStep::towel;
  }
  if (touched(towelSprite) && bathStep == BathStep::towel) dragItem = BathItem::towel;
}

// Fills the twin's tub; the water sound stops after 1.5 s (`drained`).
void Bath::openTap(Twin& twin, BathItem item, BathStep next, const char* timer, void (Bath::*drained)()) {
  playSound("Water_1.mp3");
  dragItem = item;
  twin.water->setVisible(true);
  twin.water->setLocalZOrder(1);  // above the twin, who shares z-order 1
  twin.stream->setVisible(true);
  bathStep = next;
  scheduleOnce([this, drained](float) { (this->*drained)(); }, 1.5f, timer);
}

void Bath::takeShower() {
  playSound("Water_1.mp3", true);
  newShowerSpray();
  placeSprayUnderShower();
  dragItem = BathItem::shower;
  showerIconSprite->setVisible(false);
  showerSprite->setVisible(true);
  pointArrowAtShower();
}

void Bath::takeBottle() {
  playSound("Spray.mp3", true);
  dragItem = BathItem::bottle;
}

void Bath::takeShowerAgain() {
  newShowerSpray();
  placeSprayUnderShower();
  playSound("Water_1.mp3", true);
  dragItem = BathItem::rinse;
}

// Drains the twin's tub: the plug shows pulled, lying at `pulledDesign`.
void Bath::pullPlug(Twin& twin, const char* pulledPicture, Vec2 pulledDesign) {
  twin.plug->setTexture(pulledPicture);
  twin.water->runAction(FadeTo::create(4, 0));
  twin.plug->setPosition(GetPosition(pulledDesign));
}

// ── touches: drags ───────────────────────────────────────────────────────────

void Bath::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  Vec2 p = touchLocation(touches);
  if (dragItem == BathItem::shower) showerOver(p, &Twin::showered, false);
  if (dragItem == BathItem::brush) brushOver(p);
  // The hidden bottle held past its 2 s window (step 5) soaps nobody and moves no arrow.
  if (dragItem == BathItem::bottle && bathStep == BathStep::bottle) bottleOver(p);
  if (dragItem == BathItem::rinse) showerOver(p, &Twin::rinsed, true);
  if (dragItem == BathItem::towel && bathStep == BathStep::towel) towelOver(p);
}

void Bath::moveShower(Vec2 p, bool Twin::*pass) {
  placeSprayUnderShower();  // where the shower was: the spray trails by one move
  showerSprite->setPosition(p);
  placeHitBoxesOnHeads();
  // Restarted on every move event.
  for (Twin* twin : {&left, &right}) {
    if (twin->*pass) continue;
    pointArrowAt(twin->hitBox->getPosition() + Vec2(0, 80 * scaleMin));
    break;
  }
}

// The rinse has no not-yet guard: each move over a twin starts another 2 s fade of the
// foam.
void Bath::showerOver(Vec2 p, bool Twin::*pass, bool rinsing) {
  moveShower(p, pass);
  Rect spray = sprayRect(showerSprite);
  for (Twin* twin : {&left, &right}) {
    if (!reaches(spray, twin->hitBox)) continue;
    twin->*pass = true;
    if (rinsing) twin->bubbles->runAction(FadeTo::create(2, 0));
  }
}

void Bath::brushOver(Vec2 p) {
  brushSprite->stopAllActions();  // ends every pulse
  brushSprite->setLocalZOrder(10);
  brushSprite->setPosition(p);
  placeHitBoxesOnBodies();
  Rect brush = brushSprite->getBoundingBox();
  for (Twin* twin : {&left, &right}) {
    if (!reaches(brush, twin->hitBox) || twin->scrubbed) continue;
    twin->scrubOverlay->runAction(FadeTo::create(4, 0));
    if (twin == &right) log("111111");
    twin->scrubbed = true;
  }
}

void Bath::bottleOver(Vec2 p) {
  sprayBottleSprite->setRotation(-45);
  sprayBottleSprite->setLocalZOrder(10);
  sprayBottleSprite->setPosition(p);
  placeHitBoxesOnHeads();
  pointArrowAtNextTwin(&Twin::soaped);
  Rect spray = sprayRect(sprayBottleSprite);  // the box as rotated
  for (Twin* twin : {&left, &right}) {
    if (!reaches(spray, twin->hitBox)) continue;
    twin->soaped = true;
    twin->bubbles->setVisible(true);
  }
}

void Bath::towelOver(Vec2 p) {
  placeHitBoxesOnBodies();
  towelSprite->setLocalZOrder(10);
  towelSprite->setPosition(p);
  // Every move shows the first rub frame again, until the rub's next frame change.
  towelSprite->setTexture("Towel_1_4-ipad.png");
  Rect towel = towelRect();
  arrowSprite->setVisible(false);
  for (Twin* twin : {&left, &right}) {
    if (!reaches(towel, twin->hitBox) || twin->dried) continue;
    twin->dried = true;
    rubWithTowel(towelSprite);  // for the second twin, beside the first rub if it still runs
    runFrameAnimation(twin->baby, {twin->picture, twin->rubbedPicture}, 0.5f, "animation2", kPlayForever);
  }
}

// ── touches: releases ────────────────────────────────────────────────────────

void Bath::onTouchesEnded(const std::vector<Touch*>&, Event*) {
  // The taps released: on to the left tap (its hit box has not moved yet), then the shower.
  if (dragItem == BathItem::rightTap && bathStep == BathStep::leftTap)
    pointArrowAt(left.hitBox->getPosition() + Vec2(0, 100 * scaleMin));
  if (dragItem == BathItem::leftTap && bathStep == BathStep::shower)
    pointArrowAt(showerIconSprite->getPosition() + Vec2(0, 100 * scaleMin));
  if (dragItem == BathItem::shower) releaseShower();
  if (dragItem == BathItem::brush) releaseBrush();
  if (dragItem == BathItem::bottle) releaseBottle();
  if (dragItem == BathItem::rinse) releaseRinse();
  if (dragItem == BathItem::towel) releaseTowel();
  dragItem = BathItem::none;
}

void Bath::returnShower() {
  if (showerSpray) showerSpray->setVisible(false);  // stays in the layer until the next pass
  stopEffects();
  showerSprite->setPosition(showerHome);
  showerSprite->setTexture(kShowerPicture);
}

// Both passes end alike: the shower goes home, and until both twins were reached the
// arrow points at it again.
bool Bath::returnShowerAfter(bool Twin::*pass) {
  returnShower();
  if (both(pass)) return true;
  pointArrowAtShower();
  return false;
}

void Bath::releaseShower() {
  if (!returnShowerAfter(&Twin::showered)) return;
  bathStep = BathStep::brush;
  arrowSprite->setVisible(false);  // the pulsing brush is the hint now
  brushSprite->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
}

void Bath::releaseBrush() {
  brushSprite->setPosition(brushHome);  // its z-order stays 10
  if (!both(&Twin::scrubbed)) {
    // Added beside any pulse still running; the next move stops them all.
    brushSprite->runAction(makePulse(float(scaleMin * 1.1), scaleMin));
    return;
  }
  brushSprite->setVisible(false);
  bathStep = BathStep::bottle;
  arrowSprite->setVisible(true);
  pointArrowAt(sprayBottleSprite->getPosition() + Vec2(0, 100 * scaleMin));
}

// Released after the rinse began (held past the 2 s window): the arrow stays on what
// is next.
void Bath::releaseBottle() {
  stopEffects();
  sprayBottleSprite->setRotation(0);
  sprayBottleSprite->setPosition(bottleHome);
  if (bathStep != BathStep::bottle) return;
  if (!both(&Twin::soaped)) {
    pointArrowAt(sprayBottleSprite->getPosition() + Vec2(0, 100 * scaleMin));
    return;
  }
  arrowSprite->setVisible(false);
  sprayBottleSprite->setVisible(false);
  // Let the foam be seen for 2 s before the rinse; a pending one is not doubled.
  scheduleOnce([this](float) { DelayOnArrow(); }, 2.0f, "DelayOnArrow");
}

void Bath::releaseRinse() {
  if (!returnShowerAfter(&Twin::rinsed)) return;
  bathStep = BathStep::rightPlug;
  arrowSprite->setVisible(true);
  pointArrowAt(GetPosition(887, 225));  // above the right plug
}

// The rub stops on release and the twins it reached show their first picture again.
void Bath::releaseTowel() {
  towelSprite->setPosition(towelHome);  // its z-order stays 10
  towelSprite->stopAllActions();
  towelSprite->setTexture(kTowelPicture);
  if (!both(&Twin::dried)) {
    arrowSprite->setVisible(true);
    pointArrowAtTowel();
  }
  for (Twin* twin : {&left, &right}) {
    if (!twin->dried) continue;
    twin->baby->setTexture(twin->picture);
    twin->baby->stopAllActions();
  }
  if (both(&Twin::dried)) {
    bathStep = BathStep::done;
    nextButton->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
  }
}
