// Actions on the virtual clock: exact timing of chains, when actions start and stop
// counting, removal from inside an action, and frame animations.
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace engine;
using engine_test::EngineTest;
using engine_test::FrameLog;

// Drives move, scale, turn, fade, callback and picture actions in steps of 1/60 s and compares
// node state or callback frames with expected values. A typical test gives a node an action, hands
// its scene to the runner, steps to a checkpoint and reads the node back. The runner, action
// manager and autorelease pool are shared, so each table case ends with a reset before the next
// one starts. Objects that must survive a step without a parent or the runner holding them sit in
// a RefPtr, because stepping drains the pool.
class ActionsTest : public EngineTest {};

// A node that reports its own destruction.
class Probe : public Node {
 public:
  // The pool takes over the new node's reference, so a test has to add the node to a parent before
  // the next step if it is to live longer than that. `destroyed` must stay valid until the node
  // dies.
  static Probe* create(bool* destroyed) {
    auto* p = new Probe();
    p->destroyed_ = destroyed;
    p->autorelease();
    return p;
  }
  ~Probe() override {
    if (destroyed_) *destroyed_ = true;
  }

 private:
  bool* destroyed_ = nullptr;
};

// `make` is a factory so that each action is created inside its own case, just before runAction
// takes it. An action built along with the table would sit in the pool while earlier cases step.
struct TimingCase {
  const char* name;
  std::function<Action*()> make;
  std::function<float(Node*)> probe;
  std::vector<std::pair<int, float>> checkpoints;  // (frame, value) in increasing frames
};

float scaleOf(Node* n) { return n->getScale(); }
float xOf(Node* n) { return n->getPositionX(); }
float rotationOf(Node* n) { return n->getRotation(); }
float opacityOf(Node* n) { return n->getOpacity(); }

// Seconds times 60 give the frame. The pulse takes 60 frames a round, so frame 1830 is 30 rounds
// plus 30 frames, the peak at 1.2, which shows that no drift builds up over the loops. The fade is
// at 127.5 on frame 15 and is expected rounded, as 128.
TEST_F(ActionsTest, ChainsLandExactlyOnTheirFramesAtSixtyFramesPerSecond) {
  // In the 25 ms cases one part lasts 1.5 frames. The half frame left in frame 2 goes to the move,
  // which covers 10 units a frame: 5 at frame 2, 15 at frame 3, 30 at frame 5. Four such turns end
  // at frame 6; dropping the remainder would stretch each to 2 frames and end at 8.
  const TimingCase cases[] = {
      {"pulse 0.5 s up + 0.5 s down, forever",
       [] { return RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 1.0f)})); },
       scaleOf, {{15, 1.1f}, {30, 1.2f}, {45, 1.1f}, {60, 1.0f}, {90, 1.2f}, {120, 1.0f}, {1830, 1.2f}, {1860, 1.0f}}},
      {"move over one second", [] { return MoveTo::create(1.0f, Vec2(60, 0)); }, xOf,
       {{1, 1}, {30, 30}, {59, 59}, {60, 60}, {90, 60}}},
      {"delay hands over to the move on its frame",
       [] { return Sequence::create({DelayTime::create(0.25f), MoveTo::create(0.25f, Vec2(30, 0))}); }, xOf,
       {{15, 0}, {24, 18}, {30, 30}}},
      {"repeat three quarter turns", [] { return Repeat::create(RotateBy::create(0.25f, 90), 3); }, rotationOf,
       {{15, 90}, {30, 180}, {45, 270}, {60, 270}}},
      {"spawn lasts as long as its longest part",
       [] {
         // The first turn is done at frame 30, but the move keeps the spawn open until frame 60.
         // The second turn then adds 90 degrees over 30 frames, so frame 75 reads 90 + 45 = 135.
         return Sequence::create({Spawn::create({RotateBy::create(0.5f, 90), MoveTo::create(1.0f, Vec2(60, 0))}),
                                  RotateBy::create(0.5f, 90)});
       },
       rotationOf, {{30, 90}, {60, 90}, {75, 135}, {90, 180}}},
      {"time left over inside a frame passes to the next action",
       [] { return Sequence::create({DelayTime::create(0.025f), MoveTo::create(0.05f, Vec2(30, 0))}); }, xOf,
       {{1, 0}, {2, 5}, {3, 15}, {4, 25}, {5, 30}}},
      {"four 25 ms turns take six frames, not eight", [] { return Repeat::create(RotateBy::create(0.025f, 90), 4); },
       rotationOf, {{1, 60}, {2, 120}, {3, 180}, {5, 300}, {6, 360}, {8, 360}}},
      {"fade to zero", [] { return FadeTo::create(0.5f, 0); }, opacityOf, {{15, 128}, {20, 85}, {30, 0}}},
      {"spin forever keeps adding", [] { return RepeatForever::create(RotateBy::create(1.0f, 360)); }, rotationOf,
       {{60, 360}, {90, 540}, {600, 3600}}},
  };
  for (const auto& c : cases) {
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(c.make());
    runner().runWithScene(scene);
    int frame = 0;
    for (const auto& [at, value] : c.checkpoints) {
      // Checkpoints are absolute frames, so the loop steps the difference: 15 then 30 means 15
      // steps and 15 more. A checkpoint lower than the one before would step nothing and be
      // compared at the wrong frame.
      steps(at - frame);
      frame = at;
      // The tolerance absorbs float rounding yet still catches a slip of one frame: the pulse
      // changes by 0.2 / 30, about 0.0067, per frame.
      EXPECT_NEAR(c.probe(node), value, 1e-3) << c.name << " at frame " << at;
    }
    runner().reset();
  }
}

// FrameLog stores the runner's own frame count, while the expected lists count from the start of
// their case. This works because the reset after each case also restarts that count.
TEST_F(ActionsTest, CallbacksInSequencesFireOnTheirFrame) {
  struct Case {
    const char* name;
    std::function<Action*(FrameLog&)> make;
    std::vector<long> expected;
    int frames;
  };
  // An instant takes no time, so a repeat that went on while time was left would never finish its
  // frame. The third case pins the rule that ends this: one run per frame, four calls in four
  // frames.
  const Case cases[] = {
      {"half-second steps",
       [](FrameLog& log) {
         return Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { log.mark(); }),
                                  DelayTime::create(0.5f), CallFunc::create([&] { log.mark(); })});
       },
       {30, 60}, 100},
      {"quarter-second beat, forever",
       [](FrameLog& log) {
         return RepeatForever::create(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { log.mark(); })}));
       },
       {15, 30, 45, 60, 75}, 80},
      {"an instant repeated forever runs once a frame",
       [](FrameLog& log) { return RepeatForever::create(CallFunc::create([&] { log.mark(); })); }, {1, 2, 3, 4}, 4},
      {"instant first runs on the first frame",
       [](FrameLog& log) { return Sequence::create({CallFunc::create([&] { log.mark(); }), DelayTime::create(1)}); },
       {1}, 30},
  };
  for (const auto& c : cases) {
    // The callbacks hold a reference to this log, so it is declared ahead of the scene and the
    // reset below drops the action before the log goes out of scope.
    FrameLog log;
    Scene* scene = Scene::create();
    scene->runAction(c.make(log));
    runner().runWithScene(scene);
    steps(c.frames);
    EXPECT_EQ(log.frames, c.expected) << c.name;
    runner().reset();
  }
}

// Each move covers 60 units in 60 frames, one unit per counted frame, so a position directly tells
// how many frames have counted.
TEST_F(ActionsTest, ActionsCountOnlyWhileTheirNodeIsInTheRunningScene) {
  // Run before the scene exists: counting starts with the scene's first frame.
  Node* early = Node::create();
  early->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
  RefPtr<Scene> scene(Scene::create());  // held across frames before it runs
  scene->addChild(early);
  steps(10);  // no scene running yet
  EXPECT_EQ(early->getPositionX(), 0);
  runner().runWithScene(scene.get());
  steps(30);
  EXPECT_NEAR(early->getPositionX(), 30, 1e-4);

  // Run on a node outside the scene: nothing until it joins.
  RefPtr<Node> late(Node::create());
  late->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
  steps(20);
  EXPECT_EQ(late->getPositionX(), 0);
  scene->addChild(late.get());
  // The 20 frames spent outside the scene must not count: the expected position is 15, not 35.
  steps(15);
  EXPECT_NEAR(late->getPositionX(), 15, 1e-4);

  // Taken out without clean-up: paused, and it picks up where it stopped.
  late->removeFromParentAndCleanup(false);
  steps(20);
  EXPECT_NEAR(late->getPositionX(), 15, 1e-4);
  scene->addChild(late.get());
  // 15 units from before the removal plus 15 now. A move that had kept running while detached
  // would be at 50, and one begun afresh from 15 towards 60 would be at 26.25.
  steps(15);
  EXPECT_NEAR(late->getPositionX(), 30, 1e-4);
}

TEST_F(ActionsTest, RemovalWithCleanUpEndsEveryActionOfTheSubtree) {
  Scene* scene = startScene();
  RefPtr<Node> parent(Node::create());  // still asked about after its removal
  Node* child = Node::create();
  parent->addChild(child);
  scene->addChild(parent.get());
  bool called = false;
  // The callback is due at frame 30. The removal comes after 10 steps and the 60 steps that follow
  // pass the due frame, so a surviving sequence would be noticed.
  parent->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { called = true; })}));
  child->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  steps(10);
  // A sequence counts as one action whatever it contains, so the two nodes have two actions
  // between them.
  EXPECT_EQ(ActionManager::getInstance().getActionCount(), 2u);
  parent->removeFromParentAndCleanup(true);
  EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(ActionManager::getInstance().getActionCount(), 0u);
  steps(60);
  EXPECT_FALSE(called) << "a callback ran after its node left the scene";
}

TEST_F(ActionsTest, RemoveSelfInASequenceTakesTheNodeOutOnItsFrame) {
  Scene* scene = startScene();
  bool destroyed = false, after = false;
  Probe* node = Probe::create(&destroyed);
  scene->addChild(node);
  node->runAction(Sequence::create(
      {DelayTime::create(0.5f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
  steps(29);
  EXPECT_EQ(node->getParent(), scene);
  steps(1);  // frame 30 of the node's life (it joined after the scene's first frame)
  // The node has been freed by now and `node` dangles, so the checks from here on read just the
  // scene and the local flags.
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  EXPECT_TRUE(destroyed) << "nothing else holds the node: it goes with the frame's pool";
  EXPECT_FALSE(after) << "the clean-up stopped the sequence; its rest must not run";
}

TEST_F(ActionsTest, ACallbackMayRemoveItsOwnNodeOrStopItsActions) {
  Scene* scene = startScene();
  bool destroyed = false, laterCall = false;
  Probe* node = Probe::create(&destroyed);
  scene->addChild(node);
  // The removal runs while the manager is still stepping this very sequence. The manager has to
  // survive losing the node and both its actions at that point, and must not go on to the second
  // callback.
  node->runAction(Sequence::create({CallFunc::create([node] { node->removeFromParentAndCleanup(true); }),
                                    CallFunc::create([&] { laterCall = true; })}));
  node->runAction(MoveTo::create(0.1f, Vec2(50, 50)));  // after the remover in this frame
  steps(2);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(laterCall);

  Node* other = Node::create();
  scene->addChild(other);
  // The stop happens before the move's turn in the same frame. If the move were still stepped, x
  // would be 1 instead of 0.
  other->runAction(CallFunc::create([other] { other->stopAllActions(); }));
  other->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
  steps(1);
  EXPECT_EQ(other->getPositionX(), 0) << "a stopped action was stepped in the frame that stopped it";
  EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ACallbackMayReplaceTheScene) {
  Scene* first = startScene();
  Scene* second = nullptr;
  Node* node = Node::create();
  first->addChild(node);
  FrameLog ticks;
  // startScene has used frame 1, so a delay of 0.1 s, six frames, fires the callback on frame 7.
  // The new scene is created there and handed over at once, before the frame's pool can release
  // it.
  node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&second] {
                                      second = Scene::create();
                                      SceneRunner::getInstance().replaceScene(second);
                                    })}));
  node->runAction(RepeatForever::create(CallFunc::create([&] { ticks.mark(); })));
  steps(6);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(runner().getRunningScene(), first) << "a replace takes effect on the next frame";
  steps(1);
  EXPECT_EQ(runner().getRunningScene(), second);
  // Frame 7 is the last one the old scene may run. The step after it, frame 8, already belongs to
  // the new scene, so an 8 here would mean the old actions ran once too often.
  EXPECT_EQ(ticks.frames.back(), 7) << "the old scene's actions ran after it was replaced";
  EXPECT_EQ(ActionManager::getInstance().getActionCount(), 0u);
}

TEST_F(ActionsTest, FrameAnimationsStepThroughFramesAndKeepTheLastOne) {
  // The digit in the name sets the width: 8, 16 and 24 pixels. Different widths let the size check
  // below tell the last picture from the others.
  for (const char* name : {"f1.png", "f2.png", "f3.png"}) solidPicture(name, 8 * (name[1] - '0'), 8, engine_test::kRed);
  struct Case {
    const char* name;
    unsigned loops;
    std::vector<std::pair<int, std::string>> checkpoints;
  };
  // A picture lasts 0.1 s, six frames: f1 until frame 5, f2 from 6, f3 from 12. One loop is 18
  // frames, so with two loops frame 18 shows f1 again, and the end at frame 36 leaves f3 standing.
  const Case cases[] = {
      {"once", 1, {{1, "f1.png"}, {5, "f1.png"}, {6, "f2.png"}, {12, "f3.png"}, {18, "f3.png"}, {60, "f3.png"}}},
      {"twice", 2, {{17, "f3.png"}, {18, "f1.png"}, {24, "f2.png"}, {36, "f3.png"}, {90, "f3.png"}}},
  };
  for (const auto& c : cases) {
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::create("f1.png");
    scene->addChild(sprite);
    Animation* animation = Animation::createWithFiles({"f1.png", "f2.png", "f3.png"}, 0.1f, c.loops);
    sprite->runAction(Animate::create(animation));
    runner().runWithScene(scene);
    int frame = 0;
    for (const auto& [at, picture] : c.checkpoints) {
      steps(at - frame);
      frame = at;
      EXPECT_EQ(sprite->getPictureName(), picture) << c.name << " at frame " << at;
    }
    EXPECT_EQ(sprite->getContentSize(), Size(24, 8)) << c.name << ": a frame shows its whole picture";
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << c.name;
    runner().reset();
  }
}

TEST_F(ActionsTest, AnimationCacheReplacesAnEntryUnderATakenName) {
  solidPicture("a.png", 4, 4, engine_test::kRed);
  RefPtr<Animation> old(Animation::createWithFiles({"a.png"}, 0.1f));
  AnimationCache& cache = AnimationCache::getInstance();
  cache.addAnimation(old.get(), "walk");
  // Drops the pool's reference, so the count that follows covers just two holders, the RefPtr and
  // the cache. Without the drain it would not show whether the cache keeps its own reference.
  drainAutoreleasePool();
  EXPECT_EQ(old->getReferenceCount(), 2);
  Animation* fresh = Animation::createWithFiles({"a.png", "a.png"}, 0.2f);
  cache.addAnimation(fresh, "walk");
  EXPECT_EQ(cache.getAnimation("walk"), fresh);
  EXPECT_EQ(old->getReferenceCount(), 1) << "the replaced entry is released";
  EXPECT_EQ(cache.getAnimation("run"), nullptr);
}

}  // namespace
