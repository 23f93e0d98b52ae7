#include "scenes/Sleep.h"

#include "app/HintArrow.h"
#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/SceneRunner.h"

using namespace engine;

namespace {

// Runs a fresh animation of `frames` on `sprite`, cached as "animation1" (each one
// replaces the last; nothing reads them back). A single play leaves the last frame.
void animate(Sprite* sprite, const std::vector<std::string>& frames, float delay, bool forever) {
  Animation* animation = Animation::createWithFiles(frames, delay);
  AnimationCache::getInstance().addAnimation(animation, "animation1");
  Action* play = Animate::create(animation);
  sprite->runAction(forever ? static_cast<Action*>(RepeatForever::create(play)) : play);
}

}  // namespace

bool Sleep::init() {
  if (!initCommon()) return false;
  addRows(1, 2);
  animate(bookSprite, {"Reading_Book_1_1-ipad7.png", "Reading_Book_1_2-ipad7.png"}, 0.9f, true);
  addRows(3, 7);
  addBackNext(Vec2(125, 640), Vec2(855, 640));
  AddItems();
  pointArrowAt(leftHitBox);
  sleepStep = 0;
  return true;
}

// The bedroom, in order of creation (among equal z-orders the later draws on top):
// init() makes rows 1–2, starts the book, makes rows 3–7; AddItems() makes 8–10.
// The beds stand at z 0 under the twins at z 10.
void Sleep::addRows(int first, int last) {
  enum class Fit {
    Window,  // the background: window centre in window points, scaleX by scaleY
    ByAxes,  // scaleX by scaleY
    Min,     // scaleMin
    HitBox,  // 1.5 × scaleMin, multiplied in float
  };
  struct Row {
    Sprite* Sleep::*field;
    const char* picture;
    Vec2 design;
    Fit fit;
    int z;
    bool shown;
  };
  static const Row kLayout[] = {
      /* 1 */ {&Sleep::backgroundSprite, "Pg_7_BG_1_1-ipad.jpg", {}, Fit::Window, 0, true},
      /* 2 */ {&Sleep::bookSprite, "Reading_Book_1_1-ipad7.png", {850, 290}, Fit::ByAxes, 10, true},
      /* 3 */ {&Sleep::girlSprite, "Sleeaping_Girls_1_1-ipad.png", {250, 330}, Fit::Min, 10, true},
      /* 4 */ {&Sleep::boySprite, "Sleeping_Boy_1_1-ipad.png", {590, 330}, Fit::Min, 10, true},
      /* 5 */ {&Sleep::leftHitBox, "50_50.png", {91, 220}, Fit::HitBox, 3, false},
      /* 6 */ {&Sleep::rightHitBox, "50_50.png", {440, 220}, Fit::HitBox, 3, false},
      /* 7 */ {&Sleep::arrowSprite, "Arrow_1_1-ipad.png", {889, 405}, Fit::Min, 50, true},  // moved by init
      /* 8 */ {&Sleep::leftBedSprite, "Bed_1_1-ipad.png", {235, 215}, Fit::ByAxes, 0, true},
      /* 9 */ {&Sleep::rightBedSprite, "Bed_2_1-ipad.png", {580, 215}, Fit::ByAxes, 0, true},
      /* 10 */ {&Sleep::candleSprite, "Candal_1_1-ipad.png", {675, 615}, Fit::Min, 0, true},
  };
  for (int row = first; row <= last; ++row) {
    const Row& r = kLayout[row - 1];
    Sprite* sprite = nullptr;
    switch (r.fit) {
      case Fit::Window: sprite = addBackground(r.picture); break;
      case Fit::ByAxes: sprite = addSprite(r.picture, r.design, scaleX, scaleY, r.z, r.shown); break;
      case Fit::Min: sprite = addSprite(r.picture, r.design, scaleMin, r.z, r.shown); break;
      case Fit::HitBox: sprite = addSprite(r.picture, r.design, 1.5f * scaleMin, r.z, r.shown); break;
    }
    this->*r.field = sprite;
  }
}

void Sleep::AddItems() {
  addRows(8, 10);
  animate(candleSprite,
          {"Candal_1_1-ipad.png", "Candal_1_2-ipad.png", "Candal_1_3-ipad.png", "Candal_1_4-ipad.png",
           "Candal_1_5-ipad.png", "Candal_1_6-ipad.png"},
          0.2f, true);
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

  if (leftHitBox->getBoundingBox().containsPoint(q) && sleepStep == 0) {
    playSound("Laughing.mp3");
    animate(girlSprite,
            {"Sleeaping_Girls_1_1-ipad.png", "Sleeaping_Girls_1_2-ipad.png", "Sleeaping_Girls_1_3-ipad.png",
             "Sleeaping_Girls_1_4-ipad.png"},
            0.3f, false);
    arrowSprite->stopAllActions();
    pointArrowAt(rightHitBox);
    sleepStep = 1;
  }
  if (rightHitBox->getBoundingBox().containsPoint(q) && sleepStep == 1) {
    playSound("Laughing.mp3");
    animate(boySprite,
            {"Sleeping_Boy_1_1-ipad.png", "Sleeping_Boy_1_2-ipad.png", "Sleeping_Boy_1_3-ipad.png",
             "Sleeping_Boy_1_4-ipad.png"},
            0.3f, false);
    arrowSprite->setVisible(false);
    nextButton->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
    sleepStep = 2;
  }
}

void Sleep::OnBack(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall();
  SceneManager::OnPlay();
}

void Sleep::OnNext(Ref*) {
  stopEffects();
  playClick();
  SceneManager::OnLose();
}
