// The bedtime scene: the scripted bedtime at two window sizes, touches out of order,
// the arrow and the Next pulse by their scale factors, Back and Next at every step.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameFixture.h"
#include "app/SceneManager.h"
#include "scenes/Sleep.h"

namespace {

using engine::Vec2;

const Vec2 kGirlBox(91, 220);  // design points of the two hit boxes
const Vec2 kBoyBox(440, 220);

// The first node of a dump whose picture starts with `prefix`, or null.
const nlohmann::json* findByPicture(const nlohmann::json& node, const std::string& prefix) {
  if (node["picture"].get<std::string>().rfind(prefix, 0) == 0) return &node;
  for (const auto& child : node["children"])
    if (const nlohmann::json* found = findByPicture(child, prefix)) return found;
  return nullptr;
}

class SleepScene : public GameFixture {
 protected:
  Sleep* enter(int width = 1024, int height = 768) {
    launch(width, height);
    SceneManager::show(SceneId::Sleep);
    play("wait 0.1");
    clearTrace();
    return scene<Sleep>();
  }
};

// ── the whole scene by script ────────────────────────────────────────────────────

class SleepScript : public SleepScene, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SleepScript, GirlThenBoyThenNext) {
  ASSERT_NE(enter(GetParam().first, GetParam().second), nullptr);
  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(writable);  // the script's shots and dump land there
  play(readScript("sleep.script"));
  std::filesystem::current_path(home);

  std::vector<std::string> steps = soundsAndHostCalls(trace);
  const std::vector<std::string> expected = {"Laughing.mp3", "Laughing.mp3", "stop", "buttonclick12.mp3"};
  steps.resize(std::min(steps.size(), expected.size()));  // the photo scene may add its own
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(scenes(), std::vector<std::string>{"Lose"});

  nlohmann::json graph = nlohmann::json::parse(readBytes((writable / "sleep-done.json").string()));
  const nlohmann::json* girl = findByPicture(graph, "Sleeaping_Girls_");
  const nlohmann::json* boy = findByPicture(graph, "Sleeping_Boy_");
  const nlohmann::json* arrow = findByPicture(graph, "Arrow_1_");
  const nlohmann::json* next = findByPicture(graph, "BT_Next_1_1-ipad.png");
  const nlohmann::json* book = findByPicture(graph, "Reading_Book_1_");
  const nlohmann::json* candle = findByPicture(graph, "Candal_1_");
  ASSERT_TRUE(girl && boy && arrow && next && book && candle);
  EXPECT_EQ((*girl)["picture"], "Sleeaping_Girls_1_4-ipad.png");
  EXPECT_TRUE((*girl)["actions"].empty());
  EXPECT_EQ((*boy)["picture"], "Sleeping_Boy_1_4-ipad.png");
  EXPECT_TRUE((*boy)["actions"].empty());
  EXPECT_FALSE((*arrow)["visible"]);
  EXPECT_EQ((*next)["type"], "MenuItemImage");
  EXPECT_EQ((*next)["actions"], nlohmann::json::array({"RepeatForever"}));
  EXPECT_EQ((*book)["actions"], nlohmann::json::array({"RepeatForever"}));
  EXPECT_EQ((*candle)["actions"], nlohmann::json::array({"RepeatForever"}));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, SleepScript,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640)),
                         sizeName);

// ── order ────────────────────────────────────────────────────────────────────────

struct OrderCase {
  const char* name;
  std::vector<Vec2> touches;
  int step;
  int laughs;
};

TEST_F(SleepScene, TouchesOutOfOrderDoNothing) {
  const OrderCase cases[] = {
      {"the boy before the girl", {kBoyBox}, 0, 0},
      {"the girl twice", {kGirlBox, kGirlBox}, 1, 1},
      {"the boy twice", {kGirlBox, kBoyBox, kBoyBox}, 2, 2},
      {"the girl after both", {kGirlBox, kBoyBox, kGirlBox}, 2, 2},
      {"beside both boxes", {{300, 600}, {91, 290}}, 0, 0},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sleep* bedroom = enter();
    ASSERT_NE(bedroom, nullptr);
    for (Vec2 touch : c.touches) play(tapAt(touch) + "\nwait 1.5");
    EXPECT_EQ(bedroom->getSleepStep(), c.step);
    EXPECT_EQ(effects(), std::vector<std::string>(c.laughs, "Laughing.mp3"));
    EXPECT_EQ(bedroom->getGirlSprite()->getPictureName(),
              c.step >= 1 ? "Sleeaping_Girls_1_4-ipad.png" : "Sleeaping_Girls_1_1-ipad.png");
    EXPECT_EQ(bedroom->getBoySprite()->getPictureName(),
              c.step >= 2 ? "Sleeping_Boy_1_4-ipad.png" : "Sleeping_Boy_1_1-ipad.png");
    TearDown();
  }
}

// ── the arrow, the animations and the Next pulse ─────────────────────────────────

// A tall window: the offset and the bob follow the scene's vertical scale.
TEST_F(SleepScene, ArrowAndPulseFollowTheirScaleFactors) {
  Sleep* bedroom = enter(1024, 1024);
  ASSERT_NE(bedroom, nullptr);
  const float scaleY = bedroom->GetPosition(0, 1).y - bedroom->GetPosition(0, 0).y;
  engine::Sprite* arrow = bedroom->getArrowSprite();
  // Over one 1.4 s cycle the arrow keeps its x and bobs 20 × scaleY, from 70 × scaleY
  // above the box it points at, flipping its two frames.
  auto watchArrow = [&](Vec2 box) {
    const Vec2 at = bedroom->GetPosition(box);
    float low = 1e9f, high = -1e9f;
    std::vector<std::string> frames;
    for (int frame = 0; frame < 84; ++frame) {
      automation.step(1);
      EXPECT_FLOAT_EQ(arrow->getPositionX(), at.x);
      low = std::min(low, arrow->getPositionY());
      high = std::max(high, arrow->getPositionY());
      if (frames.empty() || frames.back() != arrow->getPictureName()) frames.push_back(arrow->getPictureName());
    }
    EXPECT_NEAR(low, at.y + 70 * scaleY, 0.5f);
    EXPECT_NEAR(high, at.y + 90 * scaleY, 0.5f);
    // 1.4 s at 0.2 s a frame: seven flips between the two pictures.
    EXPECT_GE(frames.size(), 7u);
    EXPECT_LE(frames.size(), 8u);
  };
  watchArrow(kGirlBox);

  play(tapAt(kGirlBox));
  engine::Sprite* girl = bedroom->getGirlSprite();
  play("wait 1.1");
  EXPECT_EQ(girl->getNumberOfRunningActions(), 1u);  // four frames, 0.3 s each
  play("wait 0.2");
  EXPECT_EQ(girl->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(girl->getPictureName(), "Sleeaping_Girls_1_4-ipad.png");
  watchArrow(kBoyBox);

  play(tapAt(kBoyBox));  // the pulse starts as the touch begins, a frame before it ends
  EXPECT_FALSE(arrow->isVisible());
  engine::Node* next = bedroom->getNextButton();
  const float scaleMin = bedroom->getScaleMin();
  const float expected[] = {float(scaleMin * 0.9), scaleMin, float(scaleMin * 0.9), scaleMin};
  automation.step(29);
  for (float scale : expected) {
    EXPECT_NEAR(next->getScale(), scale, 0.01f * scaleMin);
    automation.step(30);
  }
}

// ── leaving ──────────────────────────────────────────────────────────────────────

struct LeaveCase {
  const char* button;
  std::vector<std::string> steps;
  const char* target;
};

TEST_F(SleepScene, BackAndNextWorkAtEveryStepAndAFreshVisitStartsAwake) {
  const LeaveCase buttons[] = {
      {"BT_Back_2_1-ipad.png", {"stop", "buttonclick12.mp3", "IntertialCall"}, "Play"},
      {"BT_Next_1_1-ipad.png", {"stop", "buttonclick12.mp3"}, "Lose"},
  };
  const std::vector<Vec2> touchesBefore[] = {{}, {kGirlBox}, {kGirlBox, kBoyBox}};
  for (const LeaveCase& button : buttons) {
    for (const auto& touches : touchesBefore) {
      SCOPED_TRACE(std::string(button.button) + " after " + std::to_string(touches.size()) + " twins");
      ASSERT_NE(enter(), nullptr);
      for (Vec2 touch : touches) play(tapAt(touch) + "\nwait 0.5");
      clearTrace();
      play(std::string("tap @") + button.button + "\nwait 0.2");
      std::vector<std::string> steps = soundsAndHostCalls(trace);
      steps.resize(std::min(steps.size(), button.steps.size()));
      EXPECT_EQ(steps, button.steps);
      EXPECT_EQ(scenes(), std::vector<std::string>{button.target});
      TearDown();
    }
  }
  // Both asleep, on to the photo and back: a new bedroom with both awake.
  ASSERT_NE(enter(), nullptr);
  play(tapAt(kGirlBox) + "\n" + tapAt(kBoyBox) + "\nwait 1.5\ntap @BT_Next_1_1-ipad.png\nwait 0.2\n" +
       "tap @BT_Back_2_1-ipad.png\nwait 0.2");
  Sleep* again = scene<Sleep>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getSleepStep(), 0);
  EXPECT_TRUE(again->getArrowSprite()->isVisible());
  EXPECT_EQ(again->getGirlSprite()->getPictureName(), "Sleeaping_Girls_1_1-ipad.png");
}

}  // namespace
