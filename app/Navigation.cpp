/*
 * Looks up a scene's navigation in its table row and carries out a button press in a fixed order,
 * ending with the scene switch.
 */
#include "app/Navigation.h"

#include "app/GameLayer.h"
#include "app/InterfaceJNI.h"
#include "app/SceneManager.h"

const NavigationRow* navigationOf(SceneId scene) {
  const std::optional<NavigationRow>& navigation = sceneRow(scene).navigation;
  return navigation ? &*navigation : nullptr;
}

void leave(const Leave& how) {
  if (how.interstitial == Interstitial::beforeClick) InterfaceJNI::IntertialCall();
  // Comes before the click, which it would otherwise silence too.
  stopEffects();
  playClick();
  if (how.interstitial == Interstitial::afterClick) InterfaceJNI::IntertialCall();
  SceneManager::show(how.target);
}
