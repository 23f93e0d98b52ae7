// Hints and scene buttons never lie under Back or Next, at every window size the
// launcher offers. Buttons take a touch first, so a hint arrow or a category button that
// overlaps one sends the child's tap to another scene. Checked as boxes: the arrow at
// every frame of the bath and bedtime (bob included, also after passes that reach only
// one twin), and the dress-up category column.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/SceneManager.h"
#include "host/Options.h"
#include "scenes/Bath.h"
#include "GameFixture.h"

namespace {

using engine::Rect;
using engine::Vec2;

struct WindowSize {
  std::string name;
  int width;
  int height;
  friend void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.name << " " << size.width << "x" << size.height;
  }
};

std::vector<WindowSize> launcherSizes() {
  std::vector<WindowSize> sizes;
  for (const host::DevicePreset& p : host::devicePresets()) sizes.push_back({p.name, p.width, p.height});
  return sizes;
}

class HintsClearOfButtons : public GameFixture, public ::testing::WithParamInterface<WindowSize> {
 protected:
  void SetUp() override { launch(GetParam().width, GetParam().height); }
  // The game lays out on the view, which a portrait window shows turned to landscape.
  int viewWidth() const { return static_cast<int>(engine::SceneRunner::getInstance().getWinSize().width); }
  int viewHeight() const { return static_cast<int>(engine::SceneRunner::getInstance().getWinSize().height); }

  std::vector<engine::Node*> nodesShowing(const std::string& picture, const std::string& type = {}) {
    std::vector<engine::Node*> found;
    collect(engine::SceneRunner::getInstance().getRunningScene(), picture, type, found);
    return found;
  }
  std::vector<Rect> visibleBoxes(const std::vector<std::string>& pictures, const std::string& type = {}) {
    std::vector<Rect> boxes;
    for (const std::string& picture : pictures)
      for (engine::Node* node : nodesShowing(picture, type))
        if (node->isVisible()) boxes.push_back(worldBox(node));
    return boxes;
  }
  std::vector<Rect> buttonBoxes() {
    return visibleBoxes({"BT_Back_2_1-ipad.png", "BT_Next_1_1-ipad.png"}, "MenuItemImage");
  }

  // Plays a script one frame at a time; after every frame, each visible arrow's box
  // must miss every button's box. Records where it did not.
  void playWatchingTheArrow(const std::string& where, const std::string& script) {
    std::vector<engine::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(engine::parseScript(script, commands, error)) << error;
    engine::Automation watched([&] {
      bool running = engine::SceneRunner::getInstance().step();
      for (const Rect& arrow : visibleBoxes({"Arrow_1_1-ipad.png", "Arrow_1_2-ipad.png"}))
        for (const Rect& button : buttonBoxes())
          if (arrow.intersectsRect(button))
            overlaps.push_back(where + " at " + std::to_string(engine::SceneRunner::getInstance().getTotalTime()) +
                               " s");
      return running;
    });
    ASSERT_TRUE(watched.run(commands, error)) << error;
  }

  std::vector<std::string> overlaps;
};

// The bath walked at any window size: each drag is aimed so that the tool's reach (the
// spray face above the shower or the bottle, the towel's lower left) lands on the twin,
// whatever the window's shape. A pass over one twin leaves the arrow on the tool's home
// (the measured fault: over the shower it covered Next); each wait covers a whole bob.
class BathWalk {
 public:
  BathWalk(int width, int height) : width_(width), height_(height) {
    sx_ = width / 1024.0f;
    sy_ = height / 768.0f;
    s_ = std::min(sx_, sy_);
  }
  std::string tap(Vec2 design, double wait) const { return tapAt(design) + "\nwait " + std::to_string(wait) + "\n"; }
  // Press at `from`, move to where the spray of a tool `toolHigh` points tall (its box)
  // reaches `twin`, release.
  std::string spray(Vec2 from, Vec2 twin, float toolHigh) const {
    Vec2 at(twin.x * sx_ + 20 * sx_ - 10 * s_, twin.y * sy_ - toolHigh / 2 - 10 * s_);
    return drag(from, at);
  }
  std::string towel(Vec2 twin) const {
    Vec2 at(twin.x * sx_ + 70 * sx_ - 35 * s_, twin.y * sy_ - 35 * s_);
    return drag({960, 560}, at);
  }
  std::string brush(Vec2 twin) const { return drag({502, 314}, {twin.x * sx_, twin.y * sy_}); }
  float scaleMin() const { return s_; }

 private:
  std::string drag(Vec2 fromDesign, Vec2 toWindow) const {
    Vec2 to(toWindow.x / sx_, toWindow.y / sy_);
    return "down " + point(fromDesign) + "\nmove " + point(to) + "\nup " + point(to) + "\nwait 1.5\n";
  }
  static std::string point(Vec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  int width_, height_;
  float sx_, sy_, s_;
};

constexpr Vec2 kLeftHead{275, 445}, kRightHead{748, 445}, kLeftBody{273, 306}, kRightBody{739, 305};
constexpr Vec2 kShowerIcon{595, 380}, kShowerHome{796, 497}, kBottleHome{440, 395};

TEST_P(HintsClearOfButtons, TheBathArrowNeverCoversBackOrNext) {
  SceneManager::show(SceneId::Bath);
  play("wait 0.1");
  BathWalk walk(viewWidth(), viewHeight());
  const float shower = pictureSize("Shawer_1_1-ipad.png").height * walk.scaleMin();
  const engine::Size bottle = pictureSize("Bottle_2_1-ipad.png");
  const float bottleTurned = (bottle.width + bottle.height) / std::sqrt(2.0f) * walk.scaleMin();  // at -45°
  const std::pair<const char*, std::string> steps[] = {
      {"taps", walk.tap({894, 323}, 1.6) + walk.tap({424, 314}, 1.6)},
      {"shower", walk.spray(kShowerIcon, kLeftHead, shower) + walk.spray(kShowerHome, kRightHead, shower)},
      {"brush", walk.brush(kLeftBody) + walk.brush(kRightBody)},
      {"bottle", walk.spray(kBottleHome, kLeftHead, bottleTurned) + walk.spray(kBottleHome, kRightHead, bottleTurned) +
                     "wait 1\n"},
      {"rinse", walk.spray(kShowerHome, kLeftHead, shower) + walk.spray(kShowerHome, kRightHead, shower)},
      {"plugs", walk.tap({900, 195}, 1.5) + walk.tap({400, 195}, 1.5)},
      {"towel", walk.towel(kLeftBody) + walk.towel(kRightBody)},
  };
  const int stepAfter[] = {2, 3, 4, 5, 7, 9, 10};
  for (size_t i = 0; i < std::size(steps); ++i) {
    playWatchingTheArrow(steps[i].first, steps[i].second);
    ASSERT_NE(scene<Bath>(), nullptr) << steps[i].first;
    ASSERT_EQ(scene<Bath>()->getBathStep(), stepAfter[i]) << steps[i].first;
  }
  EXPECT_EQ(overlaps, std::vector<std::string>{});
}

TEST_P(HintsClearOfButtons, ATapOnTheArrowOverTheShowerStaysInTheBath) {
  SceneManager::show(SceneId::Bath);
  play("wait 0.1");
  BathWalk walk(viewWidth(), viewHeight());
  const float shower = pictureSize("Shawer_1_1-ipad.png").height * walk.scaleMin();
  play(walk.tap({894, 323}, 1.6) + walk.tap({424, 314}, 1.6) + walk.spray(kShowerIcon, kLeftHead, shower));
  ASSERT_EQ(scene<Bath>()->getBathStep(), 2);
  std::vector<engine::Node*> arrow = nodesShowing("Arrow_1_1-ipad.png");
  if (arrow.empty()) arrow = nodesShowing("Arrow_1_2-ipad.png");
  ASSERT_EQ(arrow.size(), 1u);
  Rect box = worldBox(arrow.front());
  Vec2 centreInDesign(box.getMidX() * 1024 / viewWidth(), box.getMidY() * 768 / viewHeight());
  clearTrace();
  play(tapAt(centreInDesign) + "\nwait 0.2");
  EXPECT_EQ(scenes(), std::vector<std::string>{});
  ASSERT_NE(scene<Bath>(), nullptr);
  EXPECT_EQ(scene<Bath>()->getBathStep(), 2);
}

TEST_P(HintsClearOfButtons, TheBedtimeArrowNeverCoversBackOrNext) {
  SceneManager::show(SceneId::Sleep);
  playWatchingTheArrow("bedtime", "wait 1.5\ntap 91 220\nwait 1.5\ntap 440 220\nwait 1.5");
  EXPECT_EQ(overlaps, std::vector<std::string>{});
}

TEST_P(HintsClearOfButtons, TheCategoryButtonsMissBackAndNext) {
  SceneManager::show(SceneId::Dressup);
  play("wait 0.1");
  const std::vector<Rect> buttons = buttonBoxes();
  ASSERT_EQ(buttons.size(), 2u);
  for (int k = 1; k <= 5; ++k) {
    const std::string picture = "Menu_Icon_1_" + std::to_string(k) + "-ipad.png";
    std::vector<Rect> category = visibleBoxes({picture});
    ASSERT_EQ(category.size(), 1u) << picture;
    for (const Rect& button : buttons) EXPECT_FALSE(category.front().intersectsRect(button)) << picture;
  }
}

INSTANTIATE_TEST_SUITE_P(LauncherSizes, HintsClearOfButtons, ::testing::ValuesIn(launcherSizes()),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
