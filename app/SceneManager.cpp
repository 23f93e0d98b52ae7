#include "app/SceneManager.h"

#include "engine/Log.h"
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

void SceneManager::OnMainMenu() { go(MainMenu::create()); }
void SceneManager::OnBath() { go(Bath::create()); }
void SceneManager::OnDressup() { go(Dressup::create()); }
void SceneManager::OnEat() { go(Eat::create()); }
void SceneManager::OnPlay() { go(Play::create()); }
void SceneManager::OnSleep() { go(Sleep::create()); }
void SceneManager::OnLose() { go(Lose::create()); }
void SceneManager::OnCertificate() { go(Certificate::create()); }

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
