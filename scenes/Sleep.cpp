#include "scenes/Sleep.h"

#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"

using namespace engine;

bool Sleep::init() {
  if (!initCommon()) return false;
  backgroundSprite = addBackground("Pg_7_BG_1_1-ipad.jpg");
  addBackNext(Vec2(125, 640), Vec2(855, 640));
  return true;
}

void Sleep::OnBack(Ref*) {
  stopEffects();
  playClick();
  InterfaceJNI::IntertialCall();
  SceneManager::OnPlay();
}

void Sleep::OnNext(Ref*) {
  stopEffects();
  playClick();
  SceneManager::OnLose();
}
