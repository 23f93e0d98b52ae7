// Input: who gets a touch — a button menu or the scene's all-at-once listener — and
// when a button fires; the mouse as one finger.
#include <SDL.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Menu.h"

namespace {

using namespace engine;
using engine_test::EngineTest;

// What the scene's listener saw, as "began:1 moved:1 ended:1" (phase:touch ids).
struct ListenerLog {
  std::string text;
  // Appends one call as one word, so calls can be told from touches: fingers 1 and 2 delivered
  // together read "began:1,2", delivered apart "began:1 began:2".
  void add(const char* phase, const std::vector<Touch*>& touches) {
    if (!text.empty()) text += ' ';
    text += phase;
    for (size_t i = 0; i < touches.size(); ++i) text += (i ? "," : ":") + std::to_string(touches[i]->getId());
  }
};

// Sets a button and a scene-wide listener against each other for the same touches; presses counts
// what the button got and seen records what the listener got. A test must call build() itself
// before it sends any touch.
class InputTest : public EngineTest {
 public:  // the case table reaches into the scene
  // A scene with a layer (holding the listener) and a menu with one 40 × 40 button
  // centred at (100, 100) in GL points.
  void build() {
    // Both pictures have to exist before the button is created from their names.
    solidPicture("button.png", 40, 40, engine_test::kRed);
    solidPicture("button_down.png", 40, 40, engine_test::kBlue);
    scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    listener = EventListenerTouchAllAtOnce::create();
    // The handlers write into this fixture, so the listener must not hear anything after the
    // fixture is gone.
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { seen.add("began", t); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) { seen.add("moved", t); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) { seen.add("ended", t); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event*) { seen.add("cancelled", t); };
    // Ties the listener to the layer: removing the layer with cleanup ends it, as a later test
    // checks.
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, layer);
    button = MenuItemImage::create("button.png", "button_down.png", [this](Ref*) { ++presses; });
    button->setPosition(100, 100);
    // An extra node between layer and menu lets a case hide a parent of the menu without hiding
    // the layer that the listener hangs on.
    menuHolder = Node::create();
    layer->addChild(menuHolder);
    menu = Menu::create({button});
    menuHolder->addChild(menu);
    runner().runWithScene(scene);
    // Runs one frame before any touch is queued, so tests start with the scene in place.
    runner().step();
  }

  // A touch phase at a GL point, delivered with the next frame.
  void touch(TouchPhase phase, Vec2 gl, int id = 0) {
    // The runner expects view points, with y counted down from the top, while tests speak in GL
    // points with y counted up. GL (100, 100) is therefore sent as (100, kViewHeight - 100).
    runner().queueTouch(phase, id, Vec2(gl.x, kViewHeight - gl.y));
    // Each phase gets a frame of its own. A test that needs several phases in one frame queues
    // them itself.
    runner().step();
  }

  // These point into the scene built last and keep nothing alive; once the runner is reset they
  // must not be used until build() sets them again.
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
  // Runs after build() and before the first touch, so it changes a scene that is already running.
  std::function<void(InputTest&)> setup;
  std::vector<Vec2> path;  // press at the first point, move through the middle, release at the last
  int presses;
  std::string listenerSaw;
};

TEST_F(InputTest, ATouchBelongsToTheButtonItBeganOnOrElseToTheListener) {
  // The button covers 80 to 120 on both axes. The corner (120, 80) still counts as inside, while x
  // = 121 is one point too far.
  const Vec2 onButton{100, 100}, onEdge{120, 80}, beside{160, 100}, nearBeside{121, 100};
  auto none = [](InputTest&) {};
  // Where a touch begins settles who owns it to the end. One begun on the button never shows up in
  // the listener's text, even when released outside, and one begun beside it cannot press the
  // button. A hidden or disabled button leaves the touch to the listener.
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
      // The first point begins the touch and the last ends it, with moves between. Two points make
      // a tap without a move; a single point would never be released, so a path needs at least
      // two.
      TouchPhase phase = i == 0 ? TouchPhase::Began : i + 1 == c.path.size() ? TouchPhase::Ended : TouchPhase::Moved;
      touch(phase, c.path[i]);
    }
    EXPECT_EQ(presses, c.presses) << c.name;
    EXPECT_EQ(seen.text, c.listenerSaw) << c.name;
    // Read before the reset below, while the button is still part of a running scene.
    EXPECT_FALSE(button->isSelected()) << c.name << ": the button stayed pressed";
    // Ends this case's scene so the next build() starts afresh. The text and the count belong to
    // the fixture, not the scene, and have to be cleared by hand.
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
  // Leaving the button only takes the highlight away; the press is still followed, so coming back
  // to (110, 90) lights it up again and the release there counts.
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
  // All four phases are queued for one frame, with finger 2 beginning and ending inside finger 1's
  // press. Neither owner may lose its finger or see the other's.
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
  // Finger 0 begins again without an end in between. The earlier press has to be dropped without
  // firing, so the release below makes one press and not two.
  touch(TouchPhase::Began, {100, 100});  // the same finger again: its release never came
  touch(TouchPhase::Ended, {100, 100});
  EXPECT_EQ(presses, 1);
  touch(TouchPhase::Began, {100, 100});
  touch(TouchPhase::Ended, {100, 100});
  EXPECT_EQ(presses, 2) << "the menu stayed stuck on the lost press";

  touch(TouchPhase::Began, {200, 150});
  touch(TouchPhase::Began, {210, 150});
  touch(TouchPhase::Ended, {210, 150});
  // The listener is told that the lost touch was cancelled before the new one begins, so each
  // beginning it hears is closed by an end or a cancel.
  EXPECT_EQ(seen.text, "began:0 cancelled:0 began:0 ended:0");
}

TEST_F(InputTest, TouchesInFlightAreForgottenWhenTheSceneChanges) {
  build();
  // Finger 0 goes down in the old scene and is still down when the scene is replaced.
  touch(TouchPhase::Began, {200, 150});
  touch(TouchPhase::Moved, {205, 150});
  Scene* next = Scene::create();
  ListenerLog nextSaw;
  auto* l = EventListenerTouchAllAtOnce::create();
  l->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { nextSaw.add("began", t); };
  l->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) { nextSaw.add("moved", t); };
  l->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { nextSaw.add("ended", t); };
  // Tied to the next scene before that scene runs, so it would hear the leftover phases if they
  // were passed on.
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, next);
  runner().replaceScene(next);
  // Gives the replacement a frame to take effect before the rest of the old touch arrives.
  runner().step();
  touch(TouchPhase::Moved, {210, 150});
  touch(TouchPhase::Ended, {210, 150});
  EXPECT_EQ(nextSaw.text, "") << "the new scene got the rest of a touch that began in the old one";
  // The same finger number must work again in the new scene; forgetting the old touch may not
  // block it.
  touch(TouchPhase::Began, {50, 50});
  touch(TouchPhase::Ended, {50, 50});
  EXPECT_EQ(nextSaw.text, "began:0 ended:0");
  runner().reset();  // before nextSaw goes
}

TEST_F(InputTest, ListenerGetsTouchesInGLPointsAndOnlyWhileItsNodeRuns) {
  build();
  Vec2 where;
  listener->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { where = t[0]->getLocation(); };
  // Queued directly, not through touch(), so that the conversion to GL points is what gets tested:
  // y = 20 from the top must arrive as kViewHeight - 20.
  runner().queueTouch(TouchPhase::Began, 0, Vec2(30, 20));  // view: origin top-left
  runner().step();
  EXPECT_EQ(where, Vec2(30, kViewHeight - 20));
  // Lifts the finger, so the later press with the same number is not taken for one whose release
  // was lost.
  runner().queueTouch(TouchPhase::Ended, 0, Vec2(30, 20));
  runner().step();

  // Only the difference is checked, so the test does not depend on how many other listeners are
  // registered.
  size_t before = EventDispatcher::getInstance().getListenerCount();
  RefPtr<Layer> kept(layer);  // alive after removal: the clean-up itself must end the listener
  layer->removeFromParentAndCleanup(true);
  EXPECT_EQ(EventDispatcher::getInstance().getListenerCount(), before - 1) << "the listener outlived its node";
  seen = {};
  // This point was the listener's as long as the layer was in the scene; now the touch must leave
  // no text.
  touch(TouchPhase::Began, {200, 150});
  touch(TouchPhase::Ended, {200, 150});
  EXPECT_EQ(seen.text, "");
}

TEST_F(InputTest, TheTopmostListenerHearsFirst) {
  build();
  std::string order;
  // Adds a listener that appends its letter, so the text shows the order in which they were
  // called.
  auto listen = [&](Node* node, const char* name) {
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&order, name](const std::vector<Touch*>&, Event*) { order += name; };
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, node);
  };
  Node* front = Node::create();
  Node* back = Node::create();
  scene->addChild(front, 5);
  scene->addChild(back, -5);
  listen(back, "b");
  listen(front, "f");
  listen(scene, "s");
  // All three letters are expected, so hearing a touch does not keep it from the listeners below.
  // The layer's own listener hears it as well but writes to seen, not to order.
  touch(TouchPhase::Began, {200, 150});
  // Drawing order: back (z −5) under the scene, then the layer, then front.
  EXPECT_EQ(order, "fsb");
}

TEST_F(InputTest, TheLeftMouseButtonIsFingerZeroAndTouchMadeMiceAreIgnored) {
  // The event queue must be running before SDL_PushEvent can put anything on it.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  build();
  // An SDL event is a union, so only the part matching the type is filled: motion for a move,
  // button for a press or release. A move ignores the buttonId it is given.
  auto push = [](Uint32 type, Uint32 which, Uint8 buttonId, int x, int y) {
    SDL_Event e{};
    e.type = type;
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
  // SDL can report a finger a second time as a mouse with this id. Taking both reports would turn
  // one finger into two touches.
  push(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 10, 10);  // made up from a finger
  push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 200, 40);
  push(SDL_MOUSEMOTION, 0, 0, 210, 40);
  push(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 210, 40);
  // Pumping turns the SDL events into queued touches; the listener hears them in the step that
  // follows.
  EXPECT_TRUE(pumpEvents(renderer));
  runner().step();
  // Six events went in, and only the last three may leave a trace.
  EXPECT_EQ(seen.text, "began:0 moved:0 ended:0");
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace

TEST_F(InputTest, AListenerFollowsTheFingerThatBeganUntilItLetsGo) {
  build();
  std::vector<Vec2> moves;
  // Replaces the handler from build(), so it has to log to seen itself as well as record the
  // position.
  listener->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) {
    seen.add("moved", t);
    moves.push_back(t[0]->getLocation());
  };
  touch(TouchPhase::Began, {200, 150}, 1);  // holds something
  // The listener already follows finger 1, so nothing of finger 2 may reach it until finger 1 is
  // up.
  touch(TouchPhase::Began, {30, 30}, 2);    // a second finger elsewhere
  touch(TouchPhase::Moved, {40, 30}, 2);
  touch(TouchPhase::Moved, {210, 150}, 1);
  // The end of a finger it does not follow must not free the listener: finger 1's next move still
  // has to arrive.
  touch(TouchPhase::Ended, {40, 30}, 2);
  touch(TouchPhase::Moved, {220, 150}, 1);
  touch(TouchPhase::Ended, {220, 150}, 1);
  EXPECT_EQ(seen.text, "began:1 moved:1 moved:1 ended:1");
  EXPECT_EQ(moves, (std::vector<Vec2>{{210, 150}, {220, 150}})) << "the second finger moved what the first held";

  // Once the first finger is up, the next one that begins is followed.
  seen = {};
  // A new number, 3, shows that the listener was freed and is not waiting for finger 1 to return.
  touch(TouchPhase::Began, {30, 30}, 3);
  touch(TouchPhase::Ended, {30, 30}, 3);
  EXPECT_EQ(seen.text, "began:3 ended:3");
}

TEST_F(InputTest, AFollowedFingerEndingWhileTheListenerIsOffFreesIt) {
  build();
  touch(TouchPhase::Began, {200, 150}, 1);
  // While disabled the listener does not hear the release, so no "ended" appears in the text. The
  // release must still free it, or finger 2 below would be ignored.
  listener->setEnabled(false);
  touch(TouchPhase::Ended, {200, 150}, 1);
  listener->setEnabled(true);
  touch(TouchPhase::Began, {30, 30}, 2);
  EXPECT_EQ(seen.text, "began:1 began:2") << "the listener stayed held by a finger long gone";
}

// Fingers on a window whose shape is not the view's: SDL reports them over the window,
// the game must see them at the view's points, and a press in the bars is no touch.
class FingerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before the video system starts. The dummy driver gives a real SDL window, with a
    // size that can be changed, on a machine without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SceneRunner::getInstance().reset();
  }
  void TearDown() override {
    SceneRunner::getInstance().reset();
    drainAutoreleasePool();
    // The runner keeps only a pointer to the renderer, and each test's renderer is a local object,
    // so the pointer must not outlive it.
    SceneRunner::getInstance().setRenderer(nullptr);
  }
};

TEST_F(FingerTest, FingersLandAtTheViewPointsOfALetterboxedWindow) {
  struct Case {
    const char* name;
    int openW, openH;      // the window as opened (a portrait one shows the landscape view)
    int windowW, windowH;  // and after a resize
    // A bar is half of what the scaled view leaves free. At 1280 wide the view takes 1024 * 800 /
    // 768 = 1066.7 pixels, which leaves 106.7 on each side.
    float barX, barY;      // the bars' width and height (the view's offset in the window)
    float scale;           // window pixels per view point
  };
  // 1280 × 800 showing 1024 × 768: scale 800/768, bars of 106.7 px left and right.
  // 768 × 1024 upright: scale 0.75, bars of 224 px above and below.
  const Case cases[] = {
      {"wider window", 1024, 768, 1280, 800, (1280 - 1024 * 800 / 768.0f) / 2, 0, 800 / 768.0f},
      {"upright window", 768, 1024, 768, 1024, 0, (1024 - 768 * 0.75f) / 2, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renderer view;
    ASSERT_TRUE(view.init(RendererDef{.width = c.openW, .height = c.openH}));
    // The view stays landscape even if the window is opened upright; all points below are worked
    // out for this size.
    ASSERT_EQ(view.getViewSize(), Size(1024, 768));
    if (c.windowW != c.openW || c.windowH != c.openH) SDL_SetWindowSize(view.getWindow(), c.windowW, c.windowH);
    // Lets SDL process the resize before any finger position is worked out against the new window.
    SDL_PumpEvents();
    SceneRunner& runner = SceneRunner::getInstance();
    runner.setRenderer(&view);
    Scene* scene = Scene::create();
    std::vector<Vec2> began;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
      // Records view points, with the origin at the top left, so they compare with the expected
      // values without a flip.
      began.push_back(t[0]->getLocationInView());
    };
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, scene);
    runner.runWithScene(scene);
    runner.step();

    // Window pixels → where the game must see them (view points, origin top-left).
    struct Press {
      float windowX, windowY;
      bool inView;
      Vec2 viewPoint;
    };
    // Takes off the bar, then undoes the scale. In the wider window the middle (640, 400) gives
    // (640 - 106.7) / 1.0417 = 512 and 400 / 1.0417 = 384, the middle of the view.
    auto toView = [&](float wx, float wy) { return Vec2((wx - c.barX) / c.scale, (wy - c.barY) / c.scale); };
    const float midX = c.windowW / 2.0f, midY = c.windowH / 2.0f;
    // The bar presses aim at the centre of a bar and use the window's middle in the direction that
    // has none: (53.3, 400) in the wider window, (384, 112) in the upright one.
    const Press presses[] = {
        {midX, midY, true, toView(midX, midY)},                              // the middle
        {c.barX + 20, c.barY + 20, true, toView(c.barX + 20, c.barY + 20)},  // near the top-left corner
        {c.windowW - c.barX - 20, c.windowH - c.barY - 20, true,
         toView(c.windowW - c.barX - 20, c.windowH - c.barY - 20)},                   // near the bottom-right one
        {c.barX > 0 ? c.barX / 2 : midX, c.barY > 0 ? c.barY / 2 : midY, false, {}},  // in the first bar
        {c.barX > 0 ? c.windowW - c.barX / 2 : midX, c.barY > 0 ? c.windowH - c.barY / 2 : midY, false, {}},
    };
    for (const Press& p : presses) {
      began.clear();
      // Each press is lifted in the same frame, so the next one can use the same finger without
      // being taken for a press that lost its release.
      for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
        e.tfinger.x = p.windowX / c.windowW;
        e.tfinger.y = p.windowY / c.windowH;
        SDL_PushEvent(&e);
      }
      EXPECT_TRUE(pumpEvents(view));
      runner.step();
      if (!p.inView) {
        EXPECT_TRUE(began.empty()) << "a press in the bar at " << p.windowX << "," << p.windowY << " reached the game";
        continue;
      }
      ASSERT_EQ(began.size(), 1u) << "window " << p.windowX << "," << p.windowY;
      // A tolerance of one view point allows for rounding on the way through fractions, bars and
      // scale.
      EXPECT_NEAR(began[0].x, p.viewPoint.x, 1.0f) << "window " << p.windowX << "," << p.windowY;
      EXPECT_NEAR(began[0].y, p.viewPoint.y, 1.0f) << "window " << p.windowX << "," << p.windowY;
    }
    // The scene goes first, then the objects waiting to be released, then the pointer to the
    // renderer, all while view still exists; it is destroyed at the end of this pass.
    runner.reset();
    drainAutoreleasePool();
    runner.setRenderer(nullptr);
  }
}

// The window's comings and goings: hidden on "minimised" or "hidden", shown again on
// any sign of it (a kiosk bringing its window back sends no "restored"), but not while
// the host holds the game (a page hidden or waiting to be turned).
TEST(WindowEvents, AnySignOfTheWindowShownShowsTheGameAgain) {
  // Counts the two callbacks. The static Application calls below reach this instance, which is new
  // for each case, so its counters start at zero.
  struct CountingApplication : Application {
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++hidden; }
    void applicationWillEnterForeground() override { ++shown; }
    int hidden = 0, shown = 0;
  };
  struct Case {
    const char* name;
    std::vector<SDL_WindowEventID> events;
    bool hiddenAfter;
    // Callbacks expected, as opposed to the state at the end: minimising twice leaves the game
    // hidden but may report it only once.
    int hides, shows;
    bool heldByHost = false;
  };
  // In the rows held by the host, the one hide comes from the host's hold, set before any event.
  // Minimising then adds no second hide, and restoring shows nothing because the host still holds
  // the game.
  const Case cases[] = {
      {"minimised, then restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, false, 1, 1},
      {"minimised, then shown by the kiosk", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_SHOWN}, false, 1, 1},
      {"minimised, then exposed", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_EXPOSED}, false, 1, 1},
      {"minimised, then given the focus", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED}, false, 1, 1},
      {"unmapped, then mapped", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, false, 1, 1},
      {"minimised twice", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED}, true, 1, 0},
      {"shown while shown", {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED}, false, 0, 0},
      {"focus lost is no hiding", {SDL_WINDOWEVENT_FOCUS_LOST}, false, 0, 0},
      {"held by the host, the window shown", {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED}, true, 1, 0, true},
      {"held by the host, minimised and restored",
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
       true,
       1,
       0,
       true},
  };
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  Renderer view;
  ASSERT_TRUE(view.init(RendererDef{.width = 256, .height = 192, .headless = true}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingApplication app;
    if (c.heldByHost) Application::setHidden(true, Application::HiddenBy::host);
    for (SDL_WindowEventID id : c.events) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = id;
      SDL_PushEvent(&e);
    }
    EXPECT_TRUE(pumpEvents(view));
    EXPECT_EQ(Application::isHidden(), c.hiddenAfter);
    // Sound output must be held exactly as long as the game is hidden, whichever side hid it.
    EXPECT_EQ(Audio::getInstance().isOutputHeld(), c.hiddenAfter) << "the sound did not follow the window";
    // The counters are read before the holds are lifted below, because lifting the last hold would
    // count as one more show.
    EXPECT_EQ(app.hidden, c.hides);
    EXPECT_EQ(app.shown, c.shows);
    // The window and the host hold the game separately, so both holds have to be lifted; one left
    // over would carry into the next case through the static state.
    Application::setHidden(false);
    Application::setHidden(false, Application::HiddenBy::host);
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
