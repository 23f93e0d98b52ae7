// Scene runner: the scene stack, deferred replacement and what it releases, the order
// of work in a frame, the virtual clock, and a determinism check over a scripted run.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Menu.h"

namespace {

using namespace engine;
using engine_test::EngineTest;
using engine_test::TraceRecorder;

// Steps the scene runner frame by frame and checks which scene is current, what a switch releases,
// in what order a frame does its work and how many intervals the clock runs. ProbeLayer and
// busyScene give a scene one listener, one action and one timer, so leftovers show up as plain
// counts. Those counts live in singletons, so the tests that loop over cases end each pass with
// reset(). The closing part plays a seeded little game through playScript and compares hashes of
// its final scene tree.
class RunnerTest : public EngineTest {
 protected:
  // Destruction flags live in the fixture: the last scene goes only in TearDown.
  bool oldDestroyed = false, newDestroyed = false, middleDestroyed = false, lastDestroyed = false;
};

// A layer that reports its destruction and whether it ever ran.
class ProbeLayer : public Layer {
 public:
  // The flag is borrowed, not copied: it is written when the layer dies, so it must outlive the
  // layer. Null means nobody wants the report.
  static ProbeLayer* create(bool* destroyed) {
    auto* layer = new ProbeLayer();
    layer->init();
    layer->destroyed_ = destroyed;
    layer->autorelease();
    return layer;
  }
  ~ProbeLayer() override {
    if (destroyed_) *destroyed_ = true;
  }
  void onEnter() override {
    // The override replaces the base version, so it has to call it for the layer to enter
    // normally; the count comes on top.
    Layer::onEnter();
    ++enters;
  }
  // Tells a scene that was skipped (0) from one that came on exactly once (1).
  int enters = 0;

 private:
  bool* destroyed_ = nullptr;
};

// A scene whose layer has a listener, a running action and a timer, so that what a
// switch releases can be counted.
Scene* busyScene(bool* layerDestroyed, ProbeLayer** layerOut = nullptr) {
  Scene* scene = Scene::create();
  ProbeLayer* layer = ProbeLayer::create(layerDestroyed);
  scene->addChild(layer);
  auto* listener = EventListenerTouchAllAtOnce::create();
  // The handler does nothing; the listener is there only to be counted.
  listener->onTouchesBegan = [](const std::vector<Touch*>&, Event*) {};
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, layer);
  // Neither the endless turn nor the repeating timer finishes by itself, so a count that falls
  // must come from the switch. The turn of 90 degrees a second also gives the tests a rotation to
  // see.
  layer->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  layer->schedule([](float) {}, 0.5f, "tick");
  // A plain pointer without ownership: once the scene is released it may be used only if the
  // caller holds its own reference.
  if (layerOut) *layerOut = layer;
  return scene;
}

struct PushCase {
  const char* name;
  int framesBetween;  // frames stepped between the two runWithScene calls
};

TEST_F(RunnerTest, RunWithSceneWhileOneIsPendingPushesASecondOnTop) {
  const PushCase cases[] = {{"both before the first frame", 0}, {"second after the first frame", 1}};
  const std::string red = solidPicture("red.png", 8, 8, engine_test::kRed);
  const std::string blue = solidPicture("blue.png", 8, 8, engine_test::kBlue);
  for (const auto& c : cases) {
    Scene* bottom = Scene::create();
    Sprite* under = Sprite::create(red);
    // Both sprites sit on the same point, so the colour of one pixel tells which scene was drawn.
    under->setPosition(50, 50);
    bottom->addChild(under);
    runner().runWithScene(bottom);
    steps(c.framesBetween);
    Scene* top = Scene::create();
    Sprite* over = Sprite::create(blue);
    over->setPosition(50, 50);
    top->addChild(over);
    runner().runWithScene(top);
    // Drawn before the checks, because with framesBetween at 0 no frame has yet brought either
    // scene on.
    engine_test::Picture frame = drawFrame();
    EXPECT_EQ(runner().getRunningScene(), top) << c.name;
    EXPECT_EQ(runner().getSceneStackSize(), 2u) << c.name;
    EXPECT_TRUE(top->isRunning()) << c.name;
    EXPECT_FALSE(bottom->isRunning()) << c.name << ": the covered scene still runs";
    EXPECT_EQ(frame.atGL(50, 50), engine_test::kBlue) << c.name << ": the top scene is shown";
    // Clears the stack for the next case, which again expects exactly 2 scenes.
    runner().reset();
  }
}

TEST_F(RunnerTest, ReplaceTakesEffectNextFrameAndReleasesTheOldScene) {
  // Set up before the first scene starts, so the trace holds both switches: the first run and the
  // replace.
  TraceRecorder trace;
  ProbeLayer* oldLayer = nullptr;
  Scene* oldScene = busyScene(&oldDestroyed, &oldLayer);
  runner().runWithScene(oldScene);
  steps(3);
  EventDispatcher& dispatcher = EventDispatcher::getInstance();
  EXPECT_EQ(dispatcher.getListenerCount(), 1u);
  EXPECT_EQ(ActionManager::getInstance().getActionCount(), 1u);
  EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 1u);

  // From here two busy scenes exist side by side. The counts are therefore read only after the
  // step, where 2 instead of 1 would mean that the old scene left something behind.
  Scene* newScene = busyScene(&newDestroyed);
  runner().replaceScene(newScene);
  EXPECT_EQ(runner().getRunningScene(), oldScene) << "a replace waits for the next frame";
  EXPECT_TRUE(oldLayer->isRunning());
  // Read before the step, since the step destroys the old layer and leaves oldLayer dangling; the
  // value is checked at the end.
  float turned = oldLayer->getRotation();
  runner().step();
  EXPECT_EQ(runner().getRunningScene(), newScene);
  EXPECT_EQ(runner().getSceneStackSize(), 1u);
  EXPECT_TRUE(oldDestroyed) << "the old scene's layer is still alive after the switch";
  EXPECT_FALSE(newDestroyed);
  // What is left is exactly the new scene's own listener, action and timer.
  EXPECT_EQ(dispatcher.getListenerCount(), 1u);
  EXPECT_EQ(ActionManager::getInstance().getActionCount(), 1u);
  EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 1u);
  EXPECT_GT(turned, 0.0f);
  EXPECT_EQ(trace.ofKind("scene").size(), 2u) << "one scene event per switch";
}

TEST_F(RunnerTest, AReplacedSceneKeptAliveByTheGameRunsNothingMore) {
  ProbeLayer* layer = nullptr;
  runner().runWithScene(busyScene(nullptr, &layer));
  steps(2);
  // Must be taken before the replace. Without this reference the switch would destroy the layer,
  // and the checks below would read freed memory.
  RefPtr<ProbeLayer> kept(layer);  // e.g. a scene manager that holds on to its layers
  // The replacement is empty, so each count below must fall to 0, not to 1 as with a busy scene.
  runner().replaceScene(Scene::create());
  runner().step();
  EXPECT_FALSE(layer->isRunning());
  EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(layer->isScheduled("tick"));
  EXPECT_EQ(EventDispatcher::getInstance().getListenerCount(), 0u);
  EXPECT_EQ(ActionManager::getInstance().getActionCount(), 0u);
  EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 0u);
}

TEST_F(RunnerTest, OnlyTheLastOfTwoReplacesInOneFrameEverRuns) {
  startScene();
  ProbeLayer* middle = nullptr;
  ProbeLayer* last = nullptr;
  runner().replaceScene(busyScene(&middleDestroyed, &middle));
  runner().replaceScene(busyScene(&lastDestroyed, &last));
  // Checked before the step, because the step destroys the skipped scene's layer and the pointer
  // with it becomes useless.
  EXPECT_EQ(middle->enters, 0);
  runner().step();
  EXPECT_TRUE(middleDestroyed);
  EXPECT_FALSE(lastDestroyed);
  EXPECT_EQ(last->enters, 1);
  EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 1u) << "the skipped scene's timer is left over";
  EXPECT_EQ(EventDispatcher::getInstance().getListenerCount(), 1u) << "the skipped scene's listener is left over";
}

TEST_F(RunnerTest, AFrameDeliversTouchesThenTimersThenActionsThenPostDrawWork) {
  Scene* scene = Scene::create();
  std::string order;
  auto* listener = EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { order += "touch "; };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, scene);
  // An interval of 0 makes the timer fire in every frame, and the instant action below likewise
  // runs once a frame, so each adds one word per step.
  scene->schedule([&](float) { order += "timer "; }, 0.0f, "t");
  scene->runAction(RepeatForever::create(CallFunc::create([&] { order += "action "; })));
  runner().runWithScene(scene);
  runner().step();
  // The first step only brings the scene on; what it wrote is dropped so that the next frame is
  // looked at alone.
  order.clear();
  runner().queueTouch(TouchPhase::Began, 0, Vec2(10, 10));
  runner().addPostDrawTask([&] { order += "post "; });
  runner().step();
  EXPECT_EQ(order, "touch timer action post ");
  order.clear();
  runner().step();
  EXPECT_EQ(order, "timer action ") << "a post-draw task runs once";
  // Lifts finger 0 again, so the test does not end with a touch still down.
  runner().queueTouch(TouchPhase::Ended, 0, Vec2(10, 10));
  runner().step();
}

TEST_F(RunnerTest, TheVirtualClockAdvancesOneIntervalPerFrameAndStopsWhenAnimationStops) {
  for (double interval : {1.0 / 60, 1.0 / 30}) {
    runner().setAnimationInterval(interval);
    Scene* scene = Scene::create();
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0.0f, "t");
    runner().runWithScene(scene);
    // 90 frames are 1.5 s at 1/60 and 3 s at 1/30: the frame count stays the same and only the
    // total time follows the interval.
    steps(90);
    EXPECT_NEAR(runner().getTotalTime(), 90 * interval, 1e-9);
    EXPECT_EQ(runner().getFrameCount(), 90);
    runner().stopAnimation();
    steps(10);
    EXPECT_EQ(runner().getFrameCount(), 90) << "frames advanced while the animation was stopped";
    EXPECT_EQ(ticks, 90);
    runner().startAnimation();
    steps(1);
    EXPECT_EQ(ticks, 91);
    // The next pass expects 90 frames and 90 intervals again, so the counters have to start from
    // zero.
    runner().reset();
  }
  runner().setAnimationInterval(1.0 / 60);
}

TEST_F(RunnerTest, TheRealTimeClockKeepsTheWallClockAtAnyFrameRate) {
  struct Case {
    const char* name;
    double frameSeconds;       // the screen's frames, for 3 s of wall clock
    bool jitter;               // frames alternately 10 % early and late
    double gapAt, gapSeconds;  // one long pause in the frames (0: none)
  };
  const Case cases[] = {
      {"60 Hz", 1.0 / 60, false, 0, 0},
      {"60 Hz, frames a little early and late", 1.0 / 60, true, 0, 0},
      {"120 Hz", 1.0 / 120, false, 0, 0},
      {"283 frames a second", 1.0 / 283, false, 0, 0},
      {"36 frames a second", 1.0 / 36, false, 0, 0},
      {"a page frozen for 10 s", 1.0 / 60, false, 1.5, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 100 instead of 0 shows that only differences between readings count, not the
    // reading itself.
    double now = 100.0;
    // The source reads this pass's local variable by reference, so it must be replaced before the
    // next step once the pass is over; the next pass or the line after the loop does that.
    runner().setRealTimeSource([&] { return now; });
    runner().setRealTimeClock(true);
    runner().runWithScene(Scene::create());
    // The first step runs one interval; after it the game's time is the wall clock's,
    // a long pause counting for at most the catch-up limit.
    double expected = 1.0 / 60, wall = 0;
    bool paused = false;
    // wall leaves the pause out, so the pause adds no frames to the loop. The small margin keeps
    // rounding in the sum from adding one frame too many.
    for (int frame = 0; wall < 3.0 - 1e-9; ++frame) {
      // Even frames take 1.1 and odd ones 0.9 of the nominal time, so each pair adds up to two
      // normal frames.
      double step = c.frameSeconds * (c.jitter ? (frame % 2 ? 0.9 : 1.1) : 1.0);
      wall += step;
      if (c.gapSeconds > 0 && !paused && wall >= c.gapAt) {
        paused = true;
        step += c.gapSeconds;
      }
      now += step;
      // Frame 0 is left out because expected already starts with its one interval. The paused
      // frame is 10 s plus 1/60 s long but adds no more than the limit.
      if (frame > 0) expected += std::min(step, SceneRunner::kMaxCatchUpSeconds);
      runner().step();
    }
    // The game moves in whole intervals, so it may be off by a part of one. At 36 frames a second
    // a frame is worth 60/36, about 1.67 intervals, so frames must differ in how many they run; at
    // 283 it is worth about 0.21, and many run none.
    EXPECT_NEAR(runner().getTotalTime(), expected, 1.0 / 60);
    runner().reset();
  }
  runner().setRealTimeSource(nullptr);
}

TEST_F(RunnerTest, AtSixtyFramesASecondTheRealTimeClockRunsOneIntervalEveryFrame) {
  double now = 0;
  runner().setRealTimeSource([&] { return now; });
  runner().setRealTimeClock(true);
  runner().runWithScene(Scene::create());
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-0.0015, 0.0015);
  for (int i = 1; i <= 600; ++i) {
    // The jitter is added to the ideal time, not to the last reading, so errors do not pile up.
    // Two frames can lie 13.7 to 19.7 ms apart, and simply counting whole intervals of 16.7 ms
    // would now and then give 0 or 2.
    now = i / 60.0 + jitter(random);  // each frame a little early or late, not drifting
    long before = runner().getFrameCount();
    runner().step();
    EXPECT_EQ(runner().getFrameCount() - before, 1) << "frame " << i << " ran a jerky number of intervals";
  }
  // A hidden game stands still and does not make up the time after.
  runner().stopAnimation();
  now += 30;
  runner().step();
  runner().startAnimation();
  runner().step();
  // Read after the first step that follows the restart, so only the next ordinary frame of 1/60 s
  // is counted.
  long before = runner().getFrameCount();
  now += 1.0 / 60;
  runner().step();
  EXPECT_EQ(runner().getFrameCount() - before, 1) << "the hidden time was made up";
  // The source refers to the local variable now, so it is taken away before the test returns.
  runner().setRealTimeSource(nullptr);
}

// ── determinism ──────────────────────────────────────────────────────────────

void hashBytes(uint64_t& h, const void* data, size_t n) {
  auto* p = static_cast<const uint8_t*>(data);
  // The multiplication wraps at 64 bits, which is well defined for unsigned numbers. Each byte is
  // mixed into the result so far, so the order of the bytes matters.
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;  // FNV-1a
}

// Walks the tree depth first, parent before children, so the order of siblings counts as well as
// their values.
void hashNode(uint64_t& h, Node* node) {
  std::string type = node->getTypeName(), picture = node->getPictureName();
  hashBytes(h, type.data(), type.size());
  hashBytes(h, picture.data(), picture.size());
  float values[] = {node->getPositionX(), node->getPositionY(), node->getScaleX(), node->getScaleY(),
                    node->getRotation()};
  // The raw bits are hashed without rounding, so a difference in the last bit of a position
  // already changes the result.
  hashBytes(h, values, sizeof values);
  // The child count goes in before the children, so a node beside another hashes differently from
  // the same node inside it.
  int ints[] = {node->getOpacity(), node->isVisible(), node->getLocalZOrder(),
                static_cast<int>(node->getNumberOfRunningActions()), static_cast<int>(node->getChildrenCount())};
  hashBytes(h, ints, sizeof ints);
  for (Node* child : node->getChildren()) hashNode(h, child);
}

// A little game: a tap drops a dot that drifts, spins and fades away; a drag moves the
// newest dot; a timer adds pulsing dots; a button toggles the timer's dots.
uint64_t playScript(EngineTest& test, unsigned seed, int frames) {
  SceneRunner& runner = SceneRunner::getInstance();
  Scene* scene = Scene::create();
  Layer* layer = Layer::create();
  scene->addChild(layer);
  Node* pulses = Node::create();
  layer->addChild(pulses, 2);
  Sprite* newest = nullptr;
  auto* listener = EventListenerTouchAllAtOnce::create();
  // The handlers refer to locals of this function, so the scene must be gone before it returns;
  // the reset() at the end sees to that.
  listener->onTouchesBegan = [&, layer](const std::vector<Touch*>& touches, Event*) {
    for (Touch* t : touches) {
      Sprite* dot = Sprite::create("dot.png");
      dot->setPosition(t->getLocation());
      // The z order is 0, 1 or 2 depending on x, for example 100 % 3 = 1, so dots are not simply
      // stacked in the order of the taps.
      layer->addChild(dot, static_cast<int>(t->getLocation().x) % 3);
      dot->runAction(Sequence::create({Spawn::create({MoveTo::create(0.7f, t->getLocation() + Vec2(40, -25)),
                                                      RotateBy::create(0.7f, 200), FadeTo::create(0.7f, 30)}),
                                       RemoveSelf::create()}));
      newest = dot;
    }
  };
  listener->onTouchesMoved = [&](const std::vector<Touch*>& touches, Event*) {
    if (newest && newest->getParent()) newest->setPosition(touches[0]->getLocation());
  };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, layer);
  int made = 0;
  pulses->schedule([&, pulses](float) {
    Sprite* dot = Sprite::create("dot.png");
    // 17 and 11 share no factor, so a position comes back only after 187 dots. x stays within 20
    // to 228 and y within 30 to 100; dot 12 lands on (176, 37).
    dot->setPosition(20.0f + 13 * (made % 17), 30.0f + 7 * (made % 11));
    ++made;
    pulses->addChild(dot);
    dot->runAction(RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, 1.3f), ScaleTo::create(0.5f, 1.0f)})));
    // The thirteenth dot pushes out the one at the front, so the layer holds at most 12 between
    // timer calls.
    if (pulses->getChildrenCount() > 12) pulses->getChildren().front()->removeFromParentAndCleanup(true);
  }, 0.25f, "add");
  auto* toggle = MenuItemImage::create("dot.png", "dot.png", [pulses](Ref*) { pulses->setVisible(!pulses->isVisible()); });
  toggle->setPosition(240, 180);
  layer->addChild(Menu::create({toggle}), 5);
  runner.runWithScene(scene);

  std::mt19937 random(seed);  // the engine is stepped the same way; only the taps vary
  // Scene points count y from the bottom, queued touches from the top. In a view 192 high the
  // button's y of 180 becomes 12.
  auto view = [](float x, float y) { return Vec2(x, EngineTest::kViewHeight - y); };
  for (int f = 0; f < frames; ++f) {
    // Taps come in frames 5, 28, 51, 74 and so on, each pressed, moved and lifted within one
    // frame.
    if (f % 23 == 5) {
      // Both numbers are drawn even when the button replaces them below, so the later taps of a
      // seed do not depend on which taps hit the button.
      float x = static_cast<float>(random() % 256), y = static_cast<float>(random() % 192);
      // True in frames 5, 74, 143 and so on, which is every third tap.
      if (f % 69 == 5) x = 240, y = 180;  // now and then the button
      runner.queueTouch(TouchPhase::Began, 0, view(x, y));
      runner.queueTouch(TouchPhase::Moved, 0, view(x + 5, y + 3));
      runner.queueTouch(TouchPhase::Ended, 0, view(x + 5, y + 3));
    }
    runner.step();
  }
  uint64_t h = 1469598103934665603ull;
  // Only the state after the last frame is hashed, and it must happen before reset() lets go of
  // the scene.
  hashNode(h, scene);
  runner.reset();
  return h;
}

TEST_F(RunnerTest, AScriptedRunGivesTheSameSceneStateEveryTime) {
  picture("dot.png", 12, 12, [](int x, int y) { return (x + y) % 2 ? engine_test::kRed : engine_test::kClear; });
  const int kFrames = 600;
  uint64_t first = playScript(*this, 7, kFrames);
  uint64_t second = playScript(*this, 7, kFrames);
  uint64_t other = playScript(*this, 8, kFrames);
  EXPECT_EQ(first, second);
  // Guards the check above: a hash that ignored the scene would make equal seeds match without
  // proving anything.
  EXPECT_NE(first, other) << "the hash does not see the scene state";
}

}  // namespace
