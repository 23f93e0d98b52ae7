// Input: who gets a touch — a button menu or the scene's all-at-once listener — and
// when a button fires; the mouse as one finger.
#include <SDL.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Backend.h"
#include "engine/Menu.h"

namespace {

using namespace engine;
using engine_test::EngineTest;

// What the scene's listener saw, as "began:1 moved:1 ended:1" (phase:touch ids).
struct ListenerLog {
  std::string text;
  // Adds one word per event and joins the ids inside it with commas: touches 1 and 2 arriving in
  // one began event read began:1,2, while two separate events read began:1 began:2.
  void add(const char* phase, const std::vector<Touch*>& touches) {
    if (!text.empty()) text += ' ';
    text += phase;
    for (size_t i = 0; i < touches.size(); ++i) text += (i ? "," : ":") + std::to_string(touches[i]->getId());
  }
};

class InputTest : public EngineTest {
 public:  // the case table reaches into the scene
  // A scene with a layer (holding the listener) and a menu with one 40 × 40 button
  // centred at (100, 100) in GL points.
  void build() {
    solidPicture("button.png", 40, 40, engine_test::kRed);
    solidPicture("button_down.png", 40, 40, engine_test::kBlue);
    scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { seen.add("began", t); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) { seen.add("moved", t); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) { seen.add("ended", t); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event*) { seen.add("cancelled", t); };
    // The listener is tied to the layer, so its place in the order of listeners and its lifetime
    // follow that node.
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, layer);
    button = MenuItemImage::create("button.png", "button_down.png", [this](Ref*) { ++presses; });
    button->setPosition(100, 100);
    // An extra node between layer and menu lets a case hide an ancestor while the menu's own
    // visible flag stays true.
    menuHolder = Node::create();
    layer->addChild(menuHolder);
    menu = Menu::create({button});
    menuHolder->addChild(menu);
    runner().runWithScene(scene);
    // Runs one frame first, so that the scene is in place before any touch is sent.
    runner().step();
  }

  // A touch phase at a GL point, delivered with the next frame.
  void touch(TouchPhase phase, Vec2 gl, int id = 0) {
    // queueTouch takes view coordinates, with y growing downwards from the top, while the tests
    // think in GL points with y growing upwards, so y is flipped here.
    runner().queueTouch(phase, id, Vec2(gl.x, kViewHeight - gl.y));
    runner().step();
  }

  // These pointers don't own anything: the scene graph keeps the nodes alive, so use them only
  // between build() and the moment the runner lets go of the scene.
  Scene* scene = nullptr;
  Layer* layer = nullptr;
  EventListenerTouchAllAtOnce* listener = nullptr;
  MenuItemImage* button = nullptr;
  Node* menuHolder = nullptr;
  Menu* menu = nullptr;
  ListenerLog seen;
  int presses = 0;
};

struct RouteCase {
  const char* name;
  // Runs after build() and before the first touch, so it can change a finished scene.
  std::function<void(InputTest&)> setup;
  std::vector<Vec2> path;  // press at the first point, move through the middle, release at the last
  int presses;
  // The whole log expected from the listener; empty means it must hear nothing at all.
  std::string listenerSaw;
};

TEST_F(InputTest, ATouchBelongsToTheButtonItBeganOnOrElseToTheListener) {
  // The button covers 80 to 120 on both axes, so (120, 80) is exactly its corner and still a hit,
  // while (121, 100) is one point past its right edge.
  const Vec2 onButton{100, 100}, onEdge{120, 80}, beside{160, 100}, nearBeside{121, 100};
  auto none = [](InputTest&) {};
  // Ownership is settled when a touch begins and holds until it ends. A press that starts at (100,
  // 100) and ends at (160, 100) fires nothing and stays hidden from the listener, and one that
  // starts at (160, 100) stays with the listener even when it is released over the button. A
  // hidden or disabled button claims nothing, so the touch falls through to the listener.
  const RouteCase cases[] = {
      {"tap on the button", none, {onButton, onButton}, 1, ""},
      {"tap on the button's edge", none, {onEdge, onEdge}, 1, ""},
      {"moved off the button and released", none, {onButton, beside, beside}, 0, ""},
      {"released outside without a move", none, {onButton, beside}, 0, ""},
      {"out and back in before release", none, {onButton, beside, onButton, onButton}, 1, ""},
      {"tap just beside the button", none, {nearBeside, nearBeside}, 0, "began:0 ended:0"},
      {"began beside, released on the button", none, {beside, onButton, onButton}, 0, "began:0 moved:0 ended:0"},
      {"hidden menu takes none", [](InputTest& t) { t.menu->setVisible(false); }, {onButton, onButton}, 0,
       "began:0 ended:0"},
      {"menu under a hidden node takes none", [](InputTest& t) { t.menuHolder->setVisible(false); },
       {onButton, onButton}, 0, "began:0 ended:0"},
      {"hidden button takes none", [](InputTest& t) { t.button->setVisible(false); }, {onButton, onButton}, 0,
       "began:0 ended:0"},
      {"disabled button takes none", [](InputTest& t) { t.button->setEnabled(false); }, {onButton, onButton}, 0,
       "began:0 ended:0"},
      {"disabled listener still lets the button work", [](InputTest& t) { t.listener->setEnabled(false); },
       {onButton, onButton}, 1, ""},
      {"disabled listener gets nothing", [](InputTest& t) { t.listener->setEnabled(false); },
       {beside, onButton, beside}, 0, ""},
      {"moved button is hit where it now is",
       [](InputTest& t) { t.button->setPosition(200, 50); }, {Vec2(200, 50), Vec2(200, 50)}, 1, ""},
  };
  for (const auto& c : cases) {
    build();
    c.setup(*this);
    for (size_t i = 0; i < c.path.size(); ++i) {
      // The first point is the press and the last the release; a path of two points has no move at
      // all. A path needs at least two points, or its release would never be sent.
      TouchPhase phase = i == 0 ? TouchPhase::Began : i + 1 == c.path.size() ? TouchPhase::Ended : TouchPhase::Moved;
      touch(phase, c.path[i]);
    }
    EXPECT_EQ(presses, c.presses) << c.name;
    EXPECT_EQ(seen.text, c.listenerSaw) << c.name;
    EXPECT_FALSE(button->isSelected()) << c.name << ": the button stayed pressed";
    // The scene goes before the log and counter are cleared, so nothing its teardown may report
    // can leak into the next case.
    runner().reset();
    seen = {};
    presses = 0;
  }
}

TEST_F(InputTest, ButtonShowsItsSelectedPictureWhileThePressIsInside) {
  build();
  touch(TouchPhase::Began, {100, 100});
  EXPECT_TRUE(button->isSelected());
  EXPECT_TRUE(button->getSelectedImage()->isVisible());
  EXPECT_FALSE(button->getNormalImage()->isVisible());
  // (200, 150) is outside the button and (110, 90) inside, so the selected look drops and comes
  // back while the menu still owns the same press.
  touch(TouchPhase::Moved, {200, 150});
  EXPECT_FALSE(button->isSelected());
  touch(TouchPhase::Moved, {110, 90});
  EXPECT_TRUE(button->isSelected());
  touch(TouchPhase::Ended, {110, 90});
  EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(presses, 1);
}

TEST_F(InputTest, TwoFingersAreSplitBetweenTheButtonAndTheListener) {
  build();
  // All four phases are queued before a single step, so one frame has to keep two interleaved
  // fingers apart. The touch() helper would run a frame after each phase.
  runner().queueTouch(TouchPhase::Began, 1, Vec2(100, kViewHeight - 100));  // on the button
  runner().queueTouch(TouchPhase::Began, 2, Vec2(200, kViewHeight - 40));   // on the scene
  runner().queueTouch(TouchPhase::Ended, 2, Vec2(200, kViewHeight - 40));
  runner().queueTouch(TouchPhase::Ended, 1, Vec2(100, kViewHeight - 100));
  runner().step();
  EXPECT_EQ(seen.text, "began:2 ended:2");
  EXPECT_EQ(presses, 1);
}

TEST_F(InputTest, APressWhoseReleaseWasLostIsCancelledNotLeftHanging) {
  build();
  touch(TouchPhase::Began, {100, 100});
  touch(TouchPhase::Began, {100, 100});  // the same finger again: its release never came
  touch(TouchPhase::Ended, {100, 100});
  // The repeated began cancels the lost press without firing it and starts a new one, so one
  // release gives one press, not two.
  EXPECT_EQ(presses, 1);
  touch(TouchPhase::Began, {100, 100});
  touch(TouchPhase::Ended, {100, 100});
  EXPECT_EQ(presses, 2) << "the menu stayed stuck on the lost press";

  // The same loss away from the button: the listener gets a cancelled for the old touch before the
  // new began, so every began it hears is closed.
  touch(TouchPhase::Began, {200, 150});
  touch(TouchPhase::Began, {210, 150});
  touch(TouchPhase::Ended, {210, 150});
  EXPECT_EQ(seen.text, "began:0 cancelled:0 began:0 ended:0");
}

TEST_F(InputTest, TouchesInFlightAreForgottenWhenTheSceneChanges) {
  build();
  touch(TouchPhase::Began, {200, 150});
  touch(TouchPhase::Moved, {205, 150});
  Scene* next = Scene::create();
  ListenerLog nextSaw;
  auto* l = EventListenerTouchAllAtOnce::create();
  l->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { nextSaw.add("began", t); };
  l->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) { nextSaw.add("moved", t); };
  l->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { nextSaw.add("ended", t); };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, next);
  // The finger is still down at this point; its remaining phases arrive only after the new scene
  // has taken over.
  runner().replaceScene(next);
  runner().step();
  touch(TouchPhase::Moved, {210, 150});
  touch(TouchPhase::Ended, {210, 150});
  EXPECT_EQ(nextSaw.text, "") << "the new scene got the rest of a touch that began in the old one";
  // The same finger id is used again, which shows that only the old touch was dropped and the
  // finger itself is not blocked.
  touch(TouchPhase::Began, {50, 50});
  touch(TouchPhase::Ended, {50, 50});
  EXPECT_EQ(nextSaw.text, "began:0 ended:0");
  runner().reset();  // before nextSaw goes
}

TEST_F(InputTest, ListenerGetsTouchesInGLPointsAndOnlyWhileItsNodeRuns) {
  build();
  Vec2 where;
  listener->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { where = t[0]->getLocation(); };
  runner().queueTouch(TouchPhase::Began, 0, Vec2(30, 20));  // view: origin top-left
  runner().step();
  EXPECT_EQ(where, Vec2(30, kViewHeight - 20));
  // Lifts the finger, so that no touch is in flight when the layer is removed below.
  runner().queueTouch(TouchPhase::Ended, 0, Vec2(30, 20));
  runner().step();

  // Compared as a difference, so the check doesn't depend on how many other listeners are
  // registered.
  size_t before = EventDispatcher::getInstance().getListenerCount();
  RefPtr<Layer> kept(layer);  // alive after removal: the clean-up itself must end the listener
  layer->removeFromParentAndCleanup(true);
  EXPECT_EQ(EventDispatcher::getInstance().getListenerCount(), before - 1) << "the listener outlived its node";
  // Only the began handler was replaced above, so the release has already written ended:0 to the
  // log.
  seen = {};
  touch(TouchPhase::Began, {200, 150});
  touch(TouchPhase::Ended, {200, 150});
  EXPECT_EQ(seen.text, "");
}

TEST_F(InputTest, TheTopmostListenerHearsFirst) {
  build();
  std::string order;
  auto listen = [&](Node* node, const char* name) {
    auto* l = EventListenerTouchAllAtOnce::create();
    // The name is captured by value because the parameter is gone once listen returns, while order
    // outlives the touch sent below and can be captured by reference.
    l->onTouchesBegan = [&order, name](const std::vector<Touch*>&, Event*) { order += name; };
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, node);
  };
  Node* front = Node::create();
  Node* back = Node::create();
  scene->addChild(front, 5);
  scene->addChild(back, -5);
  // Registered in the order b, f, s, which matches the expected fsb neither forwards nor
  // backwards, so the result can only come from the drawing order.
  listen(back, "b");
  listen(front, "f");
  listen(scene, "s");
  // This point is off the button, so the menu leaves the touch alone. The layer's own listener
  // hears it too, but writes to seen and not to order.
  touch(TouchPhase::Began, {200, 150});
  // Drawing order: back (z −5) under the scene, then the layer, then front.
  EXPECT_EQ(order, "fsb");
}

TEST_F(InputTest, TheLeftMouseButtonIsFingerZeroAndTouchMadeMiceAreIgnored) {
  // The SDL event queue must be running before events can be pushed into it.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  build();
  auto push = [](Uint32 type, Uint32 which, Uint8 buttonId, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // Motion and button data share storage in the SDL_Event union, so the fields to fill depend on
    // the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = buttonId;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  };
  push(SDL_MOUSEMOTION, 0, 0, 10, 10);                         // no button down: no touch
  push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT, 10, 10);      // right button: no touch
  push(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 10, 10);  // made up from a finger
  // An x of 200 and then 210 keeps clear of the button, so the whole touch goes to the listener.
  push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 200, 40);
  push(SDL_MOUSEMOTION, 0, 0, 210, 40);
  push(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 210, 40);
  // Pumping turns the waiting SDL events into queued touches; the step after it delivers them.
  EXPECT_TRUE(pumpEvents(renderer));
  runner().step();
  // Six events go in and three come out: the first three are dropped and the left button's press,
  // drag and release become finger 0.
  EXPECT_EQ(seen.text, "began:0 moved:0 ended:0");
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
