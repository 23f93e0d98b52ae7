// The play scene: the scripted walk through all ten toys at two window sizes, each
// toy's reaction, the laugh and its dedupe, idle crying, the hint's walk and its bound.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameFixture.h"
#include "app/SceneManager.h"
#include "engine/Action.h"
#include "engine/Scheduler.h"
#include "scenes/Play.h"

namespace {

using engine::Vec2;

// Design points of the toys, by toy number (index 0 unused).
const Vec2 kToyAt[] = {{},         {505, 95},  {838, 257}, {105, 170}, {350, 55}, {140, 70},
                       {698, 84},  {503, 298}, {935, 195}, {850, 65},  {115, 280}};

int count(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<int>(std::count(list.begin(), list.end(), item));
}

class PlayScene : public GameFixture {
 protected:
  Play* enter(int width = 1024, int height = 768) {
    launch(width, height);
    SceneManager::show(SceneId::Play);
    play("wait 0.1");
    clearTrace();
    return scene<Play>();
  }
};

// ── the whole scene by script ────────────────────────────────────────────────────

class PlayScript : public PlayScene, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PlayScript, EveryToyInTheHintsOrderThenNext) {
  Play* playroom = enter(GetParam().first, GetParam().second);
  ASSERT_NE(playroom, nullptr);
  const float scaleMin = playroom->getScaleMin();
  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(writable);  // the script's shots and dump land there
  play(readScript("play.script"));
  std::filesystem::current_path(home);

  // A toy sound and its laugh per toy, never a cry, then Next: no host call.
  const std::vector<std::string> expected = {
      "ToySound.mp3",  "Laughing.mp3",  // 1 ladybug
      "ToySound.mp3",  "Laughing.mp3",  // 6 blue book
      "sound 82.mp3",  "Laughing.mp3",  // 2 car
      "ToySound.mp3",  "Laughing.mp3",  // 3 pink ball
      "sound 82.mp3",  "Laughing.mp3",  // 7 snake
      "sound 82.mp3",  "Laughing.mp3",  // 4 pink book
      "sound 144.mp3", "Laughing.mp3",  // 8 jack-in-the-box
      "sound 82.mp3",  "Laughing.mp3",  // 5 doll
      "ToySound.mp3",  "Laughing.mp3",  // 9 green ball
      "sound 144.mp3", "Laughing.mp3",  // 10 rattle
      "stop",          "buttonclick12.mp3",
  };
  EXPECT_EQ(soundsAndHostCalls(trace), expected);
  EXPECT_EQ(scenes(), std::vector<std::string>{"Sleep"});

  // The scene as it was when Next was pressed.
  nlohmann::json graph = nlohmann::json::parse(readBytes((writable / "play-done.json").string()));
  const auto& layer = graph["children"][0]["children"];
  ASSERT_EQ(layer.size(), 15u);  // background, menu, ten toys, girl, ball girl, boy
  for (int i = 2; i < 12; ++i) {
    SCOPED_TRACE(layer[i]["picture"].get<std::string>());
    EXPECT_TRUE(layer[i]["actions"].empty());  // every toy played: no pulse left
    EXPECT_FLOAT_EQ(layer[i]["scaleX"].get<float>(), scaleMin);
  }
  const auto& girl = layer[12];
  const auto& ballGirl = layer[13];
  const auto& boy = layer[14];
  EXPECT_EQ(girl["picture"], "Toys_Baby_Animation_4_3-ipad.png");  // the rattle came last
  EXPECT_TRUE(girl["visible"]);
  EXPECT_FALSE(ballGirl["visible"]);
  EXPECT_EQ(ballGirl["picture"], "Toys_Baby_Animation_2_10-ipad1.png");
  EXPECT_EQ(boy["picture"], "P_Toys_Boy_Animation_3_12-ipad.png");
  EXPECT_TRUE(boy["actions"].empty());
  const auto& next = layer[1]["children"][1];
  EXPECT_EQ(next["type"], "MenuItemImage");
  EXPECT_EQ(next["picture"], "BT_Next_1_1-ipad.png");
  EXPECT_EQ(next["actions"], nlohmann::json::array({"RepeatForever"}));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, PlayScript,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640)),
                         sizeName);

// ── layout ───────────────────────────────────────────────────────────────────────

TEST_F(PlayScene, ToysAndTwinsStandWhereDesignedInCreationOrder) {
  Play* playroom = enter(1136, 640);
  ASSERT_NE(playroom, nullptr);
  const float scaleMin = playroom->getScaleMin();
  // Drawing order: z 0 (background, menu), z 3 toys as created, z 4 twins.
  const std::vector<std::string> pictures = {
      "Pg_6_BG_1_1-ipad.jpg", "",  "Toys_1_1-ipad.png", "Toys_1_4-ipad.png",  "Toys_1_5-ipad.png",
      "Toys_1_10-ipad.png",   "Toys_1_3-ipad.png",     "Toys_1_6-ipad.png",  "Toys_1_7-ipad.png",
      "Toys_1_9-ipad.png",    "Toys_1_8-ipad.png",     "Toys_1_2-ipad.png",  "Toys_Baby_Animation_5_1-ipad.png",
      "Toys_Baby_Animation_5_1-ipad.png",              "P_Toys_Boy_Animation_3_12-ipad.png"};
  const std::vector<int> zOrders = {0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4};
  std::vector<std::string> drawn;
  std::vector<int> z;
  for (engine::Node* child : playroom->getChildren()) {
    drawn.push_back(child->getPictureName());
    z.push_back(child->getLocalZOrder());
  }
  EXPECT_EQ(drawn, pictures);
  EXPECT_EQ(z, zOrders);

  for (int toy = 1; toy <= 10; ++toy) {
    SCOPED_TRACE("toy " + std::to_string(toy));
    EXPECT_EQ(playroom->getToySprite(toy)->getPosition(), playroom->GetPosition(kToyAt[toy]));
    EXPECT_EQ(playroom->getToySprite(toy)->getScale(), toy == 2 ? float(scaleMin * 0.85) : scaleMin);
    EXPECT_FALSE(playroom->isToyPlayed(toy));
  }
  EXPECT_EQ(playroom->getGirlSprite()->getPosition(), playroom->GetPosition(250, 275));
  EXPECT_EQ(playroom->getGirlBallSprite()->getPosition(), playroom->GetPosition(320, 320));
  EXPECT_FALSE(playroom->getGirlBallSprite()->isVisible());
  EXPECT_EQ(playroom->getBoySprite()->getPosition(), playroom->GetPosition(700, 275));
}

// ── reactions ────────────────────────────────────────────────────────────────────

enum class Twin { Girl, GirlBall, Boy };

struct ReactionCase {
  const char* reaction;
  int toy;
  const char* sound;
  Twin twin;              // the sprite that animates
  const char* frameName;  // printf pattern of the numbered run
  int runLength;
  const char* closing;  // a frame after the run, or null
  int plays;
  bool girlShown, ballGirlShown;  // after the touch
};

// Played one after another in one visit; the ball comes just before the boy's rows so
// that those show they leave the girl's two sprites alone.
const ReactionCase kReactions[] = {
    {"OnFlyBlack", 1, "ToySound.mp3", Twin::Girl, "Toys_Baby_Animation_1_%d-ipad.png", 16, nullptr, 1, true, false},
    {"GirlBook", 4, "sound 82.mp3", Twin::Girl, "Toys_Baby_Animation_5_%d-ipad.png", 11, nullptr, 2, true, false},
    {"ToysAnim", 10, "sound 144.mp3", Twin::Girl, "Toys_Baby_Animation_4_%d-ipad.png", 3, nullptr, 2, true, false},
    {"GudiyaAnim", 5, "sound 82.mp3", Twin::Girl, "Toys_Baby_Animation_3_%d-ipad.png", 6, nullptr, 2, true, false},
    {"BallGirl", 3, "ToySound.mp3", Twin::GirlBall, "Toys_Baby_Animation_2_%d-ipad1.png", 10, nullptr, 2, false,
     true},
    {"BookBoyAnim", 6, "ToySound.mp3", Twin::Boy, "P_Toys_Boy_Animation_1_%d-ipad.png", 14,
     "P_Toys_Boy_Animation_3_12-ipad.png", 1, false, true},
    {"SnakeAnim", 7, "sound 82.mp3", Twin::Boy, "P_Toys_Boy_Animation_5_%d-ipad.png", 12, nullptr, 2, false, true},
    {"HadPinjarAnim", 8, "sound 144.mp3", Twin::Boy, "P_Toys_Boy_Animation_4_%d-ipad.png", 20,
     "P_Toys_Boy_Animation_3_12-ipad.png", 1, false, true},
    {"BallBoyAnim", 9, "ToySound.mp3", Twin::Boy, "P_Toys_Boy_Animation_2_%d-ipad.png", 9,
     "P_Toys_Boy_Animation_3_12-ipad.png", 2, false, true},
    {"CarAnim", 2, "sound 82.mp3", Twin::Boy, "P_Toys_Boy_Animation_3_%d-ipad.png", 12, nullptr, 1, false, true},
};

TEST_F(PlayScene, EachToyStartsItsTwinsReaction) {
  Play* playroom = enter();
  ASSERT_NE(playroom, nullptr);
  engine::Sprite* twins[] = {playroom->getGirlSprite(), playroom->getGirlBallSprite(), playroom->getBoySprite()};
  for (const ReactionCase& c : kReactions) {
    SCOPED_TRACE(c.reaction);
    clearTrace();
    play(tapAt(kToyAt[c.toy]));
    EXPECT_EQ(effects(), std::vector<std::string>{c.sound});

    engine::Sprite* toy = playroom->getToySprite(c.toy);
    EXPECT_TRUE(playroom->isToyPlayed(c.toy));
    EXPECT_EQ(toy->getScale(), playroom->getScaleMin());
    EXPECT_EQ(toy->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(playroom->getGirlSprite()->isVisible(), c.girlShown);
    EXPECT_EQ(playroom->getGirlBallSprite()->isVisible(), c.ballGirlShown);

    // The frames, fresh under "anim2", 0.2 s each.
    std::vector<std::string> frames;
    char name[64];
    for (int n = 1; n <= c.runLength; ++n) {
      std::snprintf(name, sizeof name, c.frameName, n);
      frames.push_back(name);
    }
    if (c.closing) frames.push_back(c.closing);
    engine::Animation* animation = engine::AnimationCache::getInstance().getAnimation("anim2");
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.2f);
    std::vector<std::string> cached;
    for (const auto& frame : animation->getFrames()) cached.push_back(frame->getName());
    EXPECT_EQ(cached, frames);

    // Only the chosen twin plays, for frames × plays × 0.2 s, and stays on the last frame.
    engine::Sprite* actor = twins[static_cast<int>(c.twin)];
    for (engine::Sprite* twin : twins) EXPECT_EQ(twin->getNumberOfRunningActions(), twin == actor ? 1u : 0u);
    const double duration = frames.size() * c.plays * 0.2;
    automation.wait(duration - 0.1);
    EXPECT_EQ(actor->getNumberOfRunningActions(), 1u);
    automation.wait(0.2);
    EXPECT_EQ(actor->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(actor->getPictureName(), frames.back());
  }
}

TEST_F(PlayScene, ATouchOnTwoOverlappingToysPlaysBothInTestOrder) {
  Play* playroom = enter();
  ASSERT_NE(playroom, nullptr);
  // The pink ball (3) sits on the doll (5): touch the middle of where they overlap.
  const engine::Rect ball = playroom->getToySprite(3)->getBoundingBox();
  const engine::Rect doll = playroom->getToySprite(5)->getBoundingBox();
  ASSERT_TRUE(ball.intersectsRect(doll)) << "the ball and the doll pictures no longer overlap";
  const Vec2 overlap((std::max(ball.getMinX(), doll.getMinX()) + std::min(ball.getMaxX(), doll.getMaxX())) / 2,
                     (std::max(ball.getMinY(), doll.getMinY()) + std::min(ball.getMaxY(), doll.getMaxY())) / 2);
  play(tapAt(overlap) + "\nwait 2");
  EXPECT_EQ(effects(), (std::vector<std::string>{"ToySound.mp3", "sound 82.mp3", "Laughing.mp3"}));
  EXPECT_TRUE(playroom->isToyPlayed(3));
  EXPECT_TRUE(playroom->isToyPlayed(5));
  // The doll came second: the girl is back, the ball girl plays on unseen.
  EXPECT_TRUE(playroom->getGirlSprite()->isVisible());
  EXPECT_FALSE(playroom->getGirlBallSprite()->isVisible());
  EXPECT_EQ(playroom->getGirlBallSprite()->getNumberOfRunningActions(), 1u);
}

// ── laugh and cry ────────────────────────────────────────────────────────────────

TEST_F(PlayScene, OneLaughPendingAtATime) {
  enter();
  play(tapAt(kToyAt[1]) + "\nwait 1\n" + tapAt(kToyAt[1]) + "\n" + tapAt(kToyAt[4]) + "\nwait 0.8");
  EXPECT_EQ(effects(), (std::vector<std::string>{"ToySound.mp3", "ToySound.mp3", "sound 82.mp3", "Laughing.mp3"}));
  const auto played = events("effect");
  ASSERT_EQ(played.size(), 4u);
  // 1.7 s after the touch that scheduled it, not after the later ones.
  EXPECT_NEAR(played[3]["t"].get<double>() - played[0]["t"].get<double>(), 1.7, 1.0 / 60 + 1e-6);
  play("wait 3");
  EXPECT_EQ(count(effects(), "Laughing.mp3"), 1);
  // Once it has played, the next touch schedules the next laugh.
  play(tapAt(kToyAt[1]) + "\nwait 1.8");
  EXPECT_EQ(count(effects(), "Laughing.mp3"), 2);
}

TEST_F(PlayScene, IdleTwinsCryAtEveryTenSecondTickWithoutAToy) {
  enter();
  automation.wait(9.8);
  EXPECT_EQ(count(effects(), "Crying.mp3"), 0);
  automation.wait(0.4);  // the first tick, 10 s after the scene was shown
  EXPECT_EQ(count(effects(), "Crying.mp3"), 1);
  play("tap 300 600");  // no toy there: not play
  EXPECT_EQ(effects().size(), 1u);
  automation.wait(9.9);
  EXPECT_EQ(count(effects(), "Crying.mp3"), 2);
  play(tapAt(kToyAt[4]));  // suppresses the next tick only
  automation.wait(10);
  EXPECT_EQ(count(effects(), "Crying.mp3"), 2);
  automation.wait(10);
  EXPECT_EQ(count(effects(), "Crying.mp3"), 3);
}

// ── the hint ─────────────────────────────────────────────────────────────────────

TEST_F(PlayScene, TheHintWalksTheToysInItsOwnOrderThenNext) {
  Play* playroom = enter();
  ASSERT_NE(playroom, nullptr);
  // The node pulsing, by toy number; 0 is the Next button.
  auto pulsing = [&] {
    std::vector<int> out;
    for (int toy = 1; toy <= 10; ++toy) {
      size_t n = playroom->getToySprite(toy)->getNumberOfRunningActions();
      for (size_t i = 0; i < n; ++i) out.push_back(toy);
    }
    engine::Node* next = playroom->getChildren()[1]->getChildren()[1];
    for (size_t i = 0; i < next->getNumberOfRunningActions(); ++i) out.push_back(0);
    return out;
  };
  struct Step {
    int touch;  // 0: touch nothing
    int then;   // what pulses afterwards
  };
  // The child plays out of order; the hint keeps to 1, 6, 2, 3, 7, 4, 8, 5, 9, 10.
  const Step steps[] = {{0, 1}, {6, 1}, {1, 2}, {7, 2}, {2, 3}, {3, 4},
                        {4, 8}, {8, 5}, {5, 9}, {9, 10}, {10, 0}};
  automation.wait(1.5);
  for (const Step& step : steps) {
    SCOPED_TRACE("touch " + std::to_string(step.touch));
    if (step.touch) {
      play(tapAt(kToyAt[step.touch]));
      EXPECT_EQ(playroom->getToySprite(step.touch)->getNumberOfRunningActions(), 0u);  // stops at once
    }
    automation.wait(1.6);
    EXPECT_EQ(pulsing(), std::vector<int>{step.then});
  }
  automation.wait(6);  // four more ticks: still one pulse on Next
  EXPECT_EQ(pulsing(), std::vector<int>{0});
}

TEST_F(PlayScene, TheHintPulsesUpThenDownHalfASecondEach) {
  Play* playroom = enter();
  ASSERT_NE(playroom, nullptr);
  const float scaleMin = playroom->getScaleMin();
  engine::Sprite* toy = playroom->getToySprite(1);
  while (toy->getNumberOfRunningActions() == 0) automation.step(1);  // the first tick
  const float expected[] = {float(scaleMin * 1.1), float(scaleMin * 0.85), float(scaleMin * 1.1),
                            float(scaleMin * 0.85)};
  for (float scale : expected) {
    automation.step(30);
    EXPECT_NEAR(toy->getScale(), scale, 0.01 * scaleMin);
  }
}

TEST_F(PlayScene, TenIdleMinutesKeepActionsAndTimersFlat) {
  Play* playroom = enter();
  ASSERT_NE(playroom, nullptr);
  automation.wait(60);
  const size_t actions = engine::ActionManager::getInstance().getActionCount();
  const size_t timers = engine::Scheduler::getInstance().getTimerCount();
  automation.wait(540);
  EXPECT_EQ(engine::ActionManager::getInstance().getActionCount(), actions);
  EXPECT_EQ(engine::Scheduler::getInstance().getTimerCount(), timers);
  EXPECT_EQ(playroom->getToySprite(1)->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(count(effects(), "Crying.mp3"), 60);
}

// ── leaving ──────────────────────────────────────────────────────────────────────

TEST_F(PlayScene, LeavingDropsThePendingLaughAndAFreshVisitStartsOver) {
  enter();
  play(tapAt(kToyAt[1]) + "\nwait 0.5\ntap @BT_Next_1_1-ipad.png\nwait 2");
  EXPECT_EQ(scenes(), std::vector<std::string>{"Sleep"});
  EXPECT_EQ(count(effects(), "Laughing.mp3"), 0);

  play("tap @BT_Back_2_1-ipad.png\nwait 0.1");
  Play* again = scene<Play>();
  ASSERT_NE(again, nullptr);
  for (int toy = 1; toy <= 10; ++toy) EXPECT_FALSE(again->isToyPlayed(toy));
  EXPECT_EQ(again->getGirlSprite()->getPictureName(), "Toys_Baby_Animation_5_1-ipad.png");
  EXPECT_EQ(engine::Scheduler::getInstance().getTimerCount(), 2u);  // only this visit's two timers
}

}  // namespace
