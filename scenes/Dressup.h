// Dressup — the second care activity: old diapers off, fresh ones on, then clothes.
//
// Stage 0: both old diapers pulse; a tap sends one flying into the dustbin (2 s) and
// gives that twin the "diaper off" picture. The tap that takes off the second diaper
// moves to stage 1 and, 2.0 s later, LoadParticleEffect bursts stars over the bin,
// shows the fresh diapers and gives both twins their first pictures back. From stage 1
// the five category buttons on the right dress both twins at once; once every
// category was shown, each touch end adds a pulse to Next.
//
// The category buttons are plain sprites hit-tested by TouchOnSprite, not engine
// buttons. Design points are on the 1024 × 768 canvas (GetPosition). Main thread only.
#pragma once

#include "app/GameLayer.h"
#include "engine/ParticleSystem.h"

class Dressup : public GameLayer {
 public:
  static Dressup* create() { return createGameLayer<Dressup>(); }
  static constexpr SceneId kScene = SceneId::Dressup;
  ~Dressup() override = default;
  bool init() override;


  // Read-only view for tests.
  int getDressStage() const { return dressStage; }

 protected:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

 private:
  void AddItems();
  void LoadAllButton();
  void TouchOnSprite();
  void LoadParticleEffect();

  // Behaviour pieces of TouchOnSprite.
  void takeOffDiaper(engine::Sprite* diaper, engine::Sprite* twin, const char* diaperOffPicture, bool& diaperOff);
  void toggleCategory(engine::Sprite* girlItem, engine::Sprite* boyItem, bool& chosen);
  void showCategory(engine::Sprite* girlItem, engine::Sprite* boyItem, bool& chosen);

  engine::Vec2 starPoint;
  int dressStage = 0;
  bool girlDiaperOff = false;
  bool boyDiaperOff = false;
  bool icon1Chosen = false;
  bool icon4Chosen = false;
  bool icon5Chosen = false;
  bool icon3Chosen = false;
  bool icon2Chosen = false;

  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* girlSprite = nullptr;
  engine::Sprite* boySprite = nullptr;
  engine::Sprite* centrePictureSprite = nullptr;
  engine::Sprite* girlTableSprite = nullptr;
  engine::Sprite* boyTableSprite = nullptr;
  engine::Sprite* dustbinSprite = nullptr;
  engine::Sprite* girlOldDiaperSprite = nullptr;
  engine::Sprite* boyOldDiaperSprite = nullptr;
  engine::Sprite* girlNewDiaperSprite = nullptr;
  engine::Sprite* boyNewDiaperSprite = nullptr;
  engine::Sprite* iconButton1 = nullptr;
  engine::Sprite* iconButton5 = nullptr;
  engine::Sprite* iconButton4 = nullptr;
  engine::Sprite* iconButton3 = nullptr;
  engine::Sprite* iconButton2 = nullptr;
  engine::Sprite* girlHairPinSprite = nullptr;
  engine::Sprite* boyCapSprite = nullptr;
  engine::Sprite* girlTopSprite = nullptr;
  engine::Sprite* boyTShirtSprite = nullptr;
  engine::Sprite* girlPantsSprite = nullptr;
  engine::Sprite* boyPantsSprite = nullptr;
  engine::Sprite* girlPantsAltSprite = nullptr;
  engine::Sprite* boyShoesSprite = nullptr;
  engine::Sprite* girlShoesSprite = nullptr;
  engine::Sprite* boyShoesAltSprite = nullptr;
  // Removes itself 1 s after LoadParticleEffect made it; never read again after that.
  engine::ParticleSystem* starEffect = nullptr;
};
