// Messages: always recorded; headless runs only record them; in a view a card is drawn
// over the scene that nothing waits for.
#include "engine/MessageBox.h"
#include "EngineFixture.h"
#include "engine/Headless.h"
#include "service_test_support.h"

namespace {

using twinday_test::TraceRecorder;

class MessageBoxTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so the headless flag, which outlives the test
  // object, does not leak into later tests.
  void TearDown() override { engine::setHeadless(false); }
  TraceRecorder trace;
};

TEST_F(MessageBoxTest, HeadlessOnlyRecords) {
  struct Case {
    const char* name;
    std::string text;
    std::string title;
  };
  const Case cases[] = {
      {"the certificate's save", "Photo saved SuccessFull", ""},
      {"with a title", "text", "Twin Day"},
      {"empty", "", ""},
      {"printf directives stay text", "100% %s %n", "%d"},
  };
  engine::setHeadless(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One recorder serves every case; without clearing it, the exact counts below would include
    // the messages of earlier cases.
    trace.clear();
    EXPECT_TRUE(engine::showMessageBox(c.text, c.title));
    const std::vector<nlohmann::json> expected = {
        {{"kind", "message"}, {"title", c.title}, {"text", c.text}}};
    EXPECT_EQ(trace.ofKind("message"), expected);
    // Fatal on a mismatch, because the next line indexes the first log entry.
    ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
    // For the empty text find() returns 0, so that case only proves that a line was logged.
    EXPECT_NE(trace.logs()[0].find(c.text), std::string::npos) << trace.logs()[0];
  }
}

// In a view the message is a card drawn over the scene: the call returns at once, the
// frames go on, a press on the card goes no further, a press elsewhere reaches the game,
// and either one (or the time) takes the card away.
class MessageInViewTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // 400 × 200 at the 1024 × 768 design: 100 × 50 in this 256 × 192 view, centred.
    solidPicture(engine::messagePictureName("Photo saved SuccessFull"), 400, 200, engine_test::kRed);
    scene = startScene();
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    // Counts calls for the Began phase only, so one press() that gets through adds exactly 1.
    listener->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*) { ++pressesHeard; };
    engine::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, scene);
  }
  // Queues both phases under the same touch id before a single step, so a whole press costs one
  // frame.
  void press(float x, float y) {
    runner().queueTouch(engine::TouchPhase::Began, 1, engine::Vec2(x, y));
    runner().queueTouch(engine::TouchPhase::Ended, 1, engine::Vec2(x, y));
    runner().step();
  }
  engine::Scene* scene = nullptr;
  int pressesHeard = 0;
  TraceRecorder trace;
};

TEST_F(MessageInViewTest, TheCardShowsOverTheSceneWithoutStoppingAnything) {
  const long frame = runner().getFrameCount();
  EXPECT_TRUE(engine::showMessageBox("Photo saved SuccessFull", ""));
  EXPECT_EQ(runner().getFrameCount(), frame) << "the call waited for frames";
  const std::vector<nlohmann::json> expected = {
      {{"kind", "message"}, {"title", ""}, {"text", "Photo saved SuccessFull"}}};
  EXPECT_EQ(trace.ofKind("message"), expected);
  steps(30);  // faded in
  engine_test::Picture shown = drawFrame();
  // The card spans x 78 to 178 and y 71 to 121. The probes below lie just outside it: x 60 is 18
  // points left of its edge, y 125 is 4 points above its top.
  EXPECT_EQ(shown.atGL(128, 96), engine_test::kRed) << "the card is not in the middle of the view";
  EXPECT_EQ(shown.atGL(60, 96), engine_test::kBlack) << "the card is not 100 points wide";
  EXPECT_EQ(shown.atGL(128, 125), engine_test::kBlack) << "the card is not 50 points high";
}

TEST_F(MessageInViewTest, APressTakesTheCardAwayAndReachesTheGameOnlyOffIt) {
  struct Case {
    const char* name;
    float x, y;  // view points, origin top-left
    int heard;
  };
  const Case cases[] = {
      {"on the card", 128, 96, 0},
      {"beside it", 20, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The listener lives as long as the test, so its count has to restart for each case.
    pressesHeard = 0;
    ASSERT_TRUE(engine::showMessageBox("Photo saved SuccessFull", ""));
    steps(2);
    press(c.x, c.y);
    EXPECT_EQ(pressesHeard, c.heard);
    EXPECT_EQ(runner().getOverlay(), nullptr) << "the press left the card up";
    // The same point again, now with no card over it: the totals become 1 for the press on the
    // card and 2 for the one beside it.
    press(c.x, c.y);
    EXPECT_EQ(pressesHeard, c.heard + 1) << "the next press did not reach the game";
  }
}

TEST_F(MessageInViewTest, TheCardGoesAfterItsSeconds) {
  ASSERT_TRUE(engine::showMessageBox("Photo saved SuccessFull", ""));
  // Stops two frames short of the card's time at 60 frames a second; the three steps below end one
  // frame past it. For 3 seconds that would be 178 frames, then 181.
  steps(static_cast<int>(engine::kMessageSeconds * 60) - 2);
  EXPECT_NE(runner().getOverlay(), nullptr) << "the card went early";
  steps(3);
  EXPECT_EQ(runner().getOverlay(), nullptr) << "the card stayed";
  EXPECT_EQ(drawFrame().atGL(128, 96), engine_test::kBlack);
}

TEST_F(MessageInViewTest, AMessageWithoutAPictureIsRecordedAndSaysSo) {
  // False means no card could be shown, yet the message is still recorded once.
  EXPECT_FALSE(engine::showMessageBox("Something new", ""));
  EXPECT_EQ(trace.ofKind("message").size(), 1u);
  EXPECT_EQ(runner().getOverlay(), nullptr);
  // The file name is built from the text, with the space turned into an underscore.
  EXPECT_NE(trace.logsText().find("no picture Message_Something_new.png"), std::string::npos) << trace.logsText();
}

}  // namespace
