#include "scenes/Eat.h"

#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"
#include "engine/Animation.h"
#include "engine/Log.h"

using namespace engine;

namespace {


// Where the hidden mouth targets sit between drags.
constexpr Vec2 kGirlMouth(135, 396);
constexpr Vec2 kBoyMouth(864, 416);
// While the boy's spoon is dragged the girl's target is borrowed for his mouth.
constexpr Vec2 kBoyMouthForSpoon(864, 415);
// Where an item rests once it reached a mouth.
constexpr Vec2 kGirlSpoonAtMouth(101, 407);
constexpr Vec2 kBoySpoonAtMouth(892, 420);
constexpr Vec2 kGirlBottleAtMouth(186, 406);
constexpr Vec2 kBoyBottleAtMouth(916, 421);

}  // namespace

// ── layout ───────────────────────────────────────────────────────────────────────

bool Eat::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground("Pg_5_BG_1_1-ipad.jpg");
  addBackNext(Vec2(125, 625), Vec2(855, 625));

  // The girl's mess pictures are drawn at twice the size and shown at half scale.
  const float half = 0.5f * scaleMin;
  const SpriteRow room[] = {
      {&girlSprite, "Pink_Hair_Charter_1_1-ipad.png", {145, 360}, scaleMin, scaleMin, 2, true},
      {&girlSpoonMessSprite, "Pink_Hair_Charter_1_3-ipad.png", {145, 360}, half, half, 2, false},
      {&girlMilkMessSprite, "Pink_Hair_Charter_1_4-ipad.png", {145, 360}, half, half, 2, false},
      {&boySprite, "Blue_Hair_Charter_2_1-ipad.png", {855, 370}, scaleMin, scaleMin, 2, true},
      {&boySpoonMessSprite, "Blue_Hair_Charter_2_3-ipad.png", {855, 370}, scaleMin, scaleMin, 2, false},
      {&boyMilkMessSprite, "Blue_Hair_Charter_2_4-ipad.png", {855, 370}, scaleMin, scaleMin, 2, false},
      {&centrePictureSprite, "Pg_C_Baby_1_1-ipad.png", {500, 400}, float(scaleMin * 0.9), float(scaleMin * 0.9), 0, true},
      {&tableSprite, "Pg_5_Table_5_1-ipad.png", {500, 175}, scaleX, scaleY, 0, true},
      {&girlChairSprite, "Pink_Chair_1_1-ipad.png", {150, 255}, scaleX, scaleY, 0, true},
      {&boyChairSprite, "Blue_Chair_1_1-ipad.png", {850, 250}, scaleX, scaleY, 0, true},
      {&girlChairFrontSprite, "Pink_Chair_2_1-ipad.png", {150, 255}, scaleX, scaleY, 3, true},
      {&boyChairFrontSprite, "Blue_Chair_2_1-ipad.png", {850, 250}, scaleX, scaleY, 3, true},
  };
  addSprites(room);

  AddItems();
  feedStep = 0;
  return true;
}

// The things on and around the table. The bowls (4) cover a dragged bottle or paper
// napkin (3), and the spoons (5) draw above everything.
void Eat::AddItems() {
  const SpriteRow items[] = {
      {&girlNapkinSprite, "Napkin_1_2-ipad.png", {172, 290}, scaleMin, scaleMin, 3, true},
      {&boyNapkinSprite, "Napkin_2_2-ipad.png", {825, 305}, scaleMin, scaleMin, 3, true},
      {&napkinBoxSprite, "Box_1_1-ipad.png", {520, 355}, scaleMin, scaleMin, 3, true},
      {&paperNapkinSprite, "Paper_Napkin_1_1-ipad.png", {520, 355}, scaleMin, scaleMin, 3, false},
      {&girlBottleSprite, "Milk_Bottle_1_1-ipad.png", {370, 350}, scaleMin, scaleMin, 3, true},
      {&boyBottleSprite, "Milk_Bottle_1_2-ipad.png", {650, 350}, scaleMin, scaleMin, 3, true},
      {&girlBowlSprite, "Eating_Bowl_1_1-ipad.png", {380, 290}, scaleMin, scaleMin, 4, true},
      {&boyBowlSprite, "Eating_Bowl_2_1-ipad.png", {590, 280}, scaleMin, scaleMin, 4, true},
      {&girlSpoonSprite, "Spoon_1_2-ipad.png", {345, 320}, scaleMin, scaleMin, 5, true},
      {&boySpoonSprite, "Spoon_2_1-ipad.png", {621, 310}, scaleMin, scaleMin, 5, true},
      {&girlMouthTarget, "50_50.png", kGirlMouth, scaleMin, scaleMin, 3, false},
      {&boyMouthTarget, "50_50.png", kBoyMouth, scaleMin, scaleMin, 3, false},
  };
  addSprites(items);

  pulse(girlNapkinSprite);
  girlSpoonHome = girlSpoonSprite->getPosition();
  boySpoonHome = boySpoonSprite->getPosition();
  girlBottleHome = girlBottleSprite->getPosition();
  boyBottleHome = boyBottleSprite->getPosition();
}

// ── touches ──────────────────────────────────────────────────────────────────────

void Eat::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  storeTouchPoint(touches);
  girlLaughedThisTouch = boyLaughedThisTouch = false;
  TouchOnSprite();
}

// Eight independent tests on the same touchPoint, in this order; no else between them.
// Only the current step's item reacts. The napkin taps make no sound.
void Eat::TouchOnSprite() {
  if (touched(girlNapkinSprite) && feedStep == 0) {
    girlNapkinSprite->stopAllActions();
    girlNapkinSprite->setTexture("Napkin_1_1-ipad.png");
    pulse(boyNapkinSprite);
    feedStep = 1;
  }
  if (touched(boyNapkinSprite) && feedStep == 1) {
    boyNapkinSprite->stopAllActions();
    boyNapkinSprite->setTexture("Napkin_2_1-ipad.png");
    pulse(girlSpoonSprite);
    feedStep = 2;
  }
  if (touched(girlSpoonSprite) && feedStep == 2) dragItem = 1;
  if (touched(boySpoonSprite) && feedStep == 3) dragItem = 2;
  // At the first wipe the hidden paper napkin, wherever it was left, picks up too.
  if ((touched(napkinBoxSprite) || touched(paperNapkinSprite)) && feedStep == 4) dragItem = 3;
  if (touched(girlBottleSprite) && feedStep == 5) dragItem = 4;
  if (touched(boyBottleSprite) && feedStep == 6) dragItem = 5;
  if (touched(napkinBoxSprite) && feedStep == 7) dragItem = 6;
}

// The held item follows the finger; the drop tests run at every move event.
void Eat::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  Vec2 p = touchLocation(touches);
  log("Move  X=%f ,Y=%f", p.x, p.y);

  if (dragItem == 1 && feedStep == 2) {
    girlSpoonSprite->stopAllActions();
    girlSpoonSprite->setPosition(p);
    if (hits(girlMouthTarget, probeSquare(girlSpoonSprite, 1.0f, 0.25f)))
      dropSpoonAtMouth(girlSpoonSprite, kGirlSpoonAtMouth, girlSpoonMessSprite, girlSprite,
                       "Pink_Hair_Charter_1_1-ipad.png", "Pink_Hair_Charter_1_2-ipad.png");
  }
  if (dragItem == 2 && feedStep == 3) {
    boySpoonSprite->stopAllActions();
    boySpoonSprite->setPosition(p);
    girlMouthTarget->setPosition(GetPosition(kBoyMouthForSpoon));
    if (hits(girlMouthTarget, probeSquare(boySpoonSprite, 0.25f, 0.25f)))
      dropSpoonAtMouth(boySpoonSprite, kBoySpoonAtMouth, boySpoonMessSprite, boySprite,
                       "Blue_Hair_Charter_2_1-ipad.png", "Blue_Hair_Charter_2_2-ipad.png");
  }
  if (dragItem == 3) {
    resetMouthTargets();
    paperNapkinSprite->setVisible(true);
    paperNapkinSprite->setPosition(p);
    Rect probe = probeSquare(paperNapkinSprite, 0.5f, 0.5f);
    if (hits(girlMouthTarget, probe)) wipeFace(girlSpoonMessSprite, girlSpoonMessWiped, girlLaughedThisTouch, true);
    if (hits(boyMouthTarget, probe)) wipeFace(boySpoonMessSprite, boySpoonMessWiped, boyLaughedThisTouch, true);
  }
  if (dragItem == 4 && feedStep == 5) {
    resetMouthTargets();
    girlBottleSprite->stopAllActions();
    girlBottleSprite->setPosition(p);
    girlBottleSprite->setRotation(-90);
    if (hits(girlMouthTarget, probeSquare(girlBottleSprite, 0.25f, 0.5f)))
      dropBottleAtMouth(girlBottleSprite, kGirlBottleAtMouth, girlMilkMessSprite, girlSprite,
                        "Pink_Hair_Charter_1_1-ipad.png", "Pink_Hair_Charter_1_2-ipad.png");
  }
  if (dragItem == 5 && feedStep == 6) {
    resetMouthTargets();
    boyBottleSprite->stopAllActions();
    boyBottleSprite->setPosition(p);
    boyBottleSprite->setRotation(-90);
    if (hits(boyMouthTarget, probeSquare(boyBottleSprite, 0.25f, 0.5f)))
      dropBottleAtMouth(boyBottleSprite, kBoyBottleAtMouth, boyMilkMessSprite, boySprite,
                        "Blue_Hair_Charter_2_1-ipad.png", "Blue_Hair_Charter_2_2-ipad.png");
  }
  if (dragItem == 6) {
    resetMouthTargets();
    paperNapkinSprite->setVisible(true);
    paperNapkinSprite->setPosition(p);
    Rect probe = probeSquare(paperNapkinSprite, 0.5f, 0.5f);
    if (hits(girlMouthTarget, probe)) wipeFace(girlMilkMessSprite, girlMilkMessWiped, girlLaughedThisTouch, true);
    // At the boy's mouth a wipe still running from the girl's face is not stopped: it
    // runs beside his; the touch end stops both.
    if (hits(boyMouthTarget, probe)) wipeFace(boyMilkMessSprite, boyMilkMessWiped, boyLaughedThisTouch, false);
  }
}

// Whatever was held goes home (or the wipe ends); dragItem is cleared at every end
// that reaches the scene.
void Eat::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  (void)touchLocation(touches);  // the end point is not needed

  if (dragItem == 1 && feedStep == 2) {
    pulse(girlSpoonSprite);
    girlSpoonSprite->runAction(Sequence::create({MoveTo::create(1.0f, girlSpoonHome)}));
  }
  if (dragItem == 2 && feedStep == 3) {
    pulse(boySpoonSprite);
    boySpoonSprite->runAction(Sequence::create({MoveTo::create(1.0f, boySpoonHome)}));
  }
  if (dragItem == 3) endWipe(4, girlSpoonMessWiped && boySpoonMessWiped, girlBottleSprite);
  if (dragItem == 4 && feedStep == 5) sendBottleHome(girlBottleSprite, girlBottleHome);
  if (dragItem == 5 && feedStep == 6) sendBottleHome(boyBottleSprite, boyBottleHome);
  if (dragItem == 6) endWipe(7, girlMilkMessWiped && boyMilkMessWiped, nextButton);
  dragItem = 0;
}

bool Eat::touched(Sprite* sprite) const { return sprite->getBoundingBox().containsPoint(touchPoint); }

// Starting a pulse never stops one already running on the node.
void Eat::pulse(Node* node) { node->runAction(makePulse(float(scaleMin * 0.9), scaleMin)); }

// The square reaches 20 points left of and below the probe point and is 20 × 20 at
// scaleMin; both offsets use scaleX, so on a wide window it sits a little further out.
// The mouth targets were placed with this square, so changing it would move the spot
// where a spoon or bottle snaps to the mouth at every window size.
Rect Eat::probeSquare(Sprite* item, float fx, float fy) const {
  Rect box = item->getBoundingBox();
  Vec2 probe(box.getMinX() + box.size.width * fx, box.getMinY() + box.size.height * fy);
  return Rect(probe.x - 20 * scaleX, probe.y - 20 * scaleX, 20 * scaleMin, 20 * scaleMin);
}

// The targets are hidden; their boxes count all the same.
bool Eat::hits(Sprite* target, const Rect& probe) const { return target->getBoundingBox().intersectsRect(probe); }

void Eat::resetMouthTargets() {
  girlMouthTarget->setPosition(GetPosition(kGirlMouth));
  boyMouthTarget->setPosition(GetPosition(kBoyMouth));
}

// Built anew at each start and cached as "animation1"; nothing reads the cache back.
void Eat::startEating(Sprite* twin, const char* firstPicture, const char* secondPicture) {
  Animation* animation = Animation::createWithFiles({firstPicture, secondPicture}, 0.2f);
  AnimationCache::getInstance().addAnimation(animation, "animation1");
  twin->runAction(RepeatForever::create(Sequence::create({Animate::create(animation)})));
}

void Eat::startWipe() {
  Animation* animation = Animation::createWithFiles(
      {"Paper_Napkin_1_1-ipad.png", "Paper_Napkin_1_2-ipad.png", "Paper_Napkin_1_3-ipad.png",
       "Paper_Napkin_1_4-ipad.png", "Paper_Napkin_1_5-ipad.png", "Paper_Napkin_1_6-ipad.png",
       "Paper_Napkin_1_7-ipad.png"},
      0.2f);
  AnimationCache::getInstance().addAnimation(animation, "animation1");
  paperNapkinSprite->runAction(RepeatForever::create(Sequence::create({Animate::create(animation)})));
}

// A wipe hit hides that face's mess. The first hit on a face in a touch starts the laugh
// and the wipe animation; later moves over the same face let them run: restarted at
// every move event, the laugh never got past its quiet start and the napkin piled up
// animations.
void Eat::wipeFace(Sprite* mess, bool& wiped, bool& laughedThisTouch, bool stopRunningWipe) {
  mess->setVisible(false);
  wiped = true;
  if (laughedThisTouch) return;
  laughedThisTouch = true;
  stopEffects();
  playSound("Laughing.mp3");
  if (stopRunningWipe) paperNapkinSprite->stopAllActions();
  startWipe();
}

// The end of a wipe drag: the napkin goes back into the box, which pulses again (on top
// of its running pulse). Once both faces are clean: one more laugh, the next step.
void Eat::endWipe(int wipeStep, bool bothWiped, Node* nextHint) {
  paperNapkinSprite->stopAllActions();
  if (feedStep == wipeStep) {
    paperNapkinSprite->setVisible(false);
    pulse(napkinBoxSprite);
  }
  if (bothWiped) {
    playSound("Laughing.mp3");  // over the wipe's laugh; nothing is stopped
    napkinBoxSprite->stopAllActions();
    feedStep = wipeStep + 1;
    pulse(nextHint);
    paperNapkinSprite->setVisible(false);
  }
}

// The spoon snaps to the mouth and the twin eats; touches stay off until TouchEnable1.
void Eat::dropSpoonAtMouth(Sprite* spoon, Vec2 mouthDesign, Sprite* mess, Sprite* twin,
                           const char* firstPicture, const char* secondPicture) {
  spoon->setPosition(GetPosition(mouthDesign));
  mess->setVisible(true);
  TouchEnable(false);
  scheduleOnce([this](float) { RemoveSpoon(); }, 1.0f, "RemoveSpoon");
  startEating(twin, firstPicture, secondPicture);
}

// The bottle stays turned at the mouth; touches stay off until RemoveBottle.
void Eat::dropBottleAtMouth(Sprite* bottle, Vec2 mouthDesign, Sprite* mess, Sprite* twin,
                            const char* firstPicture, const char* secondPicture) {
  bottle->setPosition(GetPosition(mouthDesign));
  startEating(twin, firstPicture, secondPicture);
  TouchEnable(false);
  mess->setVisible(true);
  scheduleOnce([this](float) { RemoveBottle(); }, 2.3f, "RemoveBottle");
}

// A bottle dropped away from the mouth: upright, home in 1.0 s, pulsing on the way.
void Eat::sendBottleHome(Sprite* bottle, Vec2 home) {
  bottle->setRotation(0);
  bottle->runAction(MoveTo::create(1.0f, home));
  pulse(bottle);
}

// ── timers ───────────────────────────────────────────────────────────────────────

// 1.0 s after a spoon hit: the twin cries as the spoon, now empty, goes home.
void Eat::RemoveSpoon() {
  if (feedStep == 2) {
    playSound("Crying.mp3");
    girlSpoonSprite->setTexture("Spoon_1_1-ipad.png");
    girlSpoonSprite->runAction(Sequence::create({MoveTo::create(1.0f, girlSpoonHome)}));
    scheduleOnce([this](float) { TouchEnable1(); }, 1.0f, "TouchEnable1");
  } else if (feedStep == 3) {
    playSound("Crying.mp3");
    boySpoonSprite->setTexture("Spoon_2_2-ipad.png");
    boySpoonSprite->runAction(Sequence::create({MoveTo::create(1.0f, boySpoonHome)}));
    scheduleOnce([this](float) { TouchEnable1(); }, 1.0f, "TouchEnable1");
  }
}

// 1.0 s after RemoveSpoon: touches back, the twin stops eating (on whichever frame it
// shows), the spoon is full again and the next hint pulses.
void Eat::TouchEnable1() {
  TouchEnable(true);
  if (feedStep == 2) {
    girlSprite->stopAllActions();
    girlSpoonSprite->setTexture("Spoon_1_2-ipad.png");
    pulse(boySpoonSprite);
    feedStep = 3;
  } else if (feedStep == 3) {
    boySprite->stopAllActions();
    boySpoonSprite->setTexture("Spoon_2_1-ipad.png");
    pulse(napkinBoxSprite);
    feedStep = 4;
  }
}

// 2.3 s after a bottle hit: the twin cries and stops drinking, touches come back, the
// bottle goes home upright and the next hint pulses at once.
void Eat::RemoveBottle() {
  if (feedStep == 5) {
    playSound("Crying.mp3");
    girlSprite->stopAllActions();
    TouchEnable(true);
    girlBottleSprite->setRotation(0);
    girlBottleSprite->runAction(MoveTo::create(1.0f, girlBottleHome));
    feedStep = 6;
    pulse(boyBottleSprite);
  } else if (feedStep == 6) {
    playSound("Crying.mp3");
    boySprite->stopAllActions();
    TouchEnable(true);
    boyBottleSprite->setRotation(0);
    boyBottleSprite->runAction(MoveTo::create(1.0f, boyBottleHome));
    feedStep = 7;
    pulse(napkinBoxSprite);
  }
}

// ── buttons ──────────────────────────────────────────────────────────────────────

void Eat::OnBack(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall();
  SceneManager::OnDressup();
}

void Eat::OnNext(Ref*) {
  stopEffects();
  playClick();
  SceneManager::OnPlay();
}
