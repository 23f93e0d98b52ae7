#include "app/Navigation.h"

#include "app/GameLayer.h"
#include "app/InterfaceJNI.h"

namespace {

// Back from the first activity goes home; Dressup asks for its interstitial before the
// click, the other Backs after it; every Next moves on without one.
constexpr NavigationRow kNavigation[] = {
    {SceneId::Bath, {SceneId::MainMenu, Interstitial::afterClick}, Leave{SceneId::Dressup}},
    {SceneId::Dressup, {SceneId::Bath, Interstitial::beforeClick}, Leave{SceneId::Eat}},
    {SceneId::Eat, {SceneId::Dressup, Interstitial::afterClick}, Leave{SceneId::Play}},
    {SceneId::Play, {SceneId::Eat, Interstitial::afterClick}, Leave{SceneId::Sleep}},
    {SceneId::Sleep, {SceneId::Play, Interstitial::afterClick}, Leave{SceneId::Lose}},
    {SceneId::Lose, {SceneId::Sleep, Interstitial::afterClick}, std::nullopt},  // its Next is the camera
};

}  // namespace

const NavigationRow* navigationOf(SceneId scene) {
  for (const NavigationRow& row : kNavigation)
    if (row.scene == scene) return &row;
  return nullptr;
}

void leave(const Leave& how) {
  if (how.interstitial == Interstitial::beforeClick) InterfaceJNI::IntertialCall();
  if (how.stopEffects) stopEffects();
  playClick();
  if (how.interstitial == Interstitial::afterClick) InterfaceJNI::IntertialCall();
  SceneManager::show(how.target);
}
