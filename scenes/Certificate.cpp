#include "scenes/Certificate.h"

#include "app/GameApplication.h"
#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"

using namespace engine;

bool Certificate::init() {
  if (!Layer::init()) return false;
  listenForTouchesBeganOnly();
  backgroundSprite = Sprite::create("Pg_8_BG_1_1-ipad.jpg");
  backgroundSprite->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(backgroundSprite, 0);
  InterfaceJNI::BannerHide();
  computeScales();
  homeButton = makeButton("L_BT_Home-ipad.png", &Certificate::onmnuPlay);
  homeButton->setPosition(GetPosition(590, deviceCheck == 5 ? 75 : 60));
  homeButton->setScale(scaleMin);
  buttonMenu = Menu::create({homeButton});
  buttonMenu->setPosition(0, 0);
  addChild(buttonMenu, 10);
  return true;
}

void Certificate::onmnuPlay(Ref*) {
  playClick();
  InterfaceJNI::IntertialCall_Video();
  SceneManager::OnMainMenu();
}
