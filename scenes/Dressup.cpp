#include "scenes/Dressup.h"

#include "scenes/Backgrounds.h"

using namespace engine;

namespace {

// Where the old diapers land and the stars burst: over the dustbin.
constexpr Vec2 kDustbinMouth(85, 190);

}  // namespace

// ── layout ───────────────────────────────────────────────────────────────────────

bool Dressup::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground(kBathroomBackground);

  const SpriteRow room[] = {
      {&dustbinSprite, "Pg_4_Dustbin_1_1-ipad.png", {84, 120}, scaleMin, scaleMin, 0, true},
      {&centrePictureSprite, "Pg_C_Baby_1_1-ipad.png", {500, 420}, float(scaleMin * 0.9), float(scaleMin * 0.9), 0, true},
      {&girlTableSprite, "Pg_4_Table_1_1-ipad.png", {290, 250}, scaleMin, scaleMin, 0, true},
      {&boyTableSprite, "Pg_4_Table_1_2-ipad.png", {730, 250}, scaleMin, scaleMin, 0, true},
      {&girlSprite, "Pg_4_Charter_1_1-ipad.png", {290, 460}, scaleMin, scaleMin, 2, true},
      {&boySprite, "Pg_4_Charter_2_1-ipad.png", {730, 460}, scaleMin, scaleMin, 2, true},
      {&girlOldDiaperSprite, "Diper_Bad_1_1-ipad.png", {290, 400}, scaleMin, scaleMin, 3, true},
      {&boyOldDiaperSprite, "Diper_Bad_2_1-ipad.png", {739, 395}, scaleMin, scaleMin, 3, true},
      {&girlNewDiaperSprite, "Diper_Bad_1_2-ipad.png", {290, 400}, scaleMin, scaleMin, 3, false},
      {&boyNewDiaperSprite, "Diper_Bad_2_2-ipad.png", {739, 395}, scaleMin, scaleMin, 3, false},
  };
  addSprites(room);

  addBackNext(Vec2(125, 625), Vec2(855, 625));
  AddItems();
  LoadAllButton();
  dressStage = 0;
  // The diapers answer before the stars, the categories after (as TouchOnSprite tests).
  makeTappable({girlOldDiaperSprite, boyOldDiaperSprite}, [this] { return dressStage == 0; });
  makeTappable({iconButton1, iconButton2, iconButton3, iconButton4, iconButton5}, [this] { return dressStage == 1; });
  return true;
}

// The ten clothes, all hidden. Equal z-orders draw in the order of this table, so every
// z 3 item covers the diapers and the tights (z 2) sit over the girl, under the rest.
void Dressup::AddItems() {
  const SpriteRow clothes[] = {
      {&girlHairPinSprite, "Hair_Pien_1_1-ipad.png", {287, 623}, scaleMin, scaleMin, 3, false},
      {&boyCapSprite, "Cap_1_1-ipad.png", {715, 640}, scaleMin, scaleMin, 3, false},
      {&girlPantsSprite, "Pent_1_2-ipad.png", {296, 350}, scaleMin, scaleMin, 3, false},
      {&boyPantsSprite, "Pent_2_1-ipad.png", {730, 340}, float(scaleMin * 1.02), float(scaleMin * 1.02), 3, false},
      {&girlTopSprite, "Top_1_1-ipad.png", {288, 432}, scaleMin, scaleMin, 3, false},
      {&boyTShirtSprite, "T-Shirt_1_1-ipad.png", {732, 428}, scaleMin, scaleMin, 3, false},
      {&girlPantsAltSprite, "Pent_1_1-ipad.png", {290, 335}, scaleMin, scaleMin, 2, false},
      {&boyShoesSprite, "Shoes_2_1-ipad.png", {730, 302}, scaleMin, scaleMin, 3, false},
      {&girlShoesSprite, "Shoes_1_1-ipad.png", {291, 307}, scaleMin, scaleMin, 3, false},
      {&boyShoesAltSprite, "Shoes_2_2-ipad.png", {730, 299}, scaleMin, scaleMin, 3, false},
  };
  addSprites(clothes);
}

// The category column on the right, then the pulses that invite the first taps.
void Dressup::LoadAllButton() {
  const SpriteRow buttons[] = {
      {&iconButton1, "Menu_Icon_1_1-ipad.png", {960, 610}, scaleMin, scaleMin, 0, true},
      {&iconButton5, "Menu_Icon_1_5-ipad.png", {960, 490}, scaleMin, scaleMin, 0, true},
      {&iconButton4, "Menu_Icon_1_4-ipad.png", {960, 370}, scaleMin, scaleMin, 0, true},
      {&iconButton3, "Menu_Icon_1_3-ipad.png", {960, 250}, scaleMin, scaleMin, 0, true},
      {&iconButton2, "Menu_Icon_1_2-ipad.png", {960, 130}, scaleMin, scaleMin, 0, true},
  };
  addSprites(buttons);
  for (const SpriteRow& row : buttons) keepAtCorner(*row.field, row.design);  // the toolbar beside Next

  girlOldDiaperSprite->runAction(makePulse(float(scaleMin * 1.1), scaleMin));
  boyOldDiaperSprite->runAction(makePulse(float(scaleMin * 1.1), scaleMin));
}

// ── touches ──────────────────────────────────────────────────────────────────────

void Dressup::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  storeTouchPoint(touches);
  TouchOnSprite();
}

// The Next pulse starts at a touch end, not at the press of the fifth category. It is
// not stopped first, so every later touch end adds one more; that stays harmless, as
// every pulse scales between the same two sizes (the button never grows past them) and
// all of them end with the scene.
void Dressup::onTouchesEnded(const std::vector<Touch*>&, Event*) {
  if (icon1Chosen && icon4Chosen && icon5Chosen && icon3Chosen && icon2Chosen)
    nextButton->runAction(makePulse(float(scaleMin * 0.9), scaleMin));
}

// Eight independent tests on the same touchPoint, in this order; no else between them.
void Dressup::TouchOnSprite() {
  if (touched(girlOldDiaperSprite) && dressStage == 0)
    takeOffDiaper(girlOldDiaperSprite, girlSprite, "Pg_4_Charter_1_2-ipad.png", girlDiaperOff);
  if (touched(boyOldDiaperSprite) && dressStage == 0)
    takeOffDiaper(boyOldDiaperSprite, boySprite, "Pg_4_Charter_2_2-ipad.png", boyDiaperOff);
  if (girlDiaperOff && boyDiaperOff && dressStage == 0) {
    dressStage = 1;
    starPoint = GetPosition(kDustbinMouth);
    scheduleOnce([this](float) { LoadParticleEffect(); }, 2.0f, "LoadParticleEffect");
  }
  if (touched(iconButton1) && dressStage == 1) toggleCategory(girlHairPinSprite, boyCapSprite, icon1Chosen);
  if (touched(iconButton4) && dressStage == 1) {
    playClick();
    icon4Chosen = true;
    girlNewDiaperSprite->setVisible(false);
    boyNewDiaperSprite->setVisible(false);
    girlPantsSprite->setVisible(true);
    boyPantsSprite->setVisible(true);
  }
  if (touched(iconButton5) && dressStage == 1) showCategory(girlTopSprite, boyTShirtSprite, icon5Chosen);
  if (touched(iconButton3) && dressStage == 1) toggleCategory(girlPantsAltSprite, boyShoesSprite, icon3Chosen);
  if (touched(iconButton2) && dressStage == 1) toggleCategory(girlShoesSprite, boyShoesAltSprite, icon2Chosen);
}

// Stopping first ends the pulse and any earlier flight: a second tap in stage 0 starts
// the 2-s flight again from wherever the diaper is.
void Dressup::takeOffDiaper(Sprite* diaper, Sprite* twin, const char* diaperOffPicture, bool& diaperOff) {
  diaperOff = true;
  diaper->stopAllActions();
  diaper->runAction(Spawn::create({MoveTo::create(2.0f, GetPosition(kDustbinMouth)), ScaleTo::create(2.0f, 0.5f * scaleMin)}));
  twin->setTexture(diaperOffPicture);
}

// Hats, tights and socks, shoes: each press shows the pair or hides it again. Only
// showing sets the flag, and nothing ever clears it.
void Dressup::toggleCategory(Sprite* girlItem, Sprite* boyItem, bool& chosen) {
  playClick();
  if (girlItem->isVisible() && boyItem->isVisible()) {
    girlItem->setVisible(false);
    boyItem->setVisible(false);
  } else if (!girlItem->isVisible() && !boyItem->isVisible()) {
    chosen = true;
    girlItem->setVisible(true);
    boyItem->setVisible(true);
  }
}

// Tops: shown once and kept; a second press only clicks.
void Dressup::showCategory(Sprite* girlItem, Sprite* boyItem, bool& chosen) {
  playClick();
  chosen = true;
  girlItem->setVisible(true);
  boyItem->setVisible(true);
}

// ── timers ───────────────────────────────────────────────────────────────────────

// 2.0 s after the second diaper came off. If the pants were put on in the meantime the
// fresh diapers show again under them; the pants draw on top, so none of it is seen.
void Dressup::LoadParticleEffect() {
  starEffect = ParticleSystem::create("Star.plist");
  addChild(starEffect, 300);
  starEffect->setVisible(true);
  starEffect->setPosition(starPoint);

  girlNewDiaperSprite->setVisible(true);
  boyNewDiaperSprite->setVisible(true);
  girlOldDiaperSprite->setVisible(false);
  boyOldDiaperSprite->setVisible(false);
  girlSprite->setTexture("Pg_4_Charter_1_1-ipad.png");
  boySprite->setTexture("Pg_4_Charter_2_1-ipad.png");

  starEffect->runAction(Sequence::create({DelayTime::create(1.0f), RemoveSelf::create(true)}));
}
