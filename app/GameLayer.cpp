/*
 * Gives a scene its window mapping, touch input, buttons, sprites and animations. The window size
 * fixed at construction becomes a layout and scales in initCommon(), and the placing helpers read
 * these, so a scene calls initCommon() before building anything. Touches pass from the listener to
 * virtual handlers; the began handler stores a point that touched() later tests. Buttons and
 * tappable pictures share one touch group, and nodes moved to a corner leave a record that the
 * script point conversions consult.
 */
#include "app/GameLayer.h"

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/SceneRunner.h"

using namespace engine;

namespace {
// A button takes touches while it shows.
TouchGroup::Answers whileShown(Node* button) {
  return [button] { return button->isVisible(); };
}
}  // namespace

// The size is read once here, so the layout does not follow a window resized while the scene
// lives.
GameLayer::GameLayer() { winSize = SceneRunner::getInstance().getWinSize(); }

void GameLayer::onEnter() {
  Layer::onEnter();
  // The previous scene is released when this one enters; its pictures go a frame later.
  scheduleOnce(
      [](float) {
        // Animations go first, so a picture that only a cached animation still held counts as
        // unused in the next call.
        AnimationCache::getInstance().removeAll();
        TextureCache::getInstance().removeUnusedTextures();
      },
      0.0f, "dropUnusedPictures");
}

bool GameLayer::initCommon() {
  if (!Layer::init()) return false;
  touchListener = EventListenerTouchAllAtOnce::create();
  // The handlers are virtual, so a scene's override receives the touch. An override of the began
  // handler must call storeTouchPoint() itself, or touched() tests the previous point.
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
  layout = app::screenLayoutFor(winSize);
  scaleX = layout.scaleX;
  scaleY = layout.scaleY;
  scaleMin = scaleX < scaleY ? scaleX : scaleY;
}

// TouchEnable() does not reach this listener. In a scene that also ran initCommon(), both
// listeners call onTouchesBegan().
void GameLayer::listenForTouchesBeganOnly() {
  EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, this);
}

void GameLayer::TouchEnable(bool enable) {
  if (touchListener) touchListener->setEnabled(enable);
}

Vec2 GameLayer::GetPosition(Vec2 p) const { return layout.place(p); }

void GameLayer::keepAtCorner(Node* node, Vec2 design) {
  Vec2 at = layout.corner(design);
  node->setPosition(at);
  if (layout.exact) return;
  Size size = node->getContentSize();
  // Dividing by scaleMin turns the drawn size back into design points: a 100 x 50 picture at scale
  // 1.5, with scaleMin 1.5, gives a 100 x 50 box. scaleMin must already be set and non-zero.
  float w = size.width * node->getScaleX() / scaleMin, h = size.height * node->getScaleY() / scaleMin;
  // The shift is corner minus plain placement: a design point placed at (290, 1050) but kept at
  // (90, 1050) records (-200, 0).
  cornerItems.push_back({Rect(design.x - w / 2, design.y - h / 2, w, h), at - layout.place(design)});
}

Vec2 GameLayer::designToWindow(Vec2 p) const {
  for (const CornerItem& item : cornerItems)
    if (item.designBox.containsPoint(p)) return layout.place(p) + item.shift;
  return layout.place(p);
}

Vec2 GameLayer::windowToDesign(Vec2 q) const {
  for (const CornerItem& item : cornerItems) {
    // The box is rebuilt where the item now stands, and the shift is taken off before mapping
    // back. With scale 1.5, a 200 point left margin, a shift of (-200, 0) and a 100 x 50 box
    // around (60, 700), the window box starts at (15, 1012.5); a hit at (90, 1050) becomes (290,
    // 1050), then (60, 700).
    Vec2 from = layout.place(item.designBox.origin) + item.shift;
    Rect box(from.x, from.y, item.designBox.size.width * scaleX, item.designBox.size.height * scaleY);
    if (box.containsPoint(q)) return layout.designAt(q - item.shift);
  }
  return layout.designAt(q);
}

const GameLayer* GameLayer::running() {
  Scene* scene = SceneRunner::getInstance().getRunningScene();
  if (!scene) return nullptr;
  // Only direct children are searched. The launch placeholder holds a plain Layer, so it yields
  // null and the script canvas falls back to the bare layout.
  for (Node* child : scene->getChildren())
    if (auto* layer = dynamic_cast<const GameLayer*>(child)) return layer;
  return nullptr;
}

Vec2 GameLayer::touchLocation(const std::vector<Touch*>& touches) const {
  Vec2 gl = SceneRunner::getInstance().convertToGL(touches.front()->getLocationInView());
  return convertToNodeSpace(gl);
}

bool GameLayer::touched(const Node* node) const {
  // The touch box is compared in world space, so the stored layer point is converted back first.
  if (node->getMinTouchSize() > 0) return node->getTouchBox().containsPoint(convertToWorldSpace(touchPoint));
  return node->getBoundingBox().containsPoint(touchPoint);
}

void GameLayer::makeTappable(std::initializer_list<Node*> nodes, const TouchGroup::Answers& answers) {
  for (Node* node : nodes) {
    node->setMinTouchSize(kMinTouchPoints);
    node->joinTouchGroup(touchGroup, answers);
  }
}

void GameLayer::storeTouchPoint(const std::vector<Touch*>& touches) {
  Vec2 gl = SceneRunner::getInstance().convertToGL(touches.front()->getLocationInView());
  log("X=%f ,Y=%f", gl.x, gl.y);
  touchPoint = convertToNodeSpace(gl);
}

void GameLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event*) { storeTouchPoint(touches); }

MenuItemImage* GameLayer::makeButton(const std::string& picture, void (GameLayer::*handler)(Ref*)) {
  MenuItemImage* button =
      MenuItemImage::create(picture, picture, [this, handler](Ref* sender) { (this->*handler)(sender); });
  button->setMinTouchSize(kMinTouchPoints);
  button->joinTouchGroup(touchGroup, whileShown(button));
  return button;
}

MenuItemImage* GameLayer::makeButton(const std::string& picture, void (GameLayer::*handler)(Ref*), Vec2 design) {
  MenuItemImage* button = makeButton(picture, handler);
  button->setScale(scaleMin);
  button->setPosition(GetPosition(design));
  return button;
}

void GameLayer::addButtonMenu(const std::vector<MenuItemImage*>& buttons, int z) {
  buttonMenu = Menu::createWithArray(buttons);
  buttonMenu->setPosition(0, 0);
  addChild(buttonMenu, z);
}

void GameLayer::addBackNext(Vec2 backDesign, Vec2 nextDesign, std::vector<MenuItemImage*> extra) {
  backButton = makeButton("BT_Back_2_1-ipad.png", &GameLayer::OnBack, backDesign);
  nextButton = makeButton("BT_Next_1_1-ipad.png", &GameLayer::OnNext, nextDesign);
  // This must follow makeButton(), which sets the scale that keepAtCorner() measures.
  keepAtCorner(backButton, backDesign);
  keepAtCorner(nextButton, nextDesign);
  for (MenuItemImage* button : {backButton, nextButton})
    button->joinTouchGroup(touchGroup, whileShown(button), true);  // others' touch areas keep out
  std::vector<MenuItemImage*> items = {backButton, nextButton};
  items.insert(items.end(), extra.begin(), extra.end());
  addButtonMenu(items, 0);
}

void GameLayer::OnBack(Ref*) {
  if (const NavigationRow* row = navigationOf(sceneId)) leave(row->back);
}

void GameLayer::OnNext(Ref*) {
  const NavigationRow* row = navigationOf(sceneId);
  // Unlike back, next is optional in a row, so it is checked before being dereferenced.
  if (row && row->next) leave(*row->next);
}

Sprite* GameLayer::addBackground(const app::ShapePictures& pictures) {
  Sprite* sprite = Sprite::create(layout.pictureFor(pictures));
  sprite->setScale(scaleX, scaleY);
  sprite->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(sprite, 0);
  return sprite;
}

// The scales are applied as given; callers include scaleMin or the axis scales themselves.
Sprite* GameLayer::addSprite(const std::string& picture, Vec2 design, float sx, float sy, int z, bool visible) {
  Sprite* sprite = Sprite::create(picture);
  sprite->setPosition(GetPosition(design));
  sprite->setScale(sx, sy);
  addChild(sprite, z);
  sprite->setVisible(visible);
  return sprite;
}

void GameLayer::addSprites(std::span<const SpriteRow> rows) {
  // Each field pointer is written through, so it must point at a live member of the scene being
  // built.
  for (const SpriteRow& row : rows)
    *row.field = addSprite(row.picture, row.design, row.scaleX, row.scaleY, row.z, row.shown);
}

void playClick() { playSound("buttonclick12.mp3"); }

unsigned playSound(const std::string& file, bool loop) {
  return Audio::getInstance().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void stopEffects() { Audio::getInstance().stopAllEffects(); }

Action* makePulse(float first, float second) {
  // The scales are absolute, not factors of the node's current scale, so one cycle lasts a second
  // and ends at the second value.
  return RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, first), ScaleTo::create(0.5f, second)}));
}

void pulseIfIdle(Node* node, float first, float second) {
  // Any running action counts, even a move, so repeated calls never stack pulses.
  if (node->getNumberOfRunningActions() == 0) node->runAction(makePulse(first, second));
}

Action* runFrameAnimation(Node* node, const std::vector<std::string>& frames, float delay, const char* cacheName,
                          int plays) {
  Animation* animation = Animation::createWithFiles(frames, delay);
  AnimationCache::getInstance().addAnimation(animation, cacheName);
  Action* action = nullptr;
  if (plays == kPlayForever) {
    action = RepeatForever::create(Animate::create(animation));
  } else if (plays == 1) {
    action = Animate::create(animation);
  } else {
    std::vector<Action*> run;
    // A negative count cast straight to size_t would become enormous, hence the clamp. With plays
    // at 3 and four frames of 0.1 s, the sequence lasts 1.2 s.
    run.reserve(static_cast<size_t>(std::max(plays, 0)));
    for (int i = 0; i < plays; ++i) run.push_back(Animate::create(animation));
    action = Sequence::create(run);
  }
  node->runAction(action);
  return action;
}
