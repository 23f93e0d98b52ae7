#include "scenes/MainMenu.h"

#include <climits>

#include "app/GameApplication.h"
#include "app/SceneManager.h"

using namespace engine;

bool MainMenu::init() {
  if (!initCommon()) return false;
  scaleMean = (scaleX + scaleY) / 2;
  if (deviceCheck == 5) {
    backgroundSprite = Sprite::create("i_BG_Splash_1_1-hd.jpg");
  } else {
    backgroundSprite = Sprite::create("BG_Splash_1_1-ipad.jpg");
    backgroundSprite->setScale(scaleX, scaleY);
  }
  backgroundSprite->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(backgroundSprite, 0);

  playButton = makeButton("BT_Play_1_1-ipad.png", &MainMenu::OnPlay);
  playButton->setScale(scaleMin);
  playButton->setPosition(deviceCheck == 5 ? GetPosition(120, 140) : GetPosition(105, 120));
  buttonMenu = Menu::create({playButton});
  buttonMenu->setPosition(0, 0);
  addChild(buttonMenu, INT_MAX);
  return true;
}

void MainMenu::OnPlay(Ref*) {
  playClick();
  SceneManager::OnBath();
}
