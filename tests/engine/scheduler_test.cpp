// Scheduler: when repeating and one-shot callbacks fire on the virtual clock, keys
// that are already pending, and the end of a node's timers when it leaves the scene.
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace engine;
using engine_test::EngineTest;
using engine_test::FrameLog;

// Steps a virtual clock at 60 frames per second and compares the exact frame numbers on which
// callbacks ran. A test puts nodes in a scene, schedules lambdas that mark a FrameLog, steps a set
// number of frames, then checks the log or the scheduler's timer count. Where startScene() opens a
// test it has already used one frame, so a 0.1 s timer set right after it fires on frame 7, not 6.
// The scheduler is a singleton, so timer counts cover whatever is pending anywhere, and loops over
// cases reset the runner after each row.
class SchedulerTest : public EngineTest {};

struct FirstCallCase {
  const char* name;
  int joinAfter;      // frames stepped before the node joins the scene (0: before the first)
  int scheduleAfter;  // frames stepped before schedule() is called
  float interval;
  int frames;
  std::vector<long> expected;
};

TEST_F(SchedulerTest, RepeatingCallbackFirstFiresOneIntervalAfterItsNodeStartsRunning) {
  // The wait starts at the later of joining and scheduling. Joining after frame 20 with 0.5 s
  // gives 20 + 30 = 50; scheduling after frame 33 with 0.25 s gives 33 + 15 = 48.
  const FirstCallCase cases[] = {
      {"in the scene from its first frame", 0, 0, 0.5f, 100, {30, 60, 90}},
      {"node joins after frame 10", 10, 10, 0.5f, 100, {40, 70, 100}},
      {"scheduled while detached, joins after frame 20", 20, 0, 0.5f, 100, {50, 80}},
      {"scheduled long after the node joined", 0, 33, 0.25f, 70, {48, 63}},
      {"interval 0: every frame from the next", 5, 5, 0.0f, 9, {6, 7, 8, 9}},
      {"1.5 s is 90 frames, not 91", 0, 0, 1.5f, 200, {90, 180}},
  };
  for (const auto& c : cases) {
    Scene* scene = Scene::create();
    runner().runWithScene(scene);
    RefPtr<Node> node(Node::create());  // may wait detached across frames
    FrameLog log;
    std::vector<float> deltas;
    // Runs one pass more than it steps, so an action may also fall after the last frame. When both
    // share a frame number, the node joins before schedule() is called.
    for (int f = 0; f <= c.frames; ++f) {
      if (f == c.joinAfter) scene->addChild(node.get());
      if (f == c.scheduleAfter)
        node->schedule([&](float dt) { log.mark(), deltas.push_back(dt); }, c.interval, "tick");
      if (f < c.frames) runner().step();
    }
    EXPECT_EQ(log.frames, c.expected) << c.name;
    // A callback receives the time since its last call, which is the whole interval and not one
    // frame; with interval 0 that is the frame time.
    for (float dt : deltas) EXPECT_NEAR(dt, c.interval > 0 ? c.interval : 1.0f / 60, 1e-4) << c.name;
    // Expected frames count from zero in each row, so the clock has to start over here.
    runner().reset();
  }
}

struct PendingCase {
  const char* name;
  std::function<void(Node* a, Node* b, FrameLog& first, FrameLog& second)> schedule;
  std::vector<long> first, second;
  size_t timersWhilePending;
};

TEST_F(SchedulerTest, SchedulingAPendingKeyAgainAddsNothing) {
  const PendingCase cases[] = {
      {"one-shot again keeps the first callback and time",
       [](Node* a, Node*, FrameLog& f, FrameLog& s) {
         a->scheduleOnce([&](float) { f.mark(); }, 1.0f, "k");
         // If this replaced the pending timer, second would hold frame 6 and first would stay
         // empty.
         a->scheduleOnce([&](float) { s.mark(); }, 0.1f, "k");
       },
       {60}, {}, 1},
      {"repeating again stays one timer",
       [](Node* a, Node*, FrameLog& f, FrameLog& s) {
         a->schedule([&](float) { f.mark(); }, 0.5f, "k");
         a->schedule([&](float) { s.mark(); }, 0.5f, "k");
       },
       {30, 60, 90}, {}, 1},
      {"the same key on two nodes is two timers",
       [](Node* a, Node* b, FrameLog& f, FrameLog& s) {
         a->scheduleOnce([&](float) { f.mark(); }, 0.5f, "k");
         b->scheduleOnce([&](float) { s.mark(); }, 0.5f, "k");
       },
       {30}, {30}, 2},
      {"two keys on one node are two timers",
       [](Node* a, Node*, FrameLog& f, FrameLog& s) {
         a->scheduleOnce([&](float) { f.mark(); }, 0.5f, "k1");
         a->scheduleOnce([&](float) { s.mark(); }, 1.0f, "k2");
       },
       {30}, {60}, 2},
      {"a fired one-shot can be scheduled again from its own callback",
       [](Node* a, Node*, FrameLog& f, FrameLog&) {
         // The pointer is copied because the parameter is gone by the time the callback runs; the
         // log it marks lives in the test body. The key must already be free inside the callback,
         // or the inner call would add nothing and frame 60 would be missing.
         a->scheduleOnce([a, &f](float) {
           f.mark();
           a->scheduleOnce([&f](float) { f.mark(); }, 0.5f, "k");
         }, 0.5f, "k");
       },
       {30, 60}, {}, 1},
  };
  for (const auto& c : cases) {
    Scene* scene = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    runner().runWithScene(scene);
    FrameLog first, second;
    c.schedule(a, b, first, second);
    // Counted before any step, since a one-shot leaves the count once it has fired.
    EXPECT_EQ(Scheduler::getInstance().getTimerCount(), c.timersWhilePending) << c.name;
    steps(100);
    EXPECT_EQ(first.frames, c.first) << c.name;
    EXPECT_EQ(second.frames, c.second) << c.name;
    runner().reset();
  }
}

TEST_F(SchedulerTest, TimersFireInTheOrderTheyWereScheduled) {
  Scene* scene = Scene::create();
  runner().runWithScene(scene);
  std::string order;
  // The keys are deliberately unsorted: firing in key order would give "abc".
  for (const char* key : {"c", "a", "b"})
    scene->scheduleOnce([&order, key](float) { order += key; }, 0.5f, key);
  steps(30);
  EXPECT_EQ(order, "cab");
}

TEST_F(SchedulerTest, TimersEndWhenTheirNodeIsRemovedWithCleanUp) {
  Scene* scene = startScene();
  RefPtr<Node> parent(Node::create());  // still asked about after its removal
  Node* child = Node::create();
  parent->addChild(child);
  scene->addChild(parent.get());
  FrameLog log;
  // Due on frames 7, 13 and so on. The removal comes after frame 11, so only the first call
  // happens, and the child's one-shot, due on frame 31, never does.
  parent->schedule([&](float) { log.mark(); }, 0.1f, "p");
  child->scheduleOnce([&](float) { log.mark(); }, 0.5f, "c");
  steps(10);
  parent->removeFromParentAndCleanup(true);
  EXPECT_FALSE(parent->isScheduled("p"));
  EXPECT_FALSE(child->isScheduled("c"));
  EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 0u);
  steps(60);
  EXPECT_EQ(log.frames, std::vector<long>({7})) << "only the call before the removal";
}

TEST_F(SchedulerTest, TimersPauseWhileTheirNodeIsOutOfTheScene) {
  Scene* scene = startScene();
  Node* node = Node::create();
  scene->addChild(node);
  FrameLog log;
  node->scheduleOnce([&](float) { log.mark(); }, 0.5f, "k");
  steps(20);
  // Holds the node through the frames it spends without a parent; the matching release waits until
  // the scene has it again.
  node->retain();
  node->removeFromParentAndCleanup(false);
  steps(100);
  EXPECT_TRUE(log.frames.empty());
  scene->addChild(node);
  node->release();
  steps(20);
  // One frame from startScene(), 20 in the scene and 100 outside make 121. The timer had used 20
  // of its 30 frames, so 10 remain: the wait resumes and does not restart.
  EXPECT_EQ(log.frames, std::vector<long>({121 + 10}));
}

TEST_F(SchedulerTest, ACallbackMayRemoveItsOwnNodeOrUnscheduleItself) {
  Scene* scene = startScene();
  Node* doomed = Node::create();
  scene->addChild(doomed);
  int calls = 0, sibling = 0;
  doomed->schedule([&](float) { ++calls; doomed->removeFromParentAndCleanup(true); }, 0.1f, "a");
  doomed->schedule([&](float) { ++sibling; }, 0.1f, "b");  // same frame, after the removal
  Node* self = Node::create();
  scene->addChild(self);
  int selfCalls = 0;
  // Left alone it would run five times by frame 31, on 7, 13, 19, 25 and 31.
  self->schedule([&](float) { ++selfCalls; self->unschedule("me"); }, 0.1f, "me");
  steps(30);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sibling, 0) << "a timer ran after its node was cleaned up in the same frame";
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 0u);
}

TEST_F(SchedulerTest, ACallbackMayReplaceTheScene) {
  Scene* first = startScene();
  Scene* second = nullptr;
  FrameLog log;
  first->schedule([&](float) {
    log.mark();
    second = Scene::create();
    SceneRunner::getInstance().replaceScene(second);
  }, 0.5f, "switch");
  steps(30);
  // The callback ran on frame 31, the last one stepped, yet the old scene is still current:
  // replaceScene() takes effect only later.
  EXPECT_EQ(runner().getRunningScene(), first);
  steps(40);
  EXPECT_EQ(runner().getRunningScene(), second);
  // The clock has reached frame 71, past the next due frame 61, so a single entry shows that the
  // timer ended with its scene.
  EXPECT_EQ(log.frames, std::vector<long>({31}));
  EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 0u);
}

TEST_F(SchedulerTest, ANodeThatDiesWithTimersPendingLeavesNone) {
  startScene();
  {
    Node* loose = Node::create();  // never added: the frame's pool destroys it
    loose->schedule([](float) { FAIL() << "a timer of a destroyed node fired"; }, 0.0f, "k");
    EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 1u);
  }
  steps(3);
  EXPECT_EQ(Scheduler::getInstance().getTimerCount(), 0u);
}

}  // namespace
