// Feeding: the scripted play-through at two window sizes, then the edge cases — touches
// off while an item is at a mouth (buttons still work), drops away from the mouth,
// steps out of order, a stale drag, and wiping one face at a time.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/SceneManager.h"
#include "scenes/Eat.h"
#include "GameFixture.h"

namespace {

using engine::Node;
using engine::Vec2;

// The part of the script that plays the steps before `step` (up to its "# at" line).
std::string scriptUntil(int step) {
  std::string script = readScript("eat.script");
  size_t at = script.find("# at feedStep " + std::to_string(step));
  EXPECT_NE(at, std::string::npos) << "no step " << step << " in eat.script";
  return script.substr(0, at);
}

class EatScene : public GameFixture {
 protected:
  void enter(int width = 1024, int height = 768) {
    launch(width, height);
    if (HasFatalFailure()) return;
    SceneManager::show(SceneId::Eat);
    play("wait 0.1");
    eat = scene<Eat>();
    ASSERT_NE(eat, nullptr);
    girl = sprite("Pink_Hair_Charter_1_1-ipad.png");
    boy = sprite("Blue_Hair_Charter_2_1-ipad.png");
    clearTrace();
  }
  // The layer's sprite showing `picture` now (the n-th), hidden or not.
  Node* sprite(const std::string& picture, size_t n = 0) {
    std::vector<Node*> found;
    collect(eat, picture, "Sprite", found);
    EXPECT_LT(n, found.size()) << picture;
    return n < found.size() ? found[n] : nullptr;
  }
  Node* nextButton() {
    std::vector<Node*> found;
    collect(eat, "BT_Next_1_1-ipad.png", "MenuItemImage", found);
    return found.at(0);
  }
  // Touches reach the scene's handlers when a tap logs its point.
  bool touchesReachTheScene() {
    size_t before = logLines().size();
    play("tap 500 600");
    return logLines().size() > before;
  }

  Eat* eat = nullptr;
  Node* girl = nullptr;
  Node* boy = nullptr;
};

class EatScript : public EatScene, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(EatScript, FeedsBothTwinsToTheNextPulse) {
  enter(GetParam().first, GetParam().second);
  if (HasFatalFailure()) return;
  Node* girlSpoon = sprite("Spoon_1_2-ipad.png");
  Node* boySpoon = sprite("Spoon_2_1-ipad.png");
  Node* girlBottle = sprite("Milk_Bottle_1_1-ipad.png");
  Node* boyBottle = sprite("Milk_Bottle_1_2-ipad.png");
  Node* box = sprite("Box_1_1-ipad.png");
  Node* paperNapkin = sprite("Paper_Napkin_1_1-ipad.png");
  const char* messes[] = {"Pink_Hair_Charter_1_3-ipad.png", "Blue_Hair_Charter_2_3-ipad.png",
                          "Pink_Hair_Charter_1_4-ipad.png", "Blue_Hair_Charter_2_4-ipad.png"};

  play(readScript("eat.script"));

  // Crying when a spoon or bottle is taken away; a laugh at each wipe (after stopping
  // the sounds) and one more when a wiping step ends.
  const std::vector<std::string> wipes = {"stop", "Laughing.mp3", "stop", "Laughing.mp3", "Laughing.mp3"};
  std::vector<std::string> expected = {"Crying.mp3", "Crying.mp3"};
  expected.insert(expected.end(), wipes.begin(), wipes.end());
  expected.insert(expected.end(), {"Crying.mp3", "Crying.mp3"});
  expected.insert(expected.end(), wipes.begin(), wipes.end());
  EXPECT_EQ(stepsOf(trace), expected);

  EXPECT_EQ(eat->getFeedStep(), 8);
  EXPECT_EQ(eat->getDragItem(), 0);
  EXPECT_EQ(engine::dumpNode(nextButton())["actions"], nlohmann::json::array({"RepeatForever"}));
  for (const char* mess : messes) EXPECT_FALSE(sprite(mess)->isVisible()) << mess;
  EXPECT_FALSE(paperNapkin->isVisible());
  EXPECT_EQ(box->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(girl->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(boy->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(girlSpoon->getPictureName(), "Spoon_1_2-ipad.png");
  EXPECT_EQ(boySpoon->getPictureName(), "Spoon_2_1-ipad.png");
  EXPECT_EQ(sprite("Napkin_1_1-ipad.png")->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(sprite("Napkin_2_1-ipad.png")->getNumberOfRunningActions(), 0u);
  play("wait 1");  // the boy's bottle is still on its way home
  EXPECT_EQ(girlSpoon->getPosition(), eat->GetPosition(345, 320));
  EXPECT_EQ(boySpoon->getPosition(), eat->GetPosition(621, 310));
  EXPECT_EQ(girlBottle->getPosition(), eat->GetPosition(370, 350));
  EXPECT_EQ(boyBottle->getPosition(), eat->GetPosition(650, 350));
  EXPECT_EQ(girlBottle->getRotation(), 0);
  EXPECT_EQ(boyBottle->getRotation(), 0);
  EXPECT_TRUE(events("host").empty());
  EXPECT_TRUE(touchesReachTheScene());

  clearTrace();
  play("tap @BT_Next_1_1-ipad.png\nwait 0.1");
  EXPECT_EQ(stepsOf(trace), (std::vector<std::string>{"stop", "click"}));
  EXPECT_EQ(scenes(), std::vector<std::string>{"Play"});
}

INSTANTIATE_TEST_SUITE_P(Eat, EatScript,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640)),
                         sizeName);

// An item at a mouth switches the scene's touches off; the engine buttons still work.
struct AtTheMouth {
  const char* name;
  int step;
  const char* drag;  // brings the item to the mouth
  const char* mess;  // shown once it is there
  const char* button;
  std::vector<std::string> buttonSteps;
  const char* target;
};

TEST_F(EatScene, WhileAnItemIsAtAMouthOnlyTheButtonsWork) {
  const AtTheMouth rows[] = {
      {"girl's spoon, then Next", 2, "drag 345 320 101 407 0.5", "Pink_Hair_Charter_1_3-ipad.png",
       "BT_Next_1_1-ipad.png", {"stop", "click"}, "Play"},
      {"boy's bottle, then Back", 6, "drag 650 350 916 421 0.5", "Blue_Hair_Charter_2_4-ipad.png",
       "BT_Back_2_1-ipad.png", {"stop", "click", "IntertialCall"}, "Dressup"},
  };
  for (const AtTheMouth& row : rows) {
    SCOPED_TRACE(row.name);
    enter();
    if (HasFatalFailure()) return;
    play(scriptUntil(row.step));
    play(row.drag);
    EXPECT_TRUE(sprite(row.mess)->isVisible());
    EXPECT_FALSE(touchesReachTheScene());
    EXPECT_EQ(eat->getFeedStep(), row.step);
    clearTrace();
    play(std::string("tap @") + row.button + "\nwait 0.1");
    std::vector<std::string> steps = stepsOf(trace);
    steps.resize(std::min(steps.size(), row.buttonSteps.size()));  // the next scene may sound
    EXPECT_EQ(steps, row.buttonSteps);
    EXPECT_EQ(scenes(), std::vector<std::string>{row.target});
    TearDown();
  }
}

TEST_F(EatScene, AFingerStillDownWhenTouchesComeBackOnlyClearsItsDrag) {
  enter();
  if (HasFatalFailure()) return;
  play(scriptUntil(2) + "down 345 320\nmove 101 407");
  play("wait 2.1");
  EXPECT_EQ(eat->getFeedStep(), 3);
  EXPECT_EQ(eat->getDragItem(), 1) << "the end of the hit's touch never arrived";
  clearTrace();
  play("move 600 500\nup 600 500");
  EXPECT_EQ(logLines(), std::vector<std::string>{"Move  X=600.000000 ,Y=500.000000"});
  EXPECT_EQ(eat->getDragItem(), 0);
  EXPECT_EQ(sprite("Spoon_1_2-ipad.png")->getPosition(), eat->GetPosition(345, 320));
  EXPECT_EQ(sprite("Spoon_2_1-ipad.png")->getPosition(), eat->GetPosition(621, 310));
  EXPECT_TRUE(effects().empty());
}

// A spoon or bottle let go away from the mouth goes home in 1.0 s, upright, pulsing.
struct DroppedAway {
  const char* name;
  int step;
  const char* picture;
  Vec2 home;
};

TEST_F(EatScene, AnItemDroppedAwayFromTheMouthGoesHomeAndPulses) {
  const DroppedAway rows[] = {
      {"girl's spoon", 2, "Spoon_1_2-ipad.png", {345, 320}},
      {"boy's spoon", 3, "Spoon_2_1-ipad.png", {621, 310}},
      {"girl's bottle", 5, "Milk_Bottle_1_1-ipad.png", {370, 350}},
      {"boy's bottle", 6, "Milk_Bottle_1_2-ipad.png", {650, 350}},
  };
  for (const DroppedAway& row : rows) {
    SCOPED_TRACE(row.name);
    enter();
    if (HasFatalFailure()) return;
    play(scriptUntil(row.step) + "wait 1");  // earlier items are home again
    Node* item = sprite(row.picture);
    clearTrace();
    play("drag " + std::to_string(row.home.x) + " " + std::to_string(row.home.y) + " 500 600 0.3");
    EXPECT_EQ(item->getRotation(), 0);
    EXPECT_EQ(pulses(item), 1u);
    play("wait 0.5");
    EXPECT_NE(item->getPosition(), eat->GetPosition(row.home));
    play("wait 0.55");
    EXPECT_EQ(item->getPosition(), eat->GetPosition(row.home));
    EXPECT_EQ(pulses(item), 1u);
    EXPECT_EQ(eat->getFeedStep(), row.step);
    EXPECT_EQ(eat->getDragItem(), 0);
    EXPECT_TRUE(effects().empty());
    TearDown();
  }
}

// On a wide window the probe square sits 20 × scaleX left of and below the probe point:
// a little short of the girl's mouth, where a square offset by scaleMin would already
// touch her target, the spoon still misses.
TEST_F(EatScene, TheProbeSquareIsOffsetByScaleXOnAWideWindow) {
  struct Row {
    const char* name;
    Vec2 move;
    bool hits;
  };
  const Row rows[] = {{"a little short", {77, 408}, false}, {"at the mouth", {84, 408}, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    enter(1136, 640);
    if (HasFatalFailure()) return;
    play(scriptUntil(2) + "down 345 320\nmove " + std::to_string(row.move.x) + " " + std::to_string(row.move.y));
    EXPECT_EQ(sprite("Pink_Hair_Charter_1_3-ipad.png")->isVisible(), row.hits);
    EXPECT_EQ(sprite("Spoon_1_2-ipad.png")->getPosition(), row.hits ? eat->GetPosition(101, 407)
                                                                     : eat->GetPosition(row.move));
    TearDown();
  }
}

TEST_F(EatScene, TouchesOnLaterItemsOrATappedNapkinDoNothing) {
  enter();
  if (HasFatalFailure()) return;
  Node* girlSpoon = sprite("Spoon_1_2-ipad.png");
  Node* boyBottle = sprite("Milk_Bottle_1_2-ipad.png");
  play("tap 825 305\n"                   // the boy's napkin
       "drag 345 320 101 407 0.5\n"      // the girl's spoon
       "drag 621 310 892 420 0.5\n"      // the boy's spoon
       "drag 520 355 135 396 0.5\n"      // the paper napkin
       "drag 370 350 186 406 0.5\n"      // the girl's bottle
       "drag 650 350 916 421 0.5");      // the boy's bottle
  EXPECT_EQ(eat->getFeedStep(), 0);
  EXPECT_TRUE(effects().empty());
  EXPECT_EQ(girlSpoon->getPosition(), eat->GetPosition(345, 320));
  EXPECT_EQ(boyBottle->getPosition(), eat->GetPosition(650, 350));
  EXPECT_FALSE(sprite("Paper_Napkin_1_1-ipad.png")->isVisible());
  EXPECT_FALSE(sprite("Pink_Hair_Charter_1_3-ipad.png")->isVisible());
  EXPECT_TRUE(touchesReachTheScene());

  play("tap 172 290\ntap 172 290");
  EXPECT_EQ(eat->getFeedStep(), 1);
  EXPECT_EQ(sprite("Napkin_1_1-ipad.png")->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(pulses(sprite("Napkin_2_2-ipad.png")), 1u);
}

TEST_F(EatScene, WipingOneFaceAtATimeKeepsTheStepUntilBothAreClean) {
  enter();
  if (HasFatalFailure()) return;
  play(scriptUntil(4));
  Node* box = sprite("Box_1_1-ipad.png");
  Node* paperNapkin = sprite("Paper_Napkin_1_1-ipad.png");
  clearTrace();
  play("down 520 355\nmove 135 396\nup 135 396");
  EXPECT_EQ(stepsOf(trace), (std::vector<std::string>{"stop", "Laughing.mp3"}));
  EXPECT_EQ(eat->getFeedStep(), 4);
  EXPECT_FALSE(sprite("Pink_Hair_Charter_1_3-ipad.png")->isVisible());
  EXPECT_TRUE(sprite("Blue_Hair_Charter_2_3-ipad.png")->isVisible());
  EXPECT_FALSE(paperNapkin->isVisible());
  EXPECT_EQ(pulses(box), 2u) << "the box pulses again on top of its running pulse";

  // The hidden napkin is picked up where it was left, not only from the box.
  clearTrace();
  play("down 135 396");
  EXPECT_EQ(eat->getDragItem(), 3);
  play("move 864 416\nup 864 416");
  EXPECT_EQ(stepsOf(trace), (std::vector<std::string>{"stop", "Laughing.mp3", "Laughing.mp3"}));
  EXPECT_EQ(eat->getFeedStep(), 5);
  EXPECT_EQ(box->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(pulses(sprite("Milk_Bottle_1_1-ipad.png")), 1u);
  EXPECT_FALSE(paperNapkin->isVisible());
}

// Rubbing a face: many moves over one mouth start its laugh and the napkin's wipe once
// per touch, and let them run (600 moves used to restart the laugh 600 times, so it never
// got past its quiet start, and piled up 600 wipes on the napkin). Each face laughs once
// per touch; a new touch may make it laugh again. At the second wipe the boy's wipe
// runs beside the girl's, which is not stopped.
struct Rubbing {
  int step;
  size_t wipesWithBothFaces;
  int width, height;
  friend void PrintTo(const Rubbing& r, std::ostream* out) {
    *out << "step " << r.step << " at " << sizeText(r.width, r.height);
  }
};

class EatRubbing : public EatScene, public ::testing::WithParamInterface<Rubbing> {};

TEST_P(EatRubbing, LaughsOncePerTouchOnEachFace) {
  enter(GetParam().width, GetParam().height);
  if (HasFatalFailure()) return;
  play(scriptUntil(GetParam().step));
  Node* paperNapkin = sprite("Paper_Napkin_1_1-ipad.png");
  auto rub = [&](engine::Vec2 mouth) {
    std::string lines;
    for (int i = 0; i < 300; ++i)
      lines += "move " + std::to_string(mouth.x + i % 2) + " " + std::to_string(mouth.y) + "\n" +
               "move " + std::to_string(mouth.x) + " " + std::to_string(mouth.y + i % 3) + "\n";
    play(lines);
  };
  auto laughs = [&] {
    std::vector<std::string> played = effects();
    return std::count(played.begin(), played.end(), "Laughing.mp3");
  };
  clearTrace();
  play("down 520 355");
  rub({135, 396});
  EXPECT_EQ(stepsOf(trace), (std::vector<std::string>{"stop", "Laughing.mp3"}));
  EXPECT_EQ(paperNapkin->getNumberOfRunningActions(), 1u);
  rub({864, 416});
  rub({135, 396});  // back on the girl in the same touch: her laugh is not restarted
  EXPECT_EQ(stepsOf(trace), (std::vector<std::string>{"stop", "Laughing.mp3", "stop", "Laughing.mp3"}));
  EXPECT_EQ(paperNapkin->getNumberOfRunningActions(), GetParam().wipesWithBothFaces);
  EXPECT_EQ(eat->getFeedStep(), GetParam().step);  // the step moves on at the touch end
  play("up 135 396");
  EXPECT_EQ(laughs(), 3);  // and the step's own laugh
  EXPECT_EQ(eat->getFeedStep(), GetParam().step + 1);
  EXPECT_EQ(paperNapkin->getNumberOfRunningActions(), 0u);
}

// Both wipes, at the tablet's view and the small phone's.
INSTANTIATE_TEST_SUITE_P(BothWipes, EatRubbing,
                         ::testing::Values(Rubbing{4, 1, 1024, 768}, Rubbing{7, 2, 1024, 768},
                                           Rubbing{4, 1, 568, 320}, Rubbing{7, 2, 568, 320}),
                         [](const auto& test) {
                           const Rubbing& r = test.param;
                           return "step" + std::to_string(r.step) + "_" + sizeText(r.width, r.height);
                         });

TEST_F(EatScene, ANewTouchOnAWipedFaceLaughsAgain) {
  enter();
  if (HasFatalFailure()) return;
  play(scriptUntil(4));
  clearTrace();
  play("down 520 355\nmove 135 396\nmove 136 396\nup 136 396\ndown 136 396\nmove 135 396\nmove 136 396\nup 136 396");
  EXPECT_EQ(stepsOf(trace), (std::vector<std::string>{"stop", "Laughing.mp3", "stop", "Laughing.mp3"}));
  EXPECT_EQ(eat->getFeedStep(), 4);
}

}  // namespace
