#include "scenes/Bath.h"

#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"

using namespace engine;

bool Bath::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground("Pg_3_Background_1_1-ipad.jpg");
  addBackNext(Vec2(125, 625), Vec2(855, 625));
  return true;
}

void Bath::OnBack(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall();
  SceneManager::OnMainMenu();
}

void Bath::OnNext(Ref*) {
  stopEffects();
  playClick();
  SceneManager::OnDressup();
}
