// Play — the playroom: the twins on the floor and ten toys around them.
//
// Touching a toy stops its hint pulse, plays the toy's sound and one twin's reaction
// (a frame animation, 0.2 s a frame, cached as "anim2"); 1.7 s later the twins laugh,
// with at most one laugh pending. Two timers run the rest: Sche_Check every 1.5 s
// pulses the first untouched toy in a fixed walk order (then Next), and CheckTime
// every 10 s makes the twins cry when no toy was touched since the last tick.
// Toy k is toySprites[k - 1] and toyPlayed[k - 1]. Touches moved and ended do nothing
// (GameLayer's defaults). Main thread only.
#pragma once

#include "app/GameLayer.h"

class Play : public GameLayer {
 public:
  static Play* create() { return createGameLayer<Play>(); }
  static constexpr SceneId kScene = SceneId::Play;
  bool init() override;


  // Read-only views for tests; `toy` counts from 1 as in the design.
  engine::Sprite* getToySprite(int toy) const { return toySprites[toy - 1]; }
  bool isToyPlayed(int toy) const { return toyPlayed[toy - 1] != 0; }
  engine::Sprite* getGirlSprite() const { return girlSprite; }
  engine::Sprite* getGirlBallSprite() const { return girlBallSprite; }
  engine::Sprite* getBoySprite() const { return boySprite; }

 private:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  void AddItems();
  void Sche_Check();
  void CheckTime();
  void SmileSound();
  void TouchOnSprite();

  // The reaction family; each runs one row of the reaction table in Play.cpp.
  void OnFlyBlack();
  void GirlBook();
  void ToysAnim();
  void BallGirl();
  void GudiyaAnim();
  void BookBoyAnim();
  void SnakeAnim();
  void HadPinjarAnim();
  void BallBoyAnim();
  void CarAnim();
  struct Reaction;
  static const Reaction kReactions[10];
  void runReaction(const Reaction& reaction);

  int toyPlayed[10] = {};
  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* girlSprite = nullptr;
  engine::Sprite* boySprite = nullptr;
  engine::Sprite* girlBallSprite = nullptr;
  engine::Sprite* toySprites[10] = {};
  bool playedSinceCheck = false;
};
