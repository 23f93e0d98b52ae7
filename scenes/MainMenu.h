// MainMenu — the title scene: the sliding title, three babies, the candle, the pulsing
// Play button, the sound toggle and four cross-promotion buttons.
//
// It owns the game's two persisted settings: "IsFirstAttttttt" (int, 0 until the first
// run writes 1) and "SoundOn" (bool, default false; the first run writes true). The
// preference only decides the background music "sound 2.mp3", which, once started
// here, plays on through every other scene. Effects play whatever it says.
// Layout columns: deviceCheck 5 (the 1136 × 640 family) and the rest.
// Main thread only.
#pragma once

#include <array>

#include "app/GameLayer.h"
#include "app/ScreenLayout.h"

// The splash background by the view's shape: the iPads' stretched, the wide phones' at
// its own size, views of other shapes the room drawn out sideways.
inline constexpr app::ShapePictures kSplashPictures{"BG_Splash_1_1-ipad.jpg", "i_BG_Splash_1_1-hd.jpg",
                                                    "BG_Splash_1_1-wide.jpg"};

class MainMenu : public GameLayer {
 public:
  static MainMenu* create() { return createGameLayer<MainMenu>(); }
  static constexpr SceneId kScene = SceneId::MainMenu;
  bool init() override;

  void OnPlay(engine::Ref* sender);
  void OnSound(engine::Ref* sender);
  // Music and sound button in line with the stored preference.
  void SoundCheck();
  void promoOne(engine::Ref* sender);
  void promoTwo(engine::Ref* sender);
  void promoThree(engine::Ref* sender);
  void promoFour(engine::Ref* sender);

 private:
  void setSoundPictures(const char* picture);

  float scaleMean = 0.0f;
  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* titleSprite = nullptr;
  engine::Sprite* candleSprite = nullptr;
  engine::Sprite* babyThreeSprite = nullptr;
  engine::Sprite* babyOneSprite = nullptr;
  engine::Sprite* babyTwoSprite = nullptr;
  engine::MenuItemImage* soundButton = nullptr;
  engine::MenuItemImage* playButton = nullptr;
  std::array<engine::MenuItemImage*, 4> promoButtons{};  // "i1.png" … "i4.png"
};
