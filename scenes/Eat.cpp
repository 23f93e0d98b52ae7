#include "scenes/Eat.h"

// Index
//   layout .... init, AddItems
//   touches ... presses (TouchOnSprite), drags (one per item), releases, the drop and wipe
//               pieces
//   timers .... RemoveSpoon, TouchEnable1, RemoveBottle
// Back and Next go where the scene table says (app/scenes.tsv).

#include "engine/Log.h"
#include "scenes/Backgrounds.h"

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
  girl.picture = "Pink_Hair_Charter_1_1-ipad.png";
  girl.eatingPicture = "Pink_Hair_Charter_1_2-ipad.png";
  girl.fullSpoonPicture = "Spoon_1_2-ipad.png";
  girl.emptySpoonPicture = "Spoon_1_1-ipad.png";
  boy.picture = "Blue_Hair_Charter_2_1-ipad.png";
  boy.eatingPicture = "Blue_Hair_Charter_2_2-ipad.png";
  boy.fullSpoonPicture = "Spoon_2_1-ipad.png";
  boy.emptySpoonPicture = "Spoon_2_2-ipad.png";
  backgroundSprite = addBackground(kKitchenBackground);
  addBackNext(Vec2(125, 625), Vec2(855, 625));

  // The girl's mess pictures are drawn at twice the size and shown at half scale.
  const float half = 0.5f * scaleMin;
  const float centre = float(scaleMin * 0.9);
  const SpriteRow room[] = {
      {&girl.sprite, girl.picture, {145, 360}, scaleMin, scaleMin, 2, true},
      {&girl.spoonMess, "Pink_Hair_Charter_1_3-ipad.png", {145, 360}, half, half, 2, false},
      {&girl.milkMess, "Pink_Hair_Charter_1_4-ipad.png", {145, 360}, half, half, 2, false},
      {&boy.sprite, boy.picture, {855, 370}, scaleMin, scaleMin, 2, true},
      {&boy.spoonMess, "Blue_Hair_Charter_2_3-ipad.png", {855, 370}, scaleMin, scaleMin, 2, false},
      {&boy.milkMess, "Blue_Hair_Charter_2_4-ipad.png", {855, 370}, scaleMin, scaleMin, 2, false},
      {&centrePictureSprite, "Pg_C_Baby_1_1-ipad.png", {500, 400}, centre, centre, 0, true},
      {&tableSprite, "Pg_5_Table_5_1-ipad.png", {500, 175}, scaleX, scaleY, 0, true},
      {&girl.chair, "Pink_Chair_1_1-ipad.png", {150, 255}, scaleX, scaleY, 0, true},
      {&boy.chair, "Blue_Chair_1_1-ipad.png", {850, 250}, scaleX, scaleY, 0, true},
      {&girl.chairFront, "Pink_Chair_2_1-ipad.png", {150, 255}, scaleX, scaleY, 3, true},
      {&boy.chairFront, "Blue_Chair_2_1-ipad.png", {850, 250}, scaleX, scaleY, 3, true},
  };
  addSprites(room);

  AddItems();
  feedStep = FeedStep::girlNapkin;
  // Each item answers in the steps TouchOnSprite takes it in; only then does its touch
  // area count against its neighbours' (spoons, bottles and the box lie close together).
  const struct {
    Node* item;
    FeedStep step;
  } answering[] = {
      {girl.napkin, FeedStep::girlNapkin},      {boy.napkin, FeedStep::boyNapkin},
      {girl.spoon, FeedStep::girlSpoon},        {boy.spoon, FeedStep::boySpoon},
      {paperNapkinSprite, FeedStep::firstWipe}, {girl.bottle, FeedStep::girlBottle},
      {boy.bottle, FeedStep::boyBottle},
  };
  for (const auto& row : answering) makeTappable({row.item}, [this, step = row.step] { return feedStep == step; });
  makeTappable({napkinBoxSprite},
               [this] { return feedStep == FeedStep::firstWipe || feedStep == FeedStep::secondWipe; });
  return true;
}

// The things on and around the table. The bowls (4) cover a dragged bottle or paper
// napkin (3), and the spoons (5) draw above everything.
void Eat::AddItems() {
  const SpriteRow items[] = {
      {&girl.napkin, "Napkin_1_2-ipad.png", {172, 290}, scaleMin, scaleMin, 3, true},
      {&boy.napkin, "Napkin_2_2-ipad.png", {825, 305}, scaleMin, scaleMin, 3, true},
      {&napkinBoxSprite, "Box_1_1-ipad.png", {520, 355}, scaleMin, scaleMin, 3, true},
      {&paperNapkinSprite, "Paper_Napkin_1_1-ipad.png", {520, 355}, scaleMin, scaleMin, 3, false},
      {&girl.bottle, "Milk_Bottle_1_1-ipad.png", {370, 350}, scaleMin, scaleMin, 3, true},
      {&boy.bottle, "Milk_Bottle_1_2-ipad.png", {650, 350}, scaleMin, scaleMin, 3, true},
      {&girl.bowl, "Eating_Bowl_1_1-ipad.png", {380, 290}, scaleMin, scaleMin, 4, true},
      {&boy.bowl, "Eating_Bowl_2_1-ipad.png", {590, 280}, scaleMin, scaleMin, 4, true},
      {&girl.spoon, girl.fullSpoonPicture, {345, 320}, scaleMin, scaleMin, 5, true},
      {&boy.spoon, boy.fullSpoonPicture, {621, 310}, scaleMin, scaleMin, 5, true},
      {&girl.mouthTarget, "50_50.png", kGirlMouth, scaleMin, scaleMin, 3, false},
      {&boy.mouthTarget, "50_50.png", kBoyMouth, scaleMin, scaleMin, 3, false},
  };
  addSprites(items);

  pulse(girl.napkin);
  for (Twin* twin : {&girl, &boy}) {
    twin->spoonHome = twin->spoon->getPosition();
    twin->bottleHome = twin->bottle->getPosition();
  }
}

// ── touches ──────────────────────────────────────────────────────────────────────

void Eat::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  storeTouchPoint(touches);
  girl.laughedThisTouch = boy.laughedThisTouch = false;
  TouchOnSprite();
}

// Eight independent tests on the same touchPoint, in this order; no else between them.
// Only the current step's item reacts. The napkin taps make no sound.
void Eat::TouchOnSprite() {
  if (touched(girl.napkin) && feedStep == FeedStep::girlNapkin)
    putOnNapkin(girl.napkin, "Napkin_1_1-ipad.png", boy.napkin, FeedStep::boyNapkin);
  if (touched(boy.napkin) && feedStep == FeedStep::boyNapkin)
    putOnNapkin(boy.napkin, "Napkin_2_1-ipad.png", girl.spoon, FeedStep::girlSpoon);
  if (touched(girl.spoon) && feedStep == FeedStep::girlSpoon) dragItem = FeedItem::girlSpoon;
  if (touched(boy.spoon) && feedStep == FeedStep::boySpoon) dragItem = FeedItem::boySpoon;
  // At the first wipe the hidden paper napkin, wherever it was left, picks up too.
  if ((touched(napkinBoxSprite) || touched(paperNapkinSprite)) && feedStep == FeedStep::firstWipe)
    dragItem = FeedItem::firstWipe;
  if (touched(girl.bottle) && feedStep == FeedStep::girlBottle) dragItem = FeedItem::girlBottle;
  if (touched(boy.bottle) && feedStep == FeedStep::boyBottle) dragItem = FeedItem::boyBottle;
  if (touched(napkinBoxSprite) && feedStep == FeedStep::secondWipe) dragItem = FeedItem::secondWipe;
}

void Eat::putOnNapkin(Sprite* napkin, const char* onPicture, Node* nextHint, FeedStep next) {
  napkin->stopAllActions();
  napkin->setTexture(onPicture);
  pulse(nextHint);
  feedStep = next;
}

// The held item follows the finger; the drop tests run at every move event.
void Eat::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  Vec2 p = touchLocation(touches);
  log("Move  X=%f ,Y=%f", p.x, p.y);
  if (dragItem == FeedItem::girlSpoon && feedStep == FeedStep::girlSpoon)
    dragSpoon(girl, p, 1.0f, kGirlSpoonAtMouth);
  if (dragItem == FeedItem::boySpoon && feedStep == FeedStep::boySpoon) dragSpoon(boy, p, 0.25f, kBoySpoonAtMouth);
  if (dragItem == FeedItem::firstWipe) dragWipe(p, &Twin::spoonMess, &Twin::spoonMessWiped, true);
  if (dragItem == FeedItem::girlBottle && feedStep == FeedStep::girlBottle) dragBottle(girl, p, kGirlBottleAtMouth);
  if (dragItem == FeedItem::boyBottle && feedStep == FeedStep::boyBottle) dragBottle(boy, p, kBoyBottleAtMouth);
  // At the boy's mouth a wipe still running from the girl's face is not stopped: it
  // runs beside his; the touch end stops both.
  if (dragItem == FeedItem::secondWipe) dragWipe(p, &Twin::milkMess, &Twin::milkMessWiped, false);
}

// Both spoons are tested against the girl's mouth target: while the boy's spoon is
// dragged it is borrowed for his mouth.
void Eat::dragSpoon(Twin& twin, Vec2 p, float probeX, Vec2 atMouth) {
  twin.spoon->stopAllActions();
  twin.spoon->setPosition(p);
  if (&twin == &boy) girl.mouthTarget->setPosition(GetPosition(kBoyMouthForSpoon));
  if (hits(girl.mouthTarget, probeSquare(twin.spoon, probeX, 0.25f))) dropSpoonAtMouth(twin, atMouth);
}

void Eat::dragBottle(Twin& twin, Vec2 p, Vec2 atMouth) {
  resetMouthTargets();
  twin.bottle->stopAllActions();
  twin.bottle->setPosition(p);
  twin.bottle->setRotation(-90);
  if (hits(twin.mouthTarget, probeSquare(twin.bottle, 0.25f, 0.5f))) dropBottleAtMouth(twin, atMouth);
}

void Eat::dragWipe(Vec2 p, Sprite* Twin::*mess, bool Twin::*wiped, bool stopGirlsWipeAtBoy) {
  resetMouthTargets();
  paperNapkinSprite->setVisible(true);
  paperNapkinSprite->setPosition(p);
  Rect probe = probeSquare(paperNapkinSprite, 0.5f, 0.5f);
  if (hits(girl.mouthTarget, probe)) wipeFace(girl, girl.*mess, girl.*wiped, true);
  if (hits(boy.mouthTarget, probe)) wipeFace(boy, boy.*mess, boy.*wiped, stopGirlsWipeAtBoy);
}

// Whatever was held goes home (or the wipe ends); dragItem is cleared at every end
// that reaches the scene.
void Eat::onTouchesEnded(const std::vector<Touch*>&, Event*) {
  if (dragItem == FeedItem::girlSpoon && feedStep == FeedStep::girlSpoon) sendSpoonHome(girl);
  if (dragItem == FeedItem::boySpoon && feedStep == FeedStep::boySpoon) sendSpoonHome(boy);
  if (dragItem == FeedItem::firstWipe)
    endWipe(FeedStep::firstWipe, girl.spoonMessWiped && boy.spoonMessWiped, girl.bottle);
  if (dragItem == FeedItem::girlBottle && feedStep == FeedStep::girlBottle) sendBottleHome(girl);
  if (dragItem == FeedItem::boyBottle && feedStep == FeedStep::boyBottle) sendBottleHome(boy);
  if (dragItem == FeedItem::secondWipe)
    endWipe(FeedStep::secondWipe, girl.milkMessWiped && boy.milkMessWiped, nextButton);
  dragItem = FeedItem::none;
}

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
  girl.mouthTarget->setPosition(GetPosition(kGirlMouth));
  boy.mouthTarget->setPosition(GetPosition(kBoyMouth));
}

// Built anew at each start and cached as "animation1"; nothing reads the cache back.
void Eat::startEating(Twin& twin) {
  runFrameAnimation(twin.sprite, {twin.picture, twin.eatingPicture}, 0.2f, "animation1", kPlayForever);
}

void Eat::startWipe() {
  runFrameAnimation(paperNapkinSprite,
                    {"Paper_Napkin_1_1-ipad.png", "Paper_Napkin_1_2-ipad.png", "Paper_Napkin_1_3-ipad.png",
                     "Paper_Napkin_1_4-ipad.png", "Paper_Napkin_1_5-ipad.png", "Paper_Napkin_1_6-ipad.png",
                     "Paper_Napkin_1_7-ipad.png"},
                    0.2f, "animation1", kPlayForever);
}

// A wipe hit hides that face's mess. The first hit on a face in a touch starts the laugh
// and the wipe animation; later moves over the same face let them run: restarted at
// every move event, the laugh never got past its quiet start and the napkin piled up
// animations.
void Eat::wipeFace(Twin& twin, Sprite* mess, bool& wiped, bool stopRunningWipe) {
  mess->setVisible(false);
  wiped = true;
  if (twin.laughedThisTouch) return;
  twin.laughedThisTouch = true;
  stopEffects();
  playSound("Laughing.mp3");
  if (stopRunningWipe) paperNapkinSprite->stopAllActions();
  startWipe();
}

// The end of a wipe drag: the napkin goes back into the box, which pulses again (on top
// of its running pulse). Once both faces are clean: one more laugh, the next step.
void Eat::endWipe(FeedStep wipeStep, bool bothWiped, Node* nextHint) {
  paperNapkinSprite->stopAllActions();
  if (feedStep == wipeStep) {
    paperNapkinSprite->setVisible(false);
    pulse(napkinBoxSprite);
  }
  if (bothWiped) {
    playSound("Laughing.mp3");  // over the wipe's laugh; nothing is stopped
    napkinBoxSprite->stopAllActions();
    feedStep = static_cast<FeedStep>(static_cast<int>(wipeStep) + 1);
    pulse(nextHint);
    paperNapkinSprite->setVisible(false);
  }
}

// The spoon snaps to the mouth and the twin eats; touches stay off until TouchEnable1.
void Eat::dropSpoonAtMouth(Twin& twin, Vec2 mouthDesign) {
  twin.spoon->setPosition(GetPosition(mouthDesign));
  twin.spoonMess->setVisible(true);
  TouchEnable(false);
  scheduleOnce([this](float) { RemoveSpoon(); }, 1.0f, "RemoveSpoon");
  startEating(twin);
}

// The bottle stays turned at the mouth; touches stay off until RemoveBottle.
void Eat::dropBottleAtMouth(Twin& twin, Vec2 mouthDesign) {
  twin.bottle->setPosition(GetPosition(mouthDesign));
  startEating(twin);
  TouchEnable(false);
  twin.milkMess->setVisible(true);
  scheduleOnce([this](float) { RemoveBottle(); }, 2.3f, "RemoveBottle");
}

// A spoon dropped away from the mouth pulses and goes home in 1.0 s.
void Eat::sendSpoonHome(Twin& twin) {
  pulse(twin.spoon);
  twin.spoon->runAction(Sequence::create({MoveTo::create(1.0f, twin.spoonHome)}));
}

// A bottle dropped away from the mouth: upright, home in 1.0 s, pulsing on the way.
void Eat::sendBottleHome(Twin& twin) {
  twin.bottle->setRotation(0);
  twin.bottle->runAction(MoveTo::create(1.0f, twin.bottleHome));
  pulse(twin.bottle);
}

// ── timers ───────────────────────────────────────────────────────────────────────

// 1.0 s after a spoon hit: the twin cries as the spoon, now empty, goes home.
void Eat::RemoveSpoon() {
  if (feedStep == FeedStep::girlSpoon)
    spoonEmptied(girl);
  else if (feedStep == FeedStep::boySpoon)
    spoonEmptied(boy);
}

void Eat::spoonEmptied(Twin& twin) {
  playSound("Crying.mp3");
  twin.spoon->setTexture(twin.emptySpoonPicture);
  twin.spoon->runAction(Sequence::create({MoveTo::create(1.0f, twin.spoonHome)}));
  scheduleOnce([this](float) { TouchEnable1(); }, 1.0f, "TouchEnable1");
}

// 1.0 s after RemoveSpoon: touches back, the twin stops eating (on whichever frame it
// shows), the spoon is full again and the next hint pulses.
void Eat::TouchEnable1() {
  TouchEnable(true);
  if (feedStep == FeedStep::girlSpoon)
    spoonDone(girl, boy.spoon, FeedStep::boySpoon);
  else if (feedStep == FeedStep::boySpoon)
    spoonDone(boy, napkinBoxSprite, FeedStep::firstWipe);
}

void Eat::spoonDone(Twin& twin, Node* nextHint, FeedStep next) {
  twin.sprite->stopAllActions();
  twin.spoon->setTexture(twin.fullSpoonPicture);
  pulse(nextHint);
  feedStep = next;
}

// 2.3 s after a bottle hit: the twin cries and stops drinking, touches come back, the
// bottle goes home upright and the next hint pulses at once.
void Eat::RemoveBottle() {
  if (feedStep == FeedStep::girlBottle)
    bottleDone(girl, boy.bottle, FeedStep::boyBottle);
  else if (feedStep == FeedStep::boyBottle)
    bottleDone(boy, napkinBoxSprite, FeedStep::secondWipe);
}

void Eat::bottleDone(Twin& twin, Node* nextHint, FeedStep next) {
  playSound("Crying.mp3");
  twin.sprite->stopAllActions();
  TouchEnable(true);
  twin.bottle->setRotation(0);
  twin.bottle->runAction(MoveTo::create(1.0f, twin.bottleHome));
  feedStep = next;
  pulse(nextHint);
}
