#include "scenes/Play.h"

#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"

using namespace engine;

bool Play::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground("Pg_6_BG_1_1-ipad.jpg");
  addBackNext(Vec2(125, 640), Vec2(855, 640));
  return true;
}

void Play::OnBack(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall();
  SceneManager::OnEat();
}

void Play::OnNext(Ref*) {
  stopEffects();
  playClick();
  SceneManager::OnSleep();
}
