/*
 * Gives the scenes their common base: design points mapped to the window, touch input, buttons and
 * frame animations. The factory sets sceneId and then calls init(), where initCommon() must run
 * before the placement helpers, because the scales are zero until then. A touch passes from the
 * listener to the virtual handlers; the default began handler stores touchPoint, which touched()
 * tests later. Back and Next look up the scene's row by sceneId.
 */
#include "app/GameLayer.h"

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/SceneRunner.h"

using namespace engine;

GameLayer::GameLayer() { winSize = SceneRunner::getInstance().getWinSize(); }

void GameLayer::onEnter() {
  Layer::onEnter();
  // The previous scene is released when this one enters; its pictures go a frame later.
  scheduleOnce(
      [](float) {
        // Animations go first, so that pictures held only by a cached animation can count as
        // unused in the next step.
        AnimationCache::getInstance().removeAll();
        TextureCache::getInstance().removeUnusedTextures();
      },
      0.0f, "dropUnusedPictures");
}

bool GameLayer::initCommon() {
  if (!Layer::init()) return false;
  touchListener = EventListenerTouchAllAtOnce::create();
  // These lambdas call virtual handlers, so a scene's override is reached without binding anything
  // again.
  touchListener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
  touchListener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
  touchListener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
  // A touch the system takes away ends like a lifted finger: tools go home, loops stop.
  touchListener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(touchListener, this);
  computeScales();
  return true;
}

void GameLayer::computeScales() {
  // A 1136 × 640 window gives scaleX 1.109, scaleY 0.833 and scaleMin 0.833.
  scaleX = winSize.width / 1024;
  scaleY = winSize.height / 768;
  scaleMin = scaleX < scaleY ? scaleX : scaleY;
}

// Since touchListener is not set here, TouchEnable() has no effect on this listener.
void GameLayer::listenForTouchesBeganOnly() {
  EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, this);
}

void GameLayer::TouchEnable(bool enable) {
  if (touchListener) touchListener->setEnabled(enable);
}

// In a 1136 × 640 window the design centre (512, 384) becomes (568, 320).
Vec2 GameLayer::GetPosition(Vec2 p) const { return Vec2(p.x * scaleX, p.y * scaleY); }

// Needs at least one touch. Unlike storeTouchPoint(), it leaves touchPoint alone.
Vec2 GameLayer::touchLocation(const std::vector<Touch*>& touches) const {
  Vec2 gl = SceneRunner::getInstance().convertToGL(touches.front()->getLocationInView());
  return convertToNodeSpace(gl);
}

// Tests the last stored point, so a moved or ended handler must refresh touchPoint first if it
// wants the finger's current place.
bool GameLayer::touched(const Node* node) const { return node->getBoundingBox().containsPoint(touchPoint); }

void GameLayer::storeTouchPoint(const std::vector<Touch*>& touches) {
  Vec2 gl = SceneRunner::getInstance().convertToGL(touches.front()->getLocationInView());
  log("X=%f ,Y=%f", gl.x, gl.y);
  touchPoint = convertToNodeSpace(gl);
}

void GameLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event*) { storeTouchPoint(touches); }

MenuItemImage* GameLayer::makeButton(const std::string& picture, void (GameLayer::*handler)(Ref*)) {
  return MenuItemImage::create(picture, picture, [this, handler](Ref* sender) { (this->*handler)(sender); });
}

// The position follows each axis, but the size uses scaleMin for both, so the button keeps its
// proportions.
MenuItemImage* GameLayer::makeButton(const std::string& picture, void (GameLayer::*handler)(Ref*), Vec2 design) {
  MenuItemImage* button = makeButton(picture, handler);
  button->setScale(scaleMin);
  button->setPosition(GetPosition(design));
  return button;
}

void GameLayer::addButtonMenu(const std::vector<MenuItemImage*>& buttons, int z) {
  buttonMenu = Menu::createWithArray(buttons);
  // With the menu at the origin, button positions made by GetPosition() hold for the layer as
  // well.
  buttonMenu->setPosition(0, 0);
  addChild(buttonMenu, z);
}

void GameLayer::addBackNext(Vec2 backDesign, Vec2 nextDesign, std::vector<MenuItemImage*> extra) {
  // OnBack and OnNext are virtual, so a scene's override runs even though the base members are
  // named here.
  backButton = makeButton("BT_Back_2_1-ipad.png", &GameLayer::OnBack, backDesign);
  nextButton = makeButton("BT_Next_1_1-ipad.png", &GameLayer::OnNext, nextDesign);
  std::vector<MenuItemImage*> items = {backButton, nextButton};
  items.insert(items.end(), extra.begin(), extra.end());
  addButtonMenu(items, 0);
}

void GameLayer::OnBack(Ref*) {
  if (const NavigationRow* row = navigationOf(sceneId)) leave(row->back);
}

void GameLayer::OnNext(Ref*) {
  const NavigationRow* row = navigationOf(sceneId);
  // Every row has a back target, but next may be empty; then the button does nothing.
  if (row && row->next) leave(*row->next);
}

Sprite* GameLayer::addBackground(const std::string& picture) {
  Sprite* sprite = Sprite::create(picture);
  sprite->setScale(scaleX, scaleY);
  sprite->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(sprite, 0);
  return sprite;
}

Sprite* GameLayer::addSprite(const std::string& picture, Vec2 design, float sx, float sy, int z, bool visible) {
  Sprite* sprite = Sprite::create(picture);
  sprite->setPosition(GetPosition(design));
  sprite->setScale(sx, sy);
  addChild(sprite, z);
  sprite->setVisible(visible);
  return sprite;
}

void GameLayer::addSprites(std::span<const SpriteRow> rows) {
  for (const SpriteRow& row : rows)
    *row.field = addSprite(row.picture, row.design, row.scaleX, row.scaleY, row.z, row.shown);
}

void playClick() { playSound("buttonclick12.mp3"); }

unsigned playSound(const std::string& file, bool loop) {
  return Audio::getInstance().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void stopEffects() { Audio::getInstance().stopAllEffects(); }

// One cycle lasts 1 s. The first leg starts from whatever scale the node has at that moment.
Action* makePulse(float first, float second) {
  return RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, first), ScaleTo::create(0.5f, second)}));
}

void pulseIfIdle(Node* node, float first, float second) {
  // Any running action counts, not just a pulse: a node that is still moving gets no hint.
  if (node->getNumberOfRunningActions() == 0) node->runAction(makePulse(first, second));
}

Action* runFrameAnimation(Node* node, const std::vector<std::string>& frames, float delay, const char* cacheName,
                          int plays) {
  Animation* animation = Animation::createWithFiles(frames, delay);
  AnimationCache::getInstance().addAnimation(animation, cacheName);
  Action* action = nullptr;
  // Must be tested before the loop below, which for 0 plays would build an empty sequence.
  if (plays == kPlayForever) {
    action = RepeatForever::create(Animate::create(animation));
  } else if (plays == 1) {
    action = Animate::create(animation);
  } else {
    std::vector<Action*> run;
    // Each play is its own Animate over the shared animation: three plays of two 0.2 s frames last
    // 1.2 s.
    for (int i = 0; i < plays; ++i) run.push_back(Animate::create(animation));
    action = Sequence::create(run);
  }
  node->runAction(action);
  return action;
}
