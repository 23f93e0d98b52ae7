#include "scenes/Lose.h"

#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"

using namespace engine;

bool Lose::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground("Pg_8_BG_1_1-ipad.jpg");
  backButton = makeButton("BT_Back_2_1-ipad.png", &Lose::OnBack);
  cameraButton = makeButton("L_BT_Camera-ipad.png", &Lose::OnNext);
  homeButton = makeButton("L_BT_Home-ipad.png", &Lose::OnHome);
  backButton->setPosition(GetPosition(125, 640));
  cameraButton->setPosition(GetPosition(945, 70));
  homeButton->setPosition(GetPosition(945, 200));
  for (MenuItemImage* button : {backButton, cameraButton, homeButton}) button->setScale(scaleMin);
  buttonMenu = Menu::create({backButton, cameraButton, homeButton});
  buttonMenu->setPosition(0, 0);
  addChild(buttonMenu, 0);
  return true;
}

void Lose::OnBack(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall();
  SceneManager::OnSleep();
}

void Lose::OnHome(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall_Video();
  SceneManager::OnMainMenu();
}

void Lose::OnNext(Ref*) {
  stopEffects();
  playSound("Camera.mp3");
  scheduleOnce([this](float) { OnNext_Click(); }, 0.05f, "OnNext_Click");
}

void Lose::OnNext_Click() {
  InterfaceJNI::TakeCamera();
  SceneManager::OnCertificate();
}
