// The main menu: its script at both window sizes, the first run and the stored sound
// preference (also from a corrupt or unwritable store), the music across visits, the
// two layout columns and the pulses.
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/SceneManager.h"
#include "engine/Automation.h"
#include "scenes/MainMenu.h"
#include "GameFixture.h"

namespace {

using nlohmann::json;

constexpr const char* kOn = "BT_Sound_On_1_1-ipad.png";
constexpr const char* kOff = "BT_Sound_Off_1_2-ipad.png";

// Every node under `node` (itself included) showing `picture`, in drawing order.
void collect(const json& node, const std::string& picture, std::vector<json>& out) {
  if (node["picture"] == picture && node["type"] != "MenuItemImage") out.push_back(node);
  for (const json& child : node["children"]) collect(child, picture, out);
}

std::vector<std::string> musicOps(const std::vector<json>& events) {
  std::vector<std::string> out;
  for (const json& e : events) out.push_back(e["op"]);
  return out;
}

class MainMenuTest : public GameFixture {
 protected:
  // The layer's children, dumped (a copy: a loop over graph()["children"] would dangle).
  json children() { return graph()["children"]; }
  json graph() { return engine::dumpNode(scene<MainMenu>()); }
  std::vector<json> showing(const std::string& picture) {
    std::vector<json> out;
    collect(graph(), picture, out);
    return out;
  }
  json only(const std::string& picture) {
    std::vector<json> found = showing(picture);
    EXPECT_EQ(found.size(), 1u) << picture;
    return found.empty() ? json::object() : found.front();
  }
  // The button (MenuItemImage) whose normal picture is `picture`.
  json button(const std::string& picture) {
    json out = json::object();
    std::function<void(const json&)> walk = [&](const json& n) {
      if (n["type"] == "MenuItemImage" && n["picture"] == picture) out = n;
      for (const json& c : n["children"]) walk(c);
    };
    walk(graph());
    return out;
  }
  engine::Vec2 at(const json& node) { return {node["position"]["x"], node["position"]["y"]}; }
  std::string settingsFile() {
    std::ifstream in(writable / "settings.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

class MainMenuScript : public MainMenuTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MainMenuScript, TogglesTheMusicCallsTheHostAndPlays) {
  launch(GetParam().first, GetParam().second);
  auto* menu = scene<MainMenu>();
  ASSERT_NE(menu, nullptr);
  for (const ScriptStep& step : readSteps(readScript("mainmenu.script"))) {
    SCOPED_TRACE(step.name);
    clearTrace();
    play(step.lines);
    if (step.name == "title") {
      json title = only("Tittle_1_1-ipad.png");
      EXPECT_EQ(at(title), menu->GetPosition(240, 530));
      EXPECT_TRUE(title["actions"].empty());  // the entrance is over; it rests at P
      EXPECT_EQ(musicOps(events("music")), std::vector<std::string>{});
    } else if (step.name == "sound off") {
      EXPECT_EQ(effects(), std::vector<std::string>{"buttonclick12.mp3"});
      EXPECT_EQ(musicOps(events("music")), std::vector<std::string>{"pause"});
      EXPECT_EQ(button(kOff)["type"], "MenuItemImage");
      EXPECT_FALSE(engine::Settings::getInstance().getBoolForKey("SoundOn", true));
      EXPECT_NE(settingsFile().find(R"(key="SoundOn" value="false")"), std::string::npos);  // flushed
    } else if (step.name == "sound on") {
      EXPECT_EQ(effects(), std::vector<std::string>{"buttonclick12.mp3"});
      EXPECT_EQ(musicOps(events("music")), std::vector<std::string>{"resume"});
      EXPECT_EQ(button(kOn)["type"], "MenuItemImage");
      EXPECT_NE(settingsFile().find(R"(key="SoundOn" value="true")"), std::string::npos);
    } else if (step.name == "promotions") {
      std::vector<std::string> host;
      for (const json& e : events("host")) host.push_back(e["method"]);
      EXPECT_EQ(host, (std::vector<std::string>{"MoreGame1", "MoreGame2", "MoreGame3", "MoreGame4"}));
      EXPECT_TRUE(effects().empty());  // no click for the promotions
      EXPECT_EQ(scene<MainMenu>(), menu);
    } else if (step.name == "play") {
      EXPECT_EQ(effects(), std::vector<std::string>{"buttonclick12.mp3"});
      EXPECT_TRUE(events("effects-stopped").empty());
      EXPECT_TRUE(events("music").empty());  // the music plays on into the bath
      EXPECT_EQ(scenes(), std::vector<std::string>{"Bath"});
    } else {
      ADD_FAILURE() << "a step this test does not know";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, MainMenuScript,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640)),
                         sizeName);

// What the store holds at launch decides the writes, the music and the button.
struct StoreCase {
  const char* name;
  const char* file;  // settings.xml on disk; empty: none
  std::vector<std::string> writes;  // "key=value" setting events, in order
  std::vector<std::string> music;
  const char* button;
  size_t settingsLogLines;
};

TEST_F(MainMenuTest, FirstRunAndTheStoredPreference) {
  const StoreCase cases[] = {
      {"fresh install", "", {"IsFirstAttttttt=1", "SoundOn=true"}, {"play"}, kOn, 0},
      {"second run, sound never stored",
       R"(<settings version="1"><int key="IsFirstAttttttt" value="1"/></settings>)",
       {},
       {"play", "pause"},
       kOff,
       0},
      {"second run, sound on",
       R"(<settings version="1"><int key="IsFirstAttttttt" value="1"/><bool key="SoundOn" value="true"/></settings>)",
       {},
       {"play"},
       kOn,
       0},
      {"second run, sound off",
       R"(<settings version="1"><int key="IsFirstAttttttt" value="1"/><bool key="SoundOn" value="false"/></settings>)",
       {},
       {"play", "pause"},
       kOff,
       0},
      // A garbage file reads as a fresh install: one log line, then the first run.
      {"garbage file", "\x01\x02 not xml at all", {"IsFirstAttttttt=1", "SoundOn=true"}, {"play"}, kOn, 1},
      // One bad entry costs only that entry: the first-run flag survives.
      {"bad sound entry",
       R"(<settings version="1"><int key="IsFirstAttttttt" value="1"/><bool key="SoundOn" value="loud"/></settings>)",
       {},
       {"play", "pause"},
       kOff,
       1},
      // A first-run mark that cannot be read makes a first run, but the parent's sound
      // choice beside it stays.
      {"bad first-run mark, sound off",
       R"(<settings version="1"><int key="IsFirstAttttttt" value="once"/><bool key="SoundOn" value="false"/></settings>)",
       {"IsFirstAttttttt=1"},
       {"play", "pause"},
       kOff,
       1},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    clearTrace();
    launch(1024, 768, c.file);
    std::vector<std::string> writes;
    for (const json& e : events("setting"))
      writes.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
    EXPECT_EQ(writes, c.writes);
    // A first run is on disk at once, not only after a clean exit.
    if (!c.writes.empty()) {
      EXPECT_NE(settingsFile().find(R"(key="IsFirstAttttttt" value="1")"), std::string::npos);
    }
    EXPECT_EQ(musicOps(events("music")), c.music);
    for (const json& e : events("music")) EXPECT_EQ(e["file"], "sound 2.mp3");
    EXPECT_EQ(button(c.button)["type"], "MenuItemImage");
    size_t settingsLines = 0;
    for (const std::string& line : logLines()) settingsLines += line.rfind("settings:", 0) == 0;
    EXPECT_EQ(settingsLines, c.settingsLogLines);
    // The menu works whatever the store held.
    clearTrace();
    play("tap @" + std::string(c.button) + "\nwait 0.1\ntap @BT_Play_1_1-ipad.png\nwait 0.1");
    EXPECT_EQ(effects(), (std::vector<std::string>{"buttonclick12.mp3", "buttonclick12.mp3"}));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Bath"});
    TearDown();
  }
}

TEST_F(MainMenuTest, AnUnwritableStoreStillToggles) {
  launch();
  // From here on the store reads and writes a file in a folder that does not exist.
  engine::Settings::getInstance().setFilePath("/nonexistent-twinday-dir/settings.xml");
  clearTrace();
  play("tap @" + std::string(kOn) + "\nwait 0.1");  // reads false (nothing there): turns it on
  EXPECT_EQ(button(kOn)["type"], "MenuItemImage");
  EXPECT_TRUE(engine::Settings::getInstance().getBoolForKey("SoundOn", false));  // kept in memory
  play("tap @" + std::string(kOn) + "\nwait 0.1");
  EXPECT_EQ(button(kOff)["type"], "MenuItemImage");
  ASSERT_FALSE(events("music").empty());
  EXPECT_EQ(events("music").back()["op"], "pause");
  EXPECT_FALSE(engine::Settings::getInstance().getBoolForKey("SoundOn", true));
  size_t notSaved = 0;
  for (const std::string& line : logLines()) notSaved += line.find("not saved") != std::string::npos;
  EXPECT_EQ(notSaved, 2u);
  EXPECT_EQ(effects(), (std::vector<std::string>{"buttonclick12.mp3", "buttonclick12.mp3"}));
}

// Leaving the menu never touches the music; coming back reloads and pauses it only when
// the preference is off.
struct VisitCase {
  const char* name;
  bool soundOff;
  std::vector<std::string> musicOnReturn;
};

TEST_F(MainMenuTest, TheMusicAcrossVisits) {
  const VisitCase cases[] = {
      {"sound on: plays on without a restart", false, {}},
      {"sound off: loaded again and paused", true, {"play", "pause"}},
  };
  for (const VisitCase& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    if (c.soundOff) play("tap @" + std::string(kOn) + "\nwait 0.1");
    clearTrace();
    play("tap @BT_Play_1_1-ipad.png\nwait 0.5\ntap @BT_Back_2_1-ipad.png\nwait 0.5");
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Bath", "MainMenu"}));
    EXPECT_EQ(musicOps(events("music")), c.musicOnReturn);
    EXPECT_EQ(engine::Audio::getInstance().isBackgroundMusicPlaying(), !c.soundOff);
    TearDown();
  }
}

// The wide phones get the -hd splash at its own size and the first column.
struct ColumnCase {
  int width, height;
  const char* background;
  float backgroundScaleX, backgroundScaleY;
  engine::Vec2 play, sound, babyThree, babyOne, babyTwo;
};

TEST_F(MainMenuTest, LayoutColumns) {
  const ColumnCase cases[] = {
      {1136, 640, "i_BG_Splash_1_1-hd.jpg", 1, 1, {120, 140}, {971, 718}, {435, 170}, {720, 213}, {920, 218}},
      // the same class at half the pixels: the -hd splash is fitted, not cut to its middle
      {568, 320, "i_BG_Splash_1_1-hd.jpg", 0.5, 0.5, {120, 140}, {971, 718}, {435, 170}, {720, 213}, {920, 218}},
      {1024, 768, "BG_Splash_1_1-ipad.jpg", 1, 1, {105, 120}, {971, 618}, {370, 170}, {690, 213}, {880, 218}},
      {2048, 1536, "BG_Splash_1_1-ipad.jpg", 2, 2, {105, 120}, {971, 618}, {370, 170}, {690, 213}, {880, 218}},
      // other shapes: the room drawn out sideways at one scale, cropped by the window;
      // the sound button in the top corner, clear of the promotion tiles
      // clang-format off
      {960, 640, "BG_Splash_1_1-wide.jpg", 640.0f / 768, 640.0f / 768, {105, 120}, {971, 718}, {370, 170}, {690, 213}, {880, 218}},
      {844, 390, "BG_Splash_1_1-wide.jpg", 390.0f / 768, 390.0f / 768, {120, 140}, {971, 718}, {435, 170}, {720, 213}, {920, 218}},
      // clang-format on
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    launch(c.width, c.height);
    auto* menu = scene<MainMenu>();
    json background = only(c.background);
    EXPECT_FLOAT_EQ(background["scaleX"], c.backgroundScaleX);
    EXPECT_FLOAT_EQ(background["scaleY"], c.backgroundScaleY);
    EXPECT_EQ(at(background), engine::Vec2(c.width / 2.0f, c.height / 2.0f));
    EXPECT_EQ(background["z"], 0);
    // the two corner buttons stay at the window's corners
    EXPECT_EQ(at(button("BT_Play_1_1-ipad.png")), menu->GetCornerPosition(c.play));
    EXPECT_EQ(at(button(kOn)), menu->GetCornerPosition(c.sound));
    EXPECT_EQ(at(only("S_Baby_3_1-ipad.png")), menu->GetPosition(c.babyThree));
    EXPECT_EQ(at(only("S_Baby_1_1-ipad.png")), menu->GetPosition(c.babyOne));
    EXPECT_EQ(at(only("S_Baby_2_1-ipad.png")), menu->GetPosition(c.babyTwo));
    EXPECT_EQ(at(button("i3.png")), menu->GetPosition(750, 140));
    EXPECT_FLOAT_EQ(only("S_Baby_1_1-ipad.png")["scaleX"], menu->getScaleMin());
    TearDown();
  }
}

TEST_F(MainMenuTest, DrawingOrderAndPulses) {
  launch(1136, 640);
  auto* menu = scene<MainMenu>();
  const float s = menu->getScaleMin();
  // Layer children in drawing order: background, babies, candle (z 0), title, menu.
  std::vector<std::string> order;
  for (const json& child : children())
    order.push_back(child["type"] == "Menu" ? "menu" : child["picture"].get<std::string>().substr(0, 8));
  EXPECT_EQ(order, (std::vector<std::string>{"i_BG_Spl", "S_Baby_3", "S_Baby_1", "S_Baby_2", "Candal_1",
                                             "Tittle_1", "menu"}));
  EXPECT_EQ(graph()["children"].back()["z"], 2147483647);
  json title = only("Tittle_1_1-ipad.png");
  EXPECT_LT(float(title["position"]["x"]), menu->GetPosition(240, 530).x);  // still sliding in

  // Over one Play cycle (3.8 s) and a little more, frame by frame: the extremes of each
  // pulse, and every candle frame.
  float promoMin = 99, promoMax = 0, playMinX = 99, playMinY = 99, playMax = 0, playTop = 0;
  std::set<std::string> candleFrames;
  for (int frame = 0; frame < 4 * 60; ++frame) {
    ASSERT_TRUE(automation.step(1));
    json promo = button("i2.png"), playButton = button("BT_Play_1_1-ipad.png");
    if (frame >= 30) {  // after the first shrink from scaleMin
      promoMin = std::min(promoMin, float(promo["scaleX"]));
      promoMax = std::max(promoMax, float(promo["scaleX"]));
    }
    playMinX = std::min(playMinX, float(playButton["scaleX"]));
    playMinY = std::min(playMinY, float(playButton["scaleY"]));
    playMax = std::max(playMax, float(playButton["scaleX"]));
    playTop = std::max(playTop, at(playButton).y);
    for (const json& child : children())
      if (child["picture"].get<std::string>().rfind("Candal_1_", 0) == 0) candleFrames.insert(child["picture"]);
  }
  EXPECT_NEAR(promoMin, float(s * 0.8), 1e-4);
  EXPECT_NEAR(promoMax, float(s * 0.9), 1e-4);
  EXPECT_NEAR(playMinX, float(s * 0.9), 1e-4);
  EXPECT_NEAR(playMinY, float(s * 0.9), 1e-4);
  const float mean = (menu->getWinSize().width / 1024 + menu->getWinSize().height / 768) / 2;
  EXPECT_NEAR(playMax, mean, 1e-4);
  EXPECT_NEAR(playTop, menu->GetPosition(120, 140).y + s * 10, 1e-4);
  EXPECT_EQ(candleFrames.size(), 6u);
  EXPECT_EQ(at(only("Tittle_1_1-ipad.png")), menu->GetPosition(240, 530));
}

}  // namespace
