/*
 * Pairs each scene id with a function that creates that scene's layer, and passes the pairs to
 * SceneManager.
 */
#include "scenes/Scenes.h"

#include "app/SceneManager.h"
#include "scenes/Bath.h"
#include "scenes/Certificate.h"
#include "scenes/Dressup.h"
#include "scenes/Eat.h"
#include "scenes/Lose.h"
#include "scenes/MainMenu.h"
#include "scenes/Play.h"
#include "scenes/Sleep.h"

namespace {

// Turns create()'s own return type, such as Play* or Sleep*, into engine::Layer*, so one table can
// hold them all.
template <typename Scene>
engine::Layer* make() {
  return Scene::create();
}

struct SceneFactory {
  SceneId scene;
  SceneManager::Factory factory;
};

// A scene without a row here gets no factory from registerScenes().
constexpr SceneFactory kScenes[] = {
    {SceneId::MainMenu, make<MainMenu>}, {SceneId::Bath, make<Bath>},   {SceneId::Dressup, make<Dressup>},
    {SceneId::Eat, make<Eat>},           {SceneId::Play, make<Play>},   {SceneId::Sleep, make<Sleep>},
    {SceneId::Lose, make<Lose>},         {SceneId::Certificate, make<Certificate>},
};

}  // namespace

void registerScenes() {
  for (const SceneFactory& row : kScenes) SceneManager::setFactory(row.scene, row.factory);
}
