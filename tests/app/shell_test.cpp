// The application shell: screen classes, scale factors, the launch sequence and the
// navigation table of the whole day, driven through the automation layer.
#include <cmath>
#include <set>

#include "app/GameLayer.h"
#include "app/SceneManager.h"
#include "GameFixture.h"

namespace {

// Each case starts the game through the fixture, feeds it script text with play(), and then
// compares what the trace recorded (scenes, sounds, log lines) with what is expected. The trace
// grows until clearTrace(), so tests call that between the set-up and the step under test. The
// scene runner, SceneManager and deviceCheck are shared by the whole process, so loops that launch
// more than once tear down after each row, and whatever a test changes there it puts back.
struct ScreenCase {
  const char* name;
  float width, height;
  int expected;
};

TEST(ScreenClass, WideShapesAreFive) {
  const ScreenCase cases[] = {
      {"wide phone landscape", 1136, 640, 5},
      {"wide phone portrait", 640, 1136, 5},
      {"wide phone points", 568, 320, 5},
      {"wide phone points portrait", 320, 568, 5},
      {"phone 960x640", 960, 640, 0},
      {"phone 640x960", 640, 960, 0},
      {"tablet", 1024, 768, 0},
      {"tablet retina", 2048, 1536, 0},
      // by shape: every view as wide as 16:10 or wider takes the wide layout
      {"half a point off", 1136.5f, 640, 5},
      {"16:10 tablet", 1280, 800, 5},
      {"19.5:9 phone", 844, 390, 5},
      {"wide tablet 1194x834", 1194, 834, 0},
      {"3:2 phone", 960, 640, 0},
      {"nearly 4:3", 1366, 1024, 0},
  };
  for (const ScreenCase& c : cases) {
    deviceCheck = 0;
    GameApplication::classifyScreen(engine::Size(c.width, c.height));
    EXPECT_EQ(deviceCheck, c.expected) << c.name;
  }
  deviceCheck = 0;
}

class Shell : public GameFixture {};

// The axes scale separately, while scaleMin is the smaller ratio: at 1136x640 the ratios are
// 1136/1024 = 1.109 and 640/768 = 0.833, so scaleMin is 0.833 and the design centre lands on (568,
// 320).
struct ScaleCase {
  int width, height;
  float scaleMin;
  engine::Vec2 designToWindow;  // where design point (512, 384) lands
};

TEST_F(Shell, ScaleFactorsFollowTheWindow) {
  const ScaleCase cases[] = {
      {1024, 768, 1.0f, {512, 384}},
      {2048, 1536, 2.0f, {1024, 768}},
      {1136, 640, 640.0f / 768, {512.0f * 1136 / 1024, 320}},
  };
  for (const ScaleCase& c : cases) {
    launch(c.width, c.height);
    auto* menu = scene<GameLayer>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->getScaleMin(), c.scaleMin) << c.width << "x" << c.height;
    engine::Vec2 p = menu->GetPosition(512, 384);
    EXPECT_FLOAT_EQ(p.x, c.designToWindow.x);
    EXPECT_FLOAT_EQ(p.y, c.designToWindow.y);
    // Ends this row's game before the next launch. The test framework calls TearDown again after
    // the body, so it has to stand two calls in a row.
    TearDown();
  }
}

// Portrait windows show the landscape game letterboxed: the view is the window turned.
TEST_F(Shell, PortraitWindowsLayOutTheLandscapeView) {
  const struct {
    int width, height;
    engine::Size view;
    int screenClass;
  } cases[] = {{640, 1136, {1136, 640}, 5}, {320, 568, {568, 320}, 5}, {768, 1024, {1024, 768}, 0},
               {1136, 640, {1136, 640}, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    launch(c.width, c.height);
    EXPECT_EQ(engine::SceneRunner::getInstance().getWinSize(), c.view);
    EXPECT_EQ(deviceCheck, c.screenClass);
    auto* menu = scene<GameLayer>();
    ASSERT_NE(menu, nullptr);
    // Height alone gives the smaller ratio here, since no view in the table is narrower than 4:3:
    // 568x320 gives 320/768 = 0.417 against 568/1024 = 0.555.
    EXPECT_FLOAT_EQ(menu->getScaleMin(), c.view.height / 768);
    TearDown();
  }
}

TEST_F(Shell, LaunchShowsTheMenuOverThePlaceholder) {
  launch();
  EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu"});
  auto& runner = engine::SceneRunner::getInstance();
  EXPECT_EQ(runner.getSceneStackSize(), 2u);  // the placeholder stays underneath, unseen
  EXPECT_DOUBLE_EQ(runner.getAnimationInterval(), 1.0 / 60);
  EXPECT_FALSE(runner.isDisplayStats());
  auto attrs = engine::Application::getGLContextAttrs();
  EXPECT_EQ(attrs.depthBits, 24);
  EXPECT_EQ(attrs.stencilBits, 8);
  EXPECT_EQ(logLines().front(), "twinday_app_init");
}

// A game opened past the menu (a browser page the system threw away, opened again) shows
// that scene first, freshly laid out, and has the music as the menu would have left it.
TEST_F(Shell, AStartSceneOpensWithTheMenusMusic) {
  constexpr const char* kSoundOn =
      R"(<settings version="1"><int key="IsFirstAttttttt" value="1"/><bool key="SoundOn" value="true"/></settings>)";
  constexpr const char* kSoundOff =
      R"(<settings version="1"><int key="IsFirstAttttttt" value="1"/><bool key="SoundOn" value="false"/></settings>)";
  const struct {
    const char* name;
    SceneId start;
    const char* settings;
    std::vector<std::string> music;  // the ops, all of "sound 2.mp3"
  } cases[] = {
      {"the menu", SceneId::MainMenu, kSoundOn, {"play"}},
      {"the bath, sound on", SceneId::Bath, kSoundOn, {"play"}},
      {"the bath, sound off", SceneId::Bath, kSoundOff, {"play", "pause"}},
      {"bedtime, sound on", SceneId::Sleep, kSoundOn, {"play"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startScene = c.start;
    clearTrace();
    launch(1024, 768, c.settings);
    EXPECT_EQ(scenes(), std::vector<std::string>{SceneManager::nameOf(c.start)});
    std::vector<std::string> music;
    for (const auto& e : events("music")) {
      music.push_back(e["op"]);
      EXPECT_EQ(e["file"], "sound 2.mp3");
    }
    EXPECT_EQ(music, c.music);
    EXPECT_EQ(engine::SceneRunner::getInstance().getSceneStackSize(), 2u);  // over the placeholder
    TearDown();
  }
  // Back from the bath is the menu's, as on any visit: the music plays on, not again.
  startScene = SceneId::Bath;
  launch(1024, 768, kSoundOn);
  clearTrace();
  play("wait 1\ntap @BT_Back_2_1-ipad.png\nwait 0.5");
  EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu"});
  EXPECT_TRUE(events("music").empty());
}

TEST_F(Shell, SceneNamesGoBothWays) {
  for (SceneId id : {SceneId::MainMenu, SceneId::Bath, SceneId::Lose, SceneId::Certificate})
    EXPECT_EQ(SceneManager::sceneNamed(SceneManager::nameOf(id)), id);
  EXPECT_EQ(SceneManager::sceneNamed("bath"), std::nullopt);  // class names, as written
  EXPECT_EQ(SceneManager::sceneNamed(""), std::nullopt);
  EXPECT_EQ(SceneManager::sceneNamed("Attic"), std::nullopt);
}

TEST_F(Shell, TouchingTheMenuOnlyLogsThePoint) {
  launch();
  clearTrace();
  play("tap 300 400");
  auto lines = logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "X=300.000000 ,Y=400.000000");
  EXPECT_TRUE(effects().empty());
  EXPECT_EQ(scenes().size(), 0u);
}

TEST_F(Shell, BackgroundAndForegroundOnlyStopAndStartFrames) {
  launch();
  auto& runner = engine::SceneRunner::getInstance();
  clearTrace();
  engine::Application::getInstance()->applicationDidEnterBackground();
  // Counted after the switch to the background, so frames drawn before it don't matter and the
  // wait has to add none.
  long frames = runner.getFrameCount();
  play("wait 1");
  EXPECT_EQ(runner.getFrameCount(), frames);
  engine::Application::getInstance()->applicationWillEnterForeground();
  play("wait 1");
  EXPECT_GT(runner.getFrameCount(), frames);
  EXPECT_TRUE(events("music").empty());
}

// One row of the day's navigation: from a scene, press a button, see these trace
// events in this order, arrive in the target.
struct Press {
  SceneId from;
  const char* button;
  std::vector<std::string> steps;  // "stop", "click", "camera", host method names
  const char* target;
};

class Navigation : public GameFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(Navigation, EveryButtonGoesWhereTheDaySays) {
  const Press rows[] = {
      {SceneId::MainMenu, "BT_Play_1_1-ipad.png", {"click"}, "Bath"},
      {SceneId::Bath, "BT_Back_2_1-ipad.png", {"stop", "click", "IntertialCall"}, "MainMenu"},
      {SceneId::Bath, "BT_Next_1_1-ipad.png", {"stop", "click"}, "Dressup"},
      {SceneId::Dressup, "BT_Back_2_1-ipad.png", {"IntertialCall", "stop", "click"}, "Bath"},
      {SceneId::Dressup, "BT_Next_1_1-ipad.png", {"stop", "click"}, "Eat"},
      {SceneId::Eat, "BT_Back_2_1-ipad.png", {"stop", "click", "IntertialCall"}, "Dressup"},
      {SceneId::Eat, "BT_Next_1_1-ipad.png", {"stop", "click"}, "Play"},
      {SceneId::Play, "BT_Back_2_1-ipad.png", {"stop", "click", "IntertialCall"}, "Eat"},
      {SceneId::Play, "BT_Next_1_1-ipad.png", {"stop", "click"}, "Sleep"},
      {SceneId::Sleep, "BT_Back_2_1-ipad.png", {"stop", "click", "IntertialCall"}, "Play"},
      {SceneId::Sleep, "BT_Next_1_1-ipad.png", {"stop", "click"}, "Lose"},
      {SceneId::Lose, "BT_Back_2_1-ipad.png", {"stop", "click", "IntertialCall"}, "Sleep"},
      {SceneId::Lose, "L_BT_Home-ipad.png", {"stop", "click", "IntertialCall_Video"}, "MainMenu"},
      {SceneId::Lose, "L_BT_Camera-ipad.png", {"stop", "Camera.mp3", "TakeCamera"}, "Certificate"},
      {SceneId::Certificate, "L_BT_Home-ipad.png", {"click", "IntertialCall_Video"}, "MainMenu"},
  };
  launch(GetParam().first, GetParam().second);
  for (const Press& row : rows) {
    SCOPED_TRACE(std::string(SceneManager::nameOf(row.from)) + " via " + row.button);
    SceneManager::show(row.from);
    play("wait 1.2");  // past the certificate's intro
    ASSERT_EQ(scenes().back(), SceneManager::nameOf(row.from));
    clearTrace();
    play(std::string("tap @") + row.button + "\nwait 0.2");
    std::vector<std::string> steps = stepsOf(trace);
    // Scenes may play their own sounds after arriving; compare the button's part.
    steps.resize(std::min(steps.size(), row.steps.size()));
    EXPECT_EQ(steps, row.steps);
    ASSERT_FALSE(scenes().empty());
    EXPECT_EQ(scenes().back(), row.target);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Navigation,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640)),
                         sizeName);

TEST_F(Shell, ASecondVisitBuildsAFreshScene) {
  launch();
  SceneManager::show(SceneId::Bath);
  play("wait 0.1\ntap 20 20");  // leaves its mark in the first visit's touchPoint
  EXPECT_FLOAT_EQ(scene<GameLayer>()->getTouchPoint().x, 20);
  play("tap @BT_Next_1_1-ipad.png\nwait 0.1\ntap @BT_Back_2_1-ipad.png\nwait 0.1");
  EXPECT_EQ(scenes().back(), "Bath");
  EXPECT_EQ(scene<GameLayer>()->getTouchPoint(), engine::Vec2(0, 0));
}

TEST_F(Shell, AFactoryThatFailsKeepsTheCurrentScene) {
  launch();
  clearTrace();
  // A null factory stands for one that fails: no scene is recorded, and the menu is still there to
  // be found.
  SceneManager::go(nullptr);
  play("wait 0.1");
  EXPECT_TRUE(scenes().empty());
  EXPECT_NE(scene<GameLayer>(), nullptr);
  EXPECT_EQ(logLines().front(), "SceneManager: the next scene could not be built; the current scene stays");
}

// A platform whose files arrive while the game runs: a scene asked for before its files
// are there waits, the current one staying on screen and taking touches, and opens once
// they have come; of two asked for while waiting, the last wins.
TEST_F(Shell, ASceneWaitsForItsFilesAndTheLastOneAskedForWins) {
  // Static so that the lambda below can use it without a capture. It outlives the test body, which
  // is why it is assigned afresh after launch.
  static std::set<std::string> arrived;
  // Removes the check on every way out of the test, so that later tests don't wait for files.
  struct Check {
    Check() { SceneManager::setReadyCheck([](const char* name) { return arrived.count(name) > 0; }); }
    ~Check() { SceneManager::setReadyCheck(nullptr); }
  };
  launch();
  arrived = {"MainMenu"};
  Check check;
  clearTrace();
  play("tap @BT_Play_1_1-ipad.png\nwait 0.5");
  EXPECT_TRUE(scenes().empty());
  // True means a scene is still waiting. The call that opens it returns false, as does a call with
  // nothing waiting.
  EXPECT_TRUE(SceneManager::showWhenReady());
  EXPECT_EQ(logLines().back(), "SceneManager: Bath waits for its pictures and sounds");
  arrived.insert("Bath");
  EXPECT_FALSE(SceneManager::showWhenReady());
  play("wait 0.1");
  EXPECT_EQ(scenes(), std::vector<std::string>{"Bath"});

  play("tap @BT_Next_1_1-ipad.png\nwait 0.1");
  EXPECT_TRUE(SceneManager::showWhenReady());
  // Bath is still on screen, so its Back button works while Dressup waits. MainMenu's files are
  // there, so it opens at once and replaces the waiting request.
  play("tap @BT_Back_2_1-ipad.png\nwait 0.1");
  EXPECT_FALSE(SceneManager::showWhenReady());
  arrived.insert("Dressup");
  // Dressup's files come too late: its request is gone, so nothing opens and the list below ends
  // with MainMenu.
  EXPECT_FALSE(SceneManager::showWhenReady());
  play("wait 0.1");
  EXPECT_EQ(scenes(), (std::vector<std::string>{"Bath", "MainMenu"}));
}

}  // namespace
