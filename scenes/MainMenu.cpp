#include "scenes/MainMenu.h"

#include <algorithm>
#include <climits>

#include "app/GameApplication.h"
#include "app/InterfaceJNI.h"
#include "app/Music.h"
#include "app/SceneManager.h"
#include "engine/Audio.h"
#include "engine/Settings.h"

using namespace engine;

namespace {

constexpr const char* kFirstRunKey = "IsFirstAttttttt";
constexpr const char* kSoundOnPicture = "BT_Sound_On_1_1-ipad.png";
constexpr const char* kSoundOffPicture = "BT_Sound_Off_1_2-ipad.png";

// A design point by screen class: the 1136 × 640 family (deviceCheck 5), the rest.
Vec2 byScreen(Vec2 wide, Vec2 other) { return deviceCheck == 5 ? wide : other; }

// Scales a picture down (never up) so that all of it shows in the window.
void fitIntoWindow(Sprite* sprite, Size window) {
  Size picture = sprite->getContentSize();
  if (picture.width <= 0 || picture.height <= 0) return;  // no picture: nothing to fit
  sprite->setScale(std::min({1.0f, window.width / picture.width, window.height / picture.height}));
}

}  // namespace

bool MainMenu::init() {
  if (!initCommon()) return false;
  scaleMean = (scaleX + scaleY) / 2;

  // First run: mark it and switch the music on, written at once so that a run that
  // ends badly still counts. A sound choice already in the file (next to a first-run
  // mark that could not be read) is the parent's and stays.
  Settings& settings = Settings::getInstance();
  if (settings.getIntegerForKey(kFirstRunKey, 0) == 0) {
    settings.setIntegerForKey(kFirstRunKey, 1);
    if (!settings.hasKey(kSoundSetting)) settings.setBoolForKey(kSoundSetting, true);
    settings.flush();
  }

  // The wide phones' splash is drawn for 1136 x 640 and shown unscaled there; a smaller
  // window of the class (568 x 320) would show only its middle, so it is fitted to the
  // window instead. The iPads' is stretched; the wide room is shown at one scale, cropped.
  backgroundSprite = Sprite::create(layout.pictureFor(kSplashPictures));
  if (!layout.exact)
    backgroundSprite->setScale(scaleMin);
  else if (layout.wide)
    fitIntoWindow(backgroundSprite, winSize);
  else
    backgroundSprite->setScale(scaleX, scaleY);
  backgroundSprite->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(backgroundSprite, 0);

  // The title waits off the left edge; its entrance runs below.
  titleSprite = addSprite("Tittle_1_1-ipad.png", {-500, 530}, scaleMin, 10);

  // Buttons, all in one menu above everything. Off the views drawn for, the sound button
  // takes the top corner, clear of the promotion tiles' touch areas.
  const Vec2 sound = layout.exact ? byScreen({971, 718}, {971, 618}) : Vec2(971, 718);
  const ButtonRow<MainMenu> buttons[] = {
      {&playButton, "BT_Play_1_1-ipad.png", &MainMenu::OnPlay, byScreen({120, 140}, {105, 120}), true},
      {&soundButton, kSoundOnPicture, &MainMenu::OnSound, sound, true},
      {&promoButtons[0], "i1.png", &MainMenu::promoOne, {750, 630}},
      {&promoButtons[1], "i2.png", &MainMenu::promoTwo, {900, 630}},
      {&promoButtons[2], "i3.png", &MainMenu::promoThree, {750, 140}},
      {&promoButtons[3], "i4.png", &MainMenu::promoFour, {900, 140}},
  };
  std::vector<MenuItemImage*> items = makeButtons<MainMenu>(buttons);
  for (MenuItemImage* promo : promoButtons)
    promo->runAction(makePulse(float(scaleMin * 0.8), float(scaleMin * 0.9)));
  addButtonMenu(items, INT_MAX);

  // Babies in drawing order, then the candle.
  const SpriteRow babies[] = {
      {&babyThreeSprite, "S_Baby_3_1-ipad.png", byScreen({435, 170}, {370, 170}), scaleMin, scaleMin, 0},
      {&babyOneSprite, "S_Baby_1_1-ipad.png", byScreen({720, 213}, {690, 213}), scaleMin, scaleMin, 0},
      {&babyTwoSprite, "S_Baby_2_1-ipad.png", byScreen({920, 218}, {880, 218}), scaleMin, scaleMin, 0},
      {&candleSprite, "Candal_1_1-ipad.png", {795, 660}, scaleMin, scaleMin, 0},
  };
  addSprites(babies);
  runFrameAnimation(candleSprite,
                    {"Candal_1_1-ipad.png", "Candal_1_2-ipad.png", "Candal_1_3-ipad.png", "Candal_1_4-ipad.png",
                     "Candal_1_5-ipad.png", "Candal_1_6-ipad.png"},
                    0.2f, "animation1", kPlayForever);

  // Title entrance: slide in, then two bobs of 15 design points (2.2 s); it stays at P.
  Vec2 rest = GetPosition(240, 530);
  Vec2 up(rest.x, rest.y + scaleY * 15);
  titleSprite->runAction(Sequence::create({MoveTo::create(0.2f, rest), MoveTo::create(0.5f, up),
                                           MoveTo::create(0.5f, rest), MoveTo::create(0.5f, up),
                                           MoveTo::create(0.5f, rest)}));

  // Play: a squash one way, the other way, a swell to scaleMean, two hops (3.8 s a cycle).
  Vec2 home = playButton->getPosition();
  playButton->runAction(RepeatForever::create(Sequence::create({
      DelayTime::create(0.5f),
      ScaleTo::create(0.7f, float(scaleMin * 0.9), scaleMin),
      ScaleTo::create(0.7f, scaleMin, float(scaleMin * 0.9)),
      ScaleTo::create(0.7f, scaleMean),
      MoveTo::create(0.3f, Vec2(home.x, home.y + scaleMin * 10)),
      MoveTo::create(0.3f, home),
      MoveTo::create(0.3f, Vec2(home.x, home.y + scaleMin * 5)),
      MoveTo::create(0.3f, home),
  })));

  SoundCheck();
  return true;
}

void MainMenu::setSoundPictures(const char* picture) {
  soundButton->setNormalImage(picture);
  soundButton->setSelectedImage(picture);
}

// Music already playing (a later visit) goes on undisturbed; with the sound off the
// track is loaded and paused, so that turning the sound on resumes it.
void MainMenu::SoundCheck() { setSoundPictures(startMusicAsSet() ? kSoundOnPicture : kSoundOffPicture); }

void MainMenu::OnSound(Ref*) {
  playClick();
  Settings& settings = Settings::getInstance();
  Audio& audio = Audio::getInstance();
  if (settings.getBoolForKey(kSoundSetting, false)) {
    settings.setBoolForKey(kSoundSetting, false);
    settings.flush();
    setSoundPictures(kSoundOffPicture);
    audio.pauseBackgroundMusic();
  } else {
    settings.setBoolForKey(kSoundSetting, true);
    settings.flush();
    if (!audio.isBackgroundMusicPlaying()) audio.resumeBackgroundMusic();
    setSoundPictures(kSoundOnPicture);
  }
}

void MainMenu::OnPlay(Ref*) {
  playClick();  // no effects stopped first
  SceneManager::show(SceneId::Bath);
}

// The promotion buttons only ask the host; they make no sound.
void MainMenu::promoOne(Ref*) { InterfaceJNI::MoreGame1(); }
void MainMenu::promoTwo(Ref*) { InterfaceJNI::MoreGame2(); }
void MainMenu::promoThree(Ref*) { InterfaceJNI::MoreGame3(); }
void MainMenu::promoFour(Ref*) { InterfaceJNI::MoreGame4(); }
