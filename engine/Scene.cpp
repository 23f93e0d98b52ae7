/*
 * Creates both containers the same way: create() allocates, runs init() and hands the node to the
 * autorelease pool, while init() takes the view size as it is at that moment.
 */
#include "engine/Scene.h"

#include "engine/SceneRunner.h"

namespace engine {
namespace {
void coverView(Node* node) {
  node->setAnchorPoint(Vec2(0, 0));
  node->setPosition(0, 0);
  node->setContentSize(SceneRunner::getInstance().getWinSize());
}
}  // namespace

Layer* Layer::create() {
  Layer* layer = new Layer();
  layer->init();
  layer->autorelease();
  return layer;
}

bool Layer::init() {
  coverView(this);
  return true;
}

Scene* Scene::create() {
  Scene* scene = new Scene();
  scene->init();
  scene->autorelease();
  return scene;
}

bool Scene::init() {
  coverView(this);
  return true;
}

}  // namespace engine
