#include "scenes/Dressup.h"

#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"

using namespace engine;

bool Dressup::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground("Pg_3_Background_1_1-ipad.jpg");
  addBackNext(Vec2(125, 625), Vec2(855, 625));
  return true;
}

void Dressup::OnBack(Ref*) {
  InterfaceJNI::IntertialCall();
  stopEffects();
  playClick();
  SceneManager::OnBath();
}

void Dressup::OnNext(Ref*) {
  stopEffects();
  playClick();
  SceneManager::OnEat();
}
