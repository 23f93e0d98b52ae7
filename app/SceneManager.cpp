#include "app/SceneManager.h"

#include <array>
#include <optional>

#include "app/ScenePictures.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "engine/Texture.h"

namespace {

std::array<SceneManager::Factory, kSceneCount>& factories() {
  static std::array<SceneManager::Factory, kSceneCount> table{};
  return table;
}

SceneManager::ReadyCheck readyCheck = nullptr;
SceneManager::ShownCheck shownCheck = nullptr;
std::optional<SceneId> heldBack;  // asked for before its files were there

}  // namespace

void SceneManager::setFactory(SceneId scene, Factory factory) { factories()[static_cast<size_t>(scene)] = factory; }

bool SceneManager::hasAllFactories() {
  for (Factory factory : factories())
    if (!factory) return false;
  return true;
}

// Decodes the scene's pictures on every core before it is built (a no-op for the ones
// already cached), so building it only looks them up; they stay cached while the scene
// runs, so its later steps (a toy's frames) decode nothing either.
void SceneManager::show(SceneId scene) {
  const char* name = nameOf(scene);
  if (readyCheck && !readyCheck(name)) {
    if (heldBack != scene) engine::log("SceneManager: %s waits for its pictures and sounds", name);
    heldBack = scene;
    return;
  }
  heldBack.reset();
  Factory factory = factories()[static_cast<size_t>(scene)];
  if (!factory) {
    engine::log("SceneManager: no factory for the scene %s", name);
    return;
  }
  engine::TextureCache& cache = engine::TextureCache::getInstance();
  std::vector<std::string> pictures = scenePictures(name);
  if (shownCheck) std::erase_if(pictures, [](const std::string& picture) { return !shownCheck(picture); });
  cache.preload(pictures);
  engine::Layer* layer = factory();
  if (layer) cache.setScenePictures(pictures);  // a scene that failed leaves the running one's
  go(layer);
}

const char* SceneManager::nameOf(SceneId scene) { return sceneRow(scene).name; }

std::optional<SceneId> SceneManager::sceneNamed(const std::string& name) {
  for (const SceneRow& row : sceneTable())
    if (name == row.name) return row.id;
  return std::nullopt;
}

void SceneManager::setShownCheck(ShownCheck check) { shownCheck = check; }

void SceneManager::setReadyCheck(ReadyCheck check) {
  readyCheck = check;
  heldBack.reset();
}

bool SceneManager::showWhenReady() {
  if (heldBack) show(*heldBack);
  return heldBack.has_value();
}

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
