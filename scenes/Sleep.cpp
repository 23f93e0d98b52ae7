#include "scenes/Sleep.h"

#include "app/HintArrow.h"
#include "engine/Log.h"
#include "engine/SceneRunner.h"
#include "scenes/Backgrounds.h"

using namespace engine;

namespace {
// Each animation here is cached as "animation1" (each one replaces the last).
constexpr const char* kCacheName = "animation1";
}  // namespace

// The bedroom, in order of creation (among equal z-orders the later draws on top):
// the background, the book (its animation starts before the rest is made), the twins,
// the hit boxes and the arrow (moved by init); AddItems() makes the beds and the
// candle. The beds stand at z 0 under the twins at z 10.
bool Sleep::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground(kBedroomBackground);
  const SpriteRow book[] = {{&bookSprite, "Reading_Book_1_1-ipad7.png", {850, 290}, scaleX, scaleY, 10}};
  addSprites(book);
  runFrameAnimation(bookSprite, {"Reading_Book_1_1-ipad7.png", "Reading_Book_1_2-ipad7.png"}, 0.9f, kCacheName,
                    kPlayForever);
  const float hitBox = 1.5f * scaleMin;
  const SpriteRow room[] = {
      {&girlSprite, "Sleeaping_Girls_1_1-ipad.png", {250, 330}, scaleMin, scaleMin, 10},
      {&boySprite, "Sleeping_Boy_1_1-ipad.png", {590, 330}, scaleMin, scaleMin, 10},
      {&leftHitBox, "50_50.png", {91, 220}, hitBox, hitBox, 3, false},
      {&rightHitBox, "50_50.png", {440, 220}, hitBox, hitBox, 3, false},
      {&arrowSprite, "Arrow_1_1-ipad.png", {889, 405}, scaleMin, scaleMin, 50},
  };
  addSprites(room);
  addBackNext(Vec2(125, 640), Vec2(855, 640));
  AddItems();
  pointArrowAt(leftHitBox);
  sleepStep = 0;
  makeTappable({leftHitBox}, [this] { return sleepStep == 0; });  // the girl first, then the boy
  makeTappable({rightHitBox}, [this] { return sleepStep == 1; });
  return true;
}

void Sleep::AddItems() {
  const SpriteRow furniture[] = {
      {&leftBedSprite, "Bed_1_1-ipad.png", {235, 215}, scaleX, scaleY, 0},
      {&rightBedSprite, "Bed_2_1-ipad.png", {580, 215}, scaleX, scaleY, 0},
      {&candleSprite, "Candal_1_1-ipad.png", {675, 615}, scaleMin, scaleMin, 0},
  };
  addSprites(furniture);
  runFrameAnimation(candleSprite,
                    {"Candal_1_1-ipad.png", "Candal_1_2-ipad.png", "Candal_1_3-ipad.png", "Candal_1_4-ipad.png",
                     "Candal_1_5-ipad.png", "Candal_1_6-ipad.png"},
                    0.2f, kCacheName, kPlayForever);
}

// The bob here is 20 × scaleY (the bath's is 20 × scaleMin).
void Sleep::Arrow_Move() { runHintArrow(arrowSprite, Vec2(0, 20 * scaleY)); }

void Sleep::pointArrowAt(Sprite* hitBox) {
  Vec2 box = hitBox->getPosition();
  arrowSprite->setPosition(box.x, box.y + 70 * scaleY);
  Arrow_Move();
}

// The layer sits at the window origin unscaled, so the GL point is the layer point.
// Girl first, then boy, as independent tests: the boy's box only counts once she sleeps.
void Sleep::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  Vec2 q = SceneRunner::getInstance().convertToGL(touches.front()->getLocationInView());
  log("X=%f ,Y=%f", q.x, q.y);
  Vec2 world = convertToWorldSpace(q);
  log("BGLOCATION : X=%f ,Y=%f", world.x, world.y);

  if (leftHitBox->getTouchBox().containsPoint(world) && sleepStep == 0) {
    playSound("Laughing.mp3");
    runFrameAnimation(girlSprite,
                      {"Sleeaping_Girls_1_1-ipad.png", "Sleeaping_Girls_1_2-ipad.png", "Sleeaping_Girls_1_3-ipad.png",
                       "Sleeaping_Girls_1_4-ipad.png"},
                      0.3f, kCacheName, 1);
    arrowSprite->stopAllActions();
    pointArrowAt(rightHitBox);
    sleepStep = 1;
  }
  if (rightHitBox->getTouchBox().containsPoint(world) && sleepStep == 1) {
    playSound("Laughing.mp3");
    runFrameAnimation(boySprite,
                      {"Sleeping_Boy_1_1-ipad.png", "Sleeping_Boy_1_2-ipad.png", "Sleeping_Boy_1_3-ipad.png",
                       "Sleeping_Boy_1_4-ipad.png"},
                      0.3f, kCacheName, 1);
    arrowSprite->setVisible(false);
    nextButton->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
    sleepStep = 2;
  }
}
