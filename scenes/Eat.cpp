#include "scenes/Eat.h"

#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"

using namespace engine;

bool Eat::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground("Pg_5_BG_1_1-ipad.jpg");
  addBackNext(Vec2(125, 625), Vec2(855, 625));
  return true;
}

void Eat::OnBack(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall();
  SceneManager::OnDressup();
}

void Eat::OnNext(Ref*) {
  stopEffects();
  playClick();
  SceneManager::OnPlay();
}
