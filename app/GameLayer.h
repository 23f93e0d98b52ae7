// GameLayer — what every scene of the day shares: the factory, the scale factors,
// design-point placement, layout and button tables, the touch wiring, the touch test,
// Back/Next buttons (their targets are rows of app/Navigation.h), the click, pulses,
// frame animations.
//
// Design canvas: 1024 × 768 points, origin bottom-left, placed in the view as
// app/ScreenLayout.h says. GetPosition() maps a design point to the window: on the four
// views the scenes were drawn for per axis (x × scaleX, y × scaleY with scaleX =
// width / 1024, scaleY = height / 768), on any other view inside the centred design
// area at one uniform scale (scaleX = scaleY = scaleMin). scaleMin = the smaller.
// Pictures are centred on their position. Scale products with constants like 0.9 are computed in double and
// narrowed to float by the scenes themselves (write `float(scaleMin * 0.9)`).
//
// Every field starts as zero, false or null: the factory value-initialises the scene
// before its init() runs. Children, actions, timers and the listener belong to the
// engine; a scene keeps plain pointers to them. Main thread only.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/Navigation.h"
#include "app/ScreenLayout.h"
#include "engine/Action.h"
#include "engine/Input.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TouchGroup.h"

class GameLayer : public engine::Layer {
 public:
  // Enables or disables the scene's touch listener (buttons keep working).
  void TouchEnable(bool enable);
  engine::Vec2 GetPosition(engine::Vec2 designPoint) const;
  engine::Vec2 GetPosition(float x, float y) const { return GetPosition(engine::Vec2(x, y)); }
  // A corner button's design point in the window: kept at the view's corner.
  engine::Vec2 GetCornerPosition(engine::Vec2 designPoint) const { return layout.corner(designPoint); }

  // The automation's canvas on this scene: a design point to its window point (on a
  // corner item, where that item went) and back.
  engine::Vec2 designToWindow(engine::Vec2 designPoint) const;
  engine::Vec2 windowToDesign(engine::Vec2 windowPoint) const;
  // The scene layer of the running scene, if it is one of the game's.
  static const GameLayer* running();

  // Once the scene runs, lets go of the pictures and animations only the caches still
  // hold (the previous scene's), so memory stays that of the scene on screen.
  void onEnter() override;

  // Read-only views for tests and tools.
  engine::Size getWinSize() const { return winSize; }
  float getScaleMin() const { return scaleMin; }
  engine::Vec2 getTouchPoint() const { return touchPoint; }

 protected:
  GameLayer();
  ~GameLayer() override { touchGroup->clear(); }  // its rules look at this scene

  // The common start of init(): layer, listener bound to began/moved/ended (a cancelled
  // touch goes to the ended handler) and attached to this layer, then scaleX, scaleY,
  // scaleMin. False when the layer cannot start.
  bool initCommon();
  void computeScales();
  // Registers a listener with only the began handler bound; not kept in touchListener.
  void listenForTouchesBeganOnly();

  // Touch handlers bound to the listener. The default began is the common one.
  virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
  virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
  // The first touch: logs "X=%f ,Y=%f" with its GL point and stores touchPoint.
  void storeTouchPoint(const std::vector<engine::Touch*>& touches);
  // The first touch converted to this layer's space.
  engine::Vec2 touchLocation(const std::vector<engine::Touch*>& touches) const;
  // Whether touchPoint lies in the node's bounding box, or its touch box for a tappable
  // one (hidden or not, edges included).
  bool touched(const engine::Node* node) const;
  // Tappable pictures answer over at least kMinTouchPoints in each direction, sharing
  // the space with the scene's other tappable pictures and buttons (engine/TouchGroup.h)
  // while `answers` says they take a touch (empty: always). Scenes pass the steps their
  // touch tests take each picture in.
  void makeTappable(std::initializer_list<engine::Node*> nodes, const engine::TouchGroup::Answers& answers = {});

  // Moves a node placed at `design` to the view's corner nearest it (its picture's
  // scale already set), and lets script points on it follow.
  void keepAtCorner(engine::Node* node, engine::Vec2 design);

  // Back and Next image buttons at design points (kept at the view's top corners),
  // scaled by scaleMin, in one button menu at (0, 0), z-order 0. Extra buttons go into the same menu after them.
  void addBackNext(engine::Vec2 backDesign, engine::Vec2 nextDesign,
                   std::vector<engine::MenuItemImage*> extra = {});
  // Leave as the scene's row of the navigation table says (nothing without a row).
  virtual void OnBack(engine::Ref* sender);
  virtual void OnNext(engine::Ref* sender);

  // A button whose normal and selected picture are the same file; with a design point,
  // also placed there and scaled by scaleMin.
  engine::MenuItemImage* makeButton(const std::string& picture, void (GameLayer::*handler)(engine::Ref*));
  engine::MenuItemImage* makeButton(const std::string& picture, void (GameLayer::*handler)(engine::Ref*),
                                    engine::Vec2 design);
  template <typename Scene, typename... Place>
  engine::MenuItemImage* makeButton(const std::string& picture, void (Scene::*handler)(engine::Ref*),
                                    Place... design) {
    return makeButton(picture, static_cast<void (GameLayer::*)(engine::Ref*)>(handler), design...);
  }
  // buttonMenu: these buttons in one button menu at (0, 0), added to this layer at `z`.
  void addButtonMenu(const std::vector<engine::MenuItemImage*>& buttons, int z);

  // The background at the window centre, z 0: the room the view's shape shows
  // (scenes/Backgrounds.h), scaleX by scaleY on the views drawn for, elsewhere the room
  // drawn out sideways to 21:9 at scaleMin, cropped by the view.
  engine::Sprite* addBackground(const app::ShapePictures& pictures);
  // A sprite at a design point with per-axis scale.
  engine::Sprite* addSprite(const std::string& picture, engine::Vec2 design, float scaleX, float scaleY,
                            int z, bool visible = true);
  engine::Sprite* addSprite(const std::string& picture, engine::Vec2 design, float scale, int z,
                            bool visible = true) {
    return addSprite(picture, design, scale, scale, z, visible);
  }

  // One row of a layout table: the scene's field, picture, design point, horizontal and
  // vertical scale, z-order, shown at start.
  struct SpriteRow {
    engine::Sprite** field;
    const char* picture;
    engine::Vec2 design;
    float scaleX;
    float scaleY;
    int z;
    bool shown = true;
  };
  // Creates the rows in table order (among equal z-orders, later rows draw on top).
  void addSprites(std::span<const SpriteRow> rows);

  // One row of a button table: the scene's field, picture (normal and selected), the
  // handler, design point (a corner button's kept at the view's corner); scaled by
  // scaleMin.
  template <typename Scene>
  struct ButtonRow {
    engine::MenuItemImage** field;
    const char* picture;
    void (Scene::*handler)(engine::Ref*);
    engine::Vec2 design;
    bool corner = false;
  };
  // Makes the rows' buttons; returns them in table order (for a button menu).
  template <typename Scene>
  std::vector<engine::MenuItemImage*> makeButtons(std::span<const ButtonRow<Scene>> rows) {
    std::vector<engine::MenuItemImage*> buttons;
    for (const ButtonRow<Scene>& row : rows) {
      *row.field = makeButton(row.picture, row.handler, row.design);
      if (row.corner) keepAtCorner(*row.field, row.design);
      buttons.push_back(*row.field);
    }
    return buttons;
  }

  engine::Size winSize;
  app::ScreenLayout layout;  // from winSize, by computeScales()
  float scaleX = 0.0f;
  float scaleY = 0.0f;
  float scaleMin = 0.0f;
  engine::Vec2 touchPoint;
  engine::EventListenerTouchAllAtOnce* touchListener = nullptr;
  engine::Menu* buttonMenu = nullptr;
  engine::MenuItemImage* backButton = nullptr;
  engine::MenuItemImage* nextButton = nullptr;
  // Every button and tappable picture of the scene; Back and Next keep clear.
  std::shared_ptr<engine::TouchGroup> touchGroup = std::make_shared<engine::TouchGroup>();

 private:
  struct CornerItem {
    engine::Rect designBox;  // where the design drew it
    engine::Vec2 shift;      // how far it moved, window points
  };
  std::vector<CornerItem> cornerItems;
  template <typename T>
  friend T* createGameLayer();
  SceneId sceneId = SceneId::MainMenu;  // set by the factory from T::kScene
};

// The common factory: value-initialise, init(), hand back auto-released, or null
// (and destroy) when init() fails.
template <typename T>
T* createGameLayer() {
  T* layer = new T();
  layer->sceneId = T::kScene;
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

// The smallest touch area of a button or tappable picture, window points: what a
// small child's fingertip covers.
inline constexpr float kMinTouchPoints = 48.0f;

// Sounds every scene uses: effects at pitch 1, pan 0, gain 1.
void playClick();                                  // "buttonclick12.mp3", once
unsigned playSound(const std::string& file, bool loop = false);
void stopEffects();

// The hint pulse: forever, scale to `first` in 0.5 s, then to `second` in 0.5 s.
engine::Action* makePulse(float first, float second);
// Starts the pulse on a node only when it has no action running (keeps hints bounded).
void pulseIfIdle(engine::Node* node, float first, float second);

// A frame animation: the pictures, `delay` seconds each, cached under `cacheName` (an
// entry of that name is replaced; nothing in the game reads the cache back) and run on
// `node` `plays` times in a row, or forever. Returns the action started.
inline constexpr int kPlayForever = 0;
engine::Action* runFrameAnimation(engine::Node* node, const std::vector<std::string>& frames, float delay,
                                  const char* cacheName, int plays);
