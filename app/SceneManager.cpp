#include "app/SceneManager.h"

#include "app/ScenePictures.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "scenes/Bath.h"
#include "scenes/Certificate.h"
#include "scenes/Dressup.h"
#include "scenes/Eat.h"
#include "scenes/Lose.h"
#include "scenes/MainMenu.h"
#include "scenes/Play.h"
#include "scenes/Sleep.h"

namespace {
// Decodes the scene's pictures on every core before it is built (a no-op for the ones
// already cached), so building it only looks them up.
template <typename Scene>
Scene* build(std::string_view name) {
  engine::TextureCache::getInstance().preload(scenePictures(name));
  return Scene::create();
}
}  // namespace

void SceneManager::OnMainMenu() { go(build<MainMenu>("MainMenu")); }
void SceneManager::OnBath() { go(build<Bath>("Bath")); }
void SceneManager::OnDressup() { go(build<Dressup>("Dressup")); }
void SceneManager::OnEat() { go(build<Eat>("Eat")); }
void SceneManager::OnPlay() { go(build<Play>("Play")); }
void SceneManager::OnSleep() { go(build<Sleep>("Sleep")); }
void SceneManager::OnLose() { go(build<Lose>("Lose")); }
void SceneManager::OnCertificate() { go(build<Certificate>("Certificate")); }

void SceneManager::go(engine::Layer* layer) {
  if (!layer) {
    engine::log("SceneManager: the next scene could not be built; the current scene stays");
    return;
  }
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer, 0);
  if (runner.getRunningScene())
    runner.replaceScene(scene);
  else
    runner.runWithScene(scene);
}
