// Dress-up: the scripted play-through at two window sizes, then the edge cases of the
// diapers, the star burst, the category buttons and the Next pulse.
#include <fstream>
#include <sstream>

#include "app/SceneManager.h"
#include "engine/ParticleSystem.h"
#include "scenes/Dressup.h"
#include "GameFixture.h"

namespace {

using engine::Node;

// This and the next name serve twice: `sprite()` finds the node by it, and a script line such as
// `tap @Diper_Bad_1_1-ipad.png` aims at it.
constexpr const char* kGirlOld = "Diper_Bad_1_1-ipad.png";
constexpr const char* kBoyOld = "Diper_Bad_2_1-ipad.png";

// The clothes each category button puts on, and whether a second press takes them off.
struct Category {
  const char* button;
  const char* girlItem;
  const char* boyItem;
  // False means a second press leaves the pair on; true means it hides both items again.
  bool toggles;
};
// The numbers in a button's name don't run parallel to those of its items: `Menu_Icon_1_4` gives
// `Pent_1_2` and `Pent_2_1`, while `Pent_1_1` comes with `Menu_Icon_1_3`. Go by the rows, not by
// the numbering.
const Category kCategories[] = {
    {"Menu_Icon_1_1-ipad.png", "Hair_Pien_1_1-ipad.png", "Cap_1_1-ipad.png", true},
    {"Menu_Icon_1_5-ipad.png", "Top_1_1-ipad.png", "T-Shirt_1_1-ipad.png", false},
    {"Menu_Icon_1_4-ipad.png", "Pent_1_2-ipad.png", "Pent_2_1-ipad.png", false},
    {"Menu_Icon_1_3-ipad.png", "Pent_1_1-ipad.png", "Shoes_2_1-ipad.png", true},
    {"Menu_Icon_1_2-ipad.png", "Shoes_1_1-ipad.png", "Shoes_2_2-ipad.png", true},
};

// Call `enter()` first: it fills the node pointers the helpers and tests work with. They belong to
// that one visit, so a test that opens the scene again must fetch `dressup` anew.
class DressupScene : public GameFixture {
 protected:
  void enter(int width = 1024, int height = 768) {
    launch(width, height);
    // A fatal assertion leaves only the function it stands in, so a failed launch has to be
    // checked for here. The tests check again after `enter()` for the same reason.
    if (HasFatalFailure()) return;
    SceneManager::show(SceneId::Dressup);
    play("wait 0.1");
    dressup = scene<Dressup>();
    ASSERT_NE(dressup, nullptr);
    // The twins change pictures; keep hold of them by their first ones.
    girl = sprite("Pg_4_Charter_1_1-ipad.png");
    boy = sprite("Pg_4_Charter_2_1-ipad.png");
    // Drops what the launch and the scene's opening recorded, so tests compare only the effects of
    // their own touches.
    clearTrace();
  }
  // The layer's sprite showing `picture` now, hidden or not.
  Node* sprite(const std::string& picture) {
    std::vector<Node*> found;
    collect(dressup, picture, "Sprite", found);
    // The search goes by the picture shown at this moment, so a twin that has changed pictures is
    // not found under its first name. A miss fails the test with the name and gives null.
    EXPECT_FALSE(found.empty()) << picture;
    return found.empty() ? nullptr : found.front();
  }
  Node* nextButton() {
    std::vector<Node*> found;
    collect(dressup, "BT_Next_1_1-ipad.png", "MenuItemImage", found);
    // `at` throws when no button was collected, where `[0]` would read past the end.
    return found.at(0);
  }
  std::vector<Node*> stars() {
    std::vector<Node*> found;
    for (Node* child : dressup->getChildren())
      if (child->getTypeName() == std::string("ParticleSystem")) found.push_back(child);
    return found;
  }
  // There is no wait between the taps, so both diapers are still in flight when this returns.
  void takeOffBothDiapers() { play(std::string("tap @") + kGirlOld + "\ntap @" + kBoyOld); }
  // Goes through the scene's own conversion, so the same design point serves at both window sizes.
  engine::Vec2 bin() const { return dressup->GetPosition(85, 190); }

  Dressup* dressup = nullptr;
  Node* girl = nullptr;
  Node* boy = nullptr;
};

class DressupScript : public DressupScene, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(DressupScript, PlaysFromTheOldDiapersToTheNextPulse) {
  enter(GetParam().first, GetParam().second);
  if (HasFatalFailure()) return;
  Node* girlOld = sprite(kGirlOld);
  Node* girlFresh = sprite("Diper_Bad_1_2-ipad.png");
  play(readScript("dressup.script"));

  // Taking off a diaper is silent, so the five clicks match the five category buttons.
  EXPECT_EQ(stepsOf(trace), std::vector<std::string>(5, "click"));
  EXPECT_EQ(dressup->getDressStage(), 1);
  EXPECT_EQ(girl->getPictureName(), "Pg_4_Charter_1_1-ipad.png");
  EXPECT_EQ(boy->getPictureName(), "Pg_4_Charter_2_1-ipad.png");
  EXPECT_FALSE(girlOld->isVisible());
  EXPECT_EQ(girlOld->getPosition(), bin());
  EXPECT_FLOAT_EQ(girlOld->getScale(), 0.5f * dressup->getScaleMin());
  EXPECT_FALSE(girlFresh->isVisible()) << "the pants replace the fresh diaper on screen";
  for (const Category& c : kCategories) {
    EXPECT_TRUE(sprite(c.girlItem)->isVisible()) << c.girlItem;
    EXPECT_TRUE(sprite(c.boyItem)->isVisible()) << c.boyItem;
  }
  EXPECT_TRUE(stars().empty()) << "the star burst removes itself after 1 s";
  nlohmann::json next = engine::dumpNode(nextButton());
  // One entry means one pulse: a further touch end after the fifth category would have stacked
  // another.
  EXPECT_EQ(next["actions"], nlohmann::json::array({"RepeatForever"}));

  clearTrace();
  play("tap @BT_Next_1_1-ipad.png\nwait 0.1");
  EXPECT_EQ(stepsOf(trace), (std::vector<std::string>{"stop", "click"}));
  EXPECT_EQ(scenes(), std::vector<std::string>{"Eat"});
}

// One 4:3 window and one of about 1.78:1, so places and scales are checked in two shapes.
INSTANTIATE_TEST_SUITE_P(Dressup, DressupScript,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640)),
                         sizeName);

TEST_F(DressupScene, CategoryButtonsDoNothingWhileAnOldDiaperIsOn) {
  enter();
  if (HasFatalFailure()) return;
  // The first pass has both old diapers on, the second only the boy's.
  for (int diapersOff = 0; diapersOff < 2; ++diapersOff) {
    if (diapersOff == 1) play(std::string("tap @") + kGirlOld);
    clearTrace();
    for (const Category& c : kCategories) play(std::string("tap @") + c.button);
    EXPECT_TRUE(effects().empty()) << diapersOff << " diaper(s) off";
    EXPECT_EQ(dressup->getDressStage(), 0);
    for (const Category& c : kCategories) {
      EXPECT_FALSE(sprite(c.girlItem)->isVisible()) << c.girlItem;
      EXPECT_FALSE(sprite(c.boyItem)->isVisible()) << c.boyItem;
    }
  }
}

TEST_F(DressupScene, TappingAFlyingDiaperAgainRestartsItsFlight) {
  enter();
  if (HasFatalFailure()) return;
  Node* diaper = sprite(kGirlOld);
  play(std::string("tap @") + kGirlOld + "\nwait 1");
  engine::Vec2 halfway = diaper->getPosition();
  // The first flight would have ended at 2 s. The tap at 1 s starts a new one ending at 3 s, so at
  // 2.5 s the diaper is still on its way and at 3.1 s it has landed.
  play(std::string("tap @") + kGirlOld + "\nwait 1.5");  // 2.5 s after the first tap
  EXPECT_NE(diaper->getPosition(), bin()) << "a fresh 2-s flight from where it was";
  EXPECT_NE(diaper->getPosition(), halfway);
  // The old flight was replaced; two running together would count 2.
  EXPECT_EQ(diaper->getNumberOfRunningActions(), 1u);
  play("wait 0.6");
  EXPECT_EQ(diaper->getPosition(), bin());
  EXPECT_FLOAT_EQ(diaper->getScale(), 0.5f * dressup->getScaleMin());
  // With one diaper still on, the stage stays 0 and the girl keeps her second picture even after
  // the landing.
  EXPECT_EQ(girl->getPictureName(), "Pg_4_Charter_1_2-ipad.png");
  EXPECT_EQ(dressup->getDressStage(), 0);
}

TEST_F(DressupScene, TappingAFlyingDiaperInStageOneChangesNothing) {
  enter();
  if (HasFatalFailure()) return;
  Node* diaper = sprite(kBoyOld);
  takeOffBothDiapers();
  play("wait 1");
  // That is 2.05 s after the flight began, just past its 2 s. A restarted flight would run until 3
  // s and fail the checks below.
  play(std::string("tap @") + kBoyOld + "\nwait 1.05");  // its first flight ends on time
  EXPECT_EQ(diaper->getPosition(), bin());
  EXPECT_EQ(diaper->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(effects().empty());
}

TEST_F(DressupScene, StarsComeTwoSecondsAfterTheSecondDiaper) {
  enter();
  if (HasFatalFailure()) return;
  // The second tap comes at 1.5 s, so the stars are due at 3.5 s; this stops at 3.4 s. The girl's
  // own flight ended at 2 s, which shows that the second diaper sets the time.
  play(std::string("tap @") + kGirlOld + "\nwait 1.5\ntap @" + kBoyOld + "\nwait 1.9");
  EXPECT_TRUE(stars().empty());
  EXPECT_EQ(girl->getPictureName(), "Pg_4_Charter_1_2-ipad.png") << "the first twin waits for the stars";
  EXPECT_EQ(boy->getPictureName(), "Pg_4_Charter_2_2-ipad.png");
  play("wait 0.2");
  ASSERT_EQ(stars().size(), 1u);
  Node* burst = stars().front();
  EXPECT_EQ(burst->getPictureName(), "Star.plist");
  EXPECT_EQ(burst->getLocalZOrder(), 300);
  EXPECT_EQ(burst->getPosition(), bin());
  EXPECT_TRUE(sprite("Diper_Bad_1_2-ipad.png")->isVisible());
  EXPECT_TRUE(sprite("Diper_Bad_2_2-ipad.png")->isVisible());
  EXPECT_FALSE(sprite(kGirlOld)->isVisible());
  EXPECT_FALSE(sprite(kBoyOld)->isVisible());
  EXPECT_EQ(girl->getPictureName(), "Pg_4_Charter_1_1-ipad.png");
  EXPECT_EQ(boy->getPictureName(), "Pg_4_Charter_2_1-ipad.png");
  // Now at 4.6 s, past the burst's one second that began at 3.5 s.
  play("wait 1");
  EXPECT_TRUE(stars().empty());
}

TEST_F(DressupScene, PantsPutOnBeforeTheStarsStayOverTheFreshDiapers) {
  enter();
  if (HasFatalFailure()) return;
  takeOffBothDiapers();
  // Pressed while the diapers still fly: the categories open with the second tap, not with the
  // stars.
  play("tap @Menu_Icon_1_4-ipad.png");
  EXPECT_EQ(effects(), std::vector<std::string>{"buttonclick12.mp3"});
  Node* pants = sprite("Pent_1_2-ipad.png");
  Node* fresh = sprite("Diper_Bad_1_2-ipad.png");
  EXPECT_TRUE(pants->isVisible());
  play("wait 2.1");
  EXPECT_TRUE(fresh->isVisible()) << "the stars show the fresh diapers again";
  EXPECT_TRUE(pants->isVisible());
  // Children later in the list are drawn over earlier ones, so a greater position means on top.
  const auto& drawn = dressup->getChildren();
  EXPECT_GT(std::find(drawn.begin(), drawn.end(), pants), std::find(drawn.begin(), drawn.end(), fresh))
      << "the pants draw on top";
}

TEST_F(DressupScene, TogglesAlternateAndShowOnlyButtonsStayOn) {
  enter();
  if (HasFatalFailure()) return;
  takeOffBothDiapers();
  for (const Category& c : kCategories) {
    SCOPED_TRACE(c.button);
    // Cleared for each button, so the two sounds counted below are those of its own two presses.
    clearTrace();
    play(std::string("tap @") + c.button);
    EXPECT_TRUE(sprite(c.girlItem)->isVisible());
    EXPECT_TRUE(sprite(c.boyItem)->isVisible());
    play(std::string("tap @") + c.button);
    EXPECT_EQ(sprite(c.girlItem)->isVisible(), !c.toggles);
    EXPECT_EQ(sprite(c.boyItem)->isVisible(), !c.toggles);
    EXPECT_EQ(effects(), std::vector<std::string>(2, "buttonclick12.mp3"));
  }
}

TEST_F(DressupScene, NextPulsesFromATouchEndAfterEveryCategoryAndAddsOnePerEnd) {
  enter();
  if (HasFatalFailure()) return;
  takeOffBothDiapers();
  // The hats are shown and hidden again: their flag stays.
  play("tap @Menu_Icon_1_1-ipad.png\ntap @Menu_Icon_1_1-ipad.png\ntap @Menu_Icon_1_5-ipad.png\n"
       "tap @Menu_Icon_1_4-ipad.png\ntap @Menu_Icon_1_3-ipad.png\ntap 500 100");
  EXPECT_EQ(nextButton()->getNumberOfRunningActions(), 0u) << "four of five categories";
  // Press and release are sent apart to show which of them starts the pulse.
  play("down 960 130");
  EXPECT_EQ(nextButton()->getNumberOfRunningActions(), 0u) << "not at the press of the fifth";
  play("up 960 130");
  EXPECT_EQ(nextButton()->getNumberOfRunningActions(), 1u);
  // Two more touch ends make 1 + 2 = 3. The second press on the fifth button counts like the tap
  // on empty space, as pulses add up instead of replacing each other.
  play("tap 500 100\ntap @Menu_Icon_1_2-ipad.png");
  EXPECT_EQ(nextButton()->getNumberOfRunningActions(), 3u);
}

TEST_F(DressupScene, LeavingBeforeTheStarsLeavesNothingAndAVisitStartsOver) {
  enter();
  if (HasFatalFailure()) return;
  takeOffBothDiapers();
  clearTrace();
  // The wait outlasts the 2 s to the stars, so a burst left pending by the old visit would have
  // come due by now.
  play("tap @BT_Back_2_1-ipad.png\nwait 2.5");
  std::vector<std::string> steps = stepsOf(trace);
  steps.resize(std::min<size_t>(steps.size(), 3));  // the bath may play its own sounds
  EXPECT_EQ(steps, (std::vector<std::string>{"IntertialCall", "stop", "click"}));
  EXPECT_EQ(scenes(), std::vector<std::string>{"Bath"});
  SceneManager::show(SceneId::Dressup);
  play("wait 0.1");
  // The earlier pointer belongs to the visit that was left, and `sprite()` searches under
  // `dressup`, so it must be set before the checks below.
  dressup = scene<Dressup>();
  ASSERT_NE(dressup, nullptr);
  EXPECT_EQ(dressup->getDressStage(), 0);
  EXPECT_TRUE(sprite(kGirlOld)->isVisible());
  EXPECT_EQ(sprite(kGirlOld)->getNumberOfRunningActions(), 1u) << "pulsing again";
  EXPECT_EQ(sprite(kBoyOld)->getNumberOfRunningActions(), 1u);
  EXPECT_TRUE(stars().empty());
}

}  // namespace
