// The bath: its script from the Play button to the pulsing Next at both window sizes
// (bathStep, the arrow and the sounds after every step, the end state, the switch), and
// the rules a child can stumble on: steps out of order, the taps' 1.5 s silence, passes
// that reach one twin, the brush's pulses, the bottle's 2 s window, the towel, leaving
// at any moment.
#include <algorithm>
#include <fstream>
#include <tuple>

#include "app/SceneManager.h"
#include "engine/Automation.h"
#include "scenes/Bath.h"
#include "GameFixture.h"

namespace {

using engine::Vec2;
using nlohmann::json;

// The arrow's spots beside the Next button: above the shower's home, left of its centre
// line (design point plus offset × scaleMin), and turned, by the towel.
constexpr Vec2 kShowerHome{796, 497};
constexpr Vec2 kArrowOverShower{-45, 100};
constexpr Vec2 kArrowByTowel{863, 510};

// Effects, loops and stops in order: "click", "Water_1.mp3", "Spray.mp3 loop", "stop".
std::vector<std::string> soundsOf(const std::vector<json>& trace) {
  std::vector<std::string> out;
  for (const json& e : trace) {
    if (e["kind"] == "effects-stopped") out.push_back("stop");
    if (e["kind"] == "effect") {
      std::string file = e["file"];
      if (file == "buttonclick12.mp3") file = "click";
      out.push_back(e["loop"] ? file + " loop" : file);
    }
  }
  return out;
}

class BathTest : public GameFixture {
 protected:
  void SetUp() override { steps = readSteps(readScript("bath.script")); }

  // Launches and plays the script's steps up to and including `last`.
  void playThrough(const std::string& last, int width = 1024, int height = 768) {
    launch(width, height);
    for (const ScriptStep& step : steps) {
      play(step.lines);
      if (step.name == last) {
        ASSERT_NE(bath(), nullptr) << last;
        return;
      }
    }
    FAIL() << "no step " << last;
  }

  Bath* bath() { return scene<Bath>(); }
  // The layer's children, dumped (a copy: a loop over graph()["children"] would dangle).
  json children() { return graph()["children"]; }
  json graph() { return engine::dumpNode(bath()); }
  // Layer children showing a picture whose name starts with `prefix`, left to right.
  std::vector<json> showing(const std::string& prefix) {
    std::vector<json> out;
    for (const json& child : children())
      if (child["picture"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(child);
    std::stable_sort(out.begin(), out.end(), [](const json& a, const json& b) {
      return float(a["position"]["x"]) < float(b["position"]["x"]);
    });
    return out;
  }
  json node(const std::string& prefix, size_t index = 0) {
    std::vector<json> found = showing(prefix);
    EXPECT_GT(found.size(), index) << prefix;
    return found.size() > index ? found[index] : json::object();
  }
  json arrow() { return node("Arrow_1_"); }
  json spray() { return node("Shawer.plist"); }
  json nextButton() {
    for (const json& child : children())
      if (child["type"] == "Menu")
        for (const json& item : child["children"])
          if (item["picture"] == "BT_Next_1_1-ipad.png") return item;
    return json::object();
  }
  static Vec2 at(const json& n) { return {n["position"]["x"], n["position"]["y"]}; }
  // A window point given as a design point plus an offset in scaleMin units.
  Vec2 point(Vec2 design, Vec2 offset = {}) {
    return bath()->GetPosition(design) + offset * bath()->getScaleMin();
  }
  // The arrow bobs from its home up by 20 × scaleMin with its two frames (or, turned,
  // sideways by 30 without them), and nothing older runs on it.
  void expectArrowBobbingAt(Vec2 home, bool sideways = false) {
    json a = arrow();
    EXPECT_TRUE(a["visible"]);
    EXPECT_EQ(a["actions"].size(), sideways ? 1u : 2u);
    const float s = bath()->getScaleMin();
    Vec2 p = at(a);
    if (sideways) {
      EXPECT_FLOAT_EQ(p.y, home.y);
      EXPECT_GE(p.x, home.x - 1e-3f);
      EXPECT_LE(p.x, home.x + 30 * s + 1e-3f);
      EXPECT_FLOAT_EQ(a["rotation"], -90);
    } else {
      EXPECT_FLOAT_EQ(p.x, home.x);
      EXPECT_GE(p.y, home.y - 1e-3f);
      EXPECT_LE(p.y, home.y + 20 * s + 1e-3f);
    }
  }

  std::vector<ScriptStep> steps;
};

// ── the whole bath by its script ─────────────────────────────────────────────

enum class Arrow { Hidden, Bobbing, Sideways };

struct StepExpectation {
  const char* step;
  int bathStep;
  Arrow arrow;
  Vec2 arrowDesign;  // where the arrow's bob is centred: design point …
  Vec2 arrowOffset;  // … plus this × scaleMin
  std::vector<std::string> sounds;
};

class BathScript : public BathTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(BathScript, BathesBothTwinsToThePulsingNext) {
  const StepExpectation expected[] = {
      {"enter", 0, Arrow::Bobbing, {889, 405}, {}, {"click"}},
      {"right tap", 1, Arrow::Bobbing, {424, 314}, {0, 100}, {"Water_1.mp3", "stop"}},
      {"left tap", 2, Arrow::Bobbing, {595, 380}, {0, 100}, {"Water_1.mp3", "stop"}},
      {"shower", 3, Arrow::Hidden, {}, {}, {"Water_1.mp3 loop", "stop"}},
      {"brush", 4, Arrow::Bobbing, {440, 395}, {0, 100}, {}},
      {"spray bottle", 5, Arrow::Bobbing, kShowerHome, kArrowOverShower, {"Spray.mp3 loop", "stop"}},
      {"rinse", 7, Arrow::Bobbing, {887, 225}, {}, {"Water_1.mp3 loop", "stop"}},
      {"right plug", 8, Arrow::Bobbing, {400, 223}, {}, {}},
      {"left plug", 9, Arrow::Sideways, kArrowByTowel, {}, {}},
      {"towel", 10, Arrow::Hidden, {}, {}, {}},
  };
  launch(GetParam().first, GetParam().second);
  ASSERT_EQ(steps.size(), std::size(expected) + 1);  // and "next"
  for (size_t i = 0; i < std::size(expected); ++i) {
    const StepExpectation& e = expected[i];
    SCOPED_TRACE(e.step);
    ASSERT_EQ(steps[i].name, e.step);
    clearTrace();
    play(steps[i].lines);
    ASSERT_NE(bath(), nullptr);
    EXPECT_EQ(bath()->getBathStep(), e.bathStep);
    EXPECT_EQ(bath()->getDragItem(), 0);
    EXPECT_EQ(soundsOf(trace), e.sounds);
    EXPECT_TRUE(events("host").empty());
    if (e.arrow == Arrow::Hidden) EXPECT_FALSE(arrow()["visible"]);
    else expectArrowBobbingAt(point(e.arrowDesign, e.arrowOffset), e.arrow == Arrow::Sideways);
  }

  // The finished bath, once the tubs have drained.
  play("wait 4");
  const float s = bath()->getScaleMin();
  EXPECT_EQ(at(node("Bath_Tub_Lock_2_2-ipad.png")), point({815, 80}));
  EXPECT_EQ(at(node("Bath_Tub_Lock_1_2-ipad.png")), point({300, 80}));
  for (const json& water : showing("Bath_Tubs_In_Water")) {
    EXPECT_TRUE(water["visible"]);
    EXPECT_EQ(water["opacity"], 0);
    EXPECT_EQ(water["z"], 1);
  }
  for (const json& dirt : showing("Pg_3_Charter_Boy_4_3-ipad.png")) EXPECT_EQ(dirt["opacity"], 0);
  for (const json& foam : showing("Buble_1_")) {
    EXPECT_TRUE(foam["visible"]);
    EXPECT_EQ(foam["opacity"], 0);
  }
  EXPECT_FALSE(node("Shawer_1_1-ipad.png")["visible"]);
  EXPECT_FALSE(node("Brush_1_1-ipad.png")["visible"]);
  EXPECT_FALSE(node("Bottle_2_1-ipad.png")["visible"]);
  EXPECT_FALSE(node("Icon_Shawer_1_1-ipad.png")["visible"]);
  EXPECT_FALSE(spray()["visible"]);
  EXPECT_EQ(spray()["z"], 300);
  json towel = node("Towel_1_1-ipad.png");
  EXPECT_EQ(at(towel), point({960, 560}));
  EXPECT_TRUE(towel["actions"].empty());
  EXPECT_EQ(towel["z"], 10);
  EXPECT_TRUE(node("Pg_3_Charter_Boy_2_1-ipad.png")["actions"].empty());
  EXPECT_TRUE(node("Pg_3_Charter_Boy_4_1-ipad.png")["actions"].empty());
  // Next pulses 0.9 ↔ 1 × scaleMin.
  json next = nextButton();
  EXPECT_EQ(next["actions"], json::array({"RepeatForever"}));
  EXPECT_GE(float(next["scaleX"]), float(s * 0.9) - 1e-5f);
  EXPECT_LE(float(next["scaleX"]), s + 1e-5f);

  clearTrace();
  play(steps.back().lines);
  std::vector<std::string> sounds = soundsOf(trace);
  sounds.resize(std::min<size_t>(sounds.size(), 2));  // Dressup may greet with its own
  EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "click"}));
  EXPECT_TRUE(events("host").empty());
  EXPECT_EQ(scenes(), std::vector<std::string>{"Dressup"});
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, BathScript,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640)), sizeName);

// ── layout ───────────────────────────────────────────────────────────────────

TEST_F(BathTest, StartsWithTheArrowOverTheRightTapAndNoWater) {
  playThrough("enter", 1136, 640);
  const float s = bath()->getScaleMin();
  EXPECT_EQ(bath()->getBathStep(), 0);
  for (const char* hidden : {"Bath_Tubs_In_Water", "Nal_1_2-ipad.png", "Buble_1_", "Shawer_1_1-ipad.png", "50_50.png"})
    for (const json& n : showing(hidden)) EXPECT_FALSE(n["visible"]) << hidden;
  // Tubs, taps and hit boxes stretch per axis; twins and tools keep their proportions.
  const float sx = 1136.0f / 1024, sy = 640.0f / 768;
  json tub = node("Bath_Tubs_1_1-ipad.png");
  EXPECT_FLOAT_EQ(tub["scaleX"], sx);
  EXPECT_FLOAT_EQ(tub["scaleY"], sy);
  EXPECT_FLOAT_EQ(node("Nal_1_1-ipad.png")["scaleX"], 0.5f * sx);
  EXPECT_FLOAT_EQ(node("Nal_1_2-ipad.png")["scaleX"], float(sx * 0.8));
  EXPECT_FLOAT_EQ(node("Towel_1_1-ipad.png")["scaleX"], float(s * 0.65));
  EXPECT_FLOAT_EQ(node("Pg_3_Charter_1_1-ipad.png")["scaleY"], float(s * 0.7));
  EXPECT_FLOAT_EQ(node("Pg_3_Charter_Boy_2_1-ipad.png")["scaleX"], s);
  EXPECT_EQ(at(node("50_50.png", 1)), point({894, 323}));
  // Drawing order: tub backs, twins, tub fronts, then overlays, towel, plugs, shower.
  std::vector<std::string> order;
  for (const json& child : children()) {
    std::string picture = child["picture"];
    if (picture == "Bath_Tubs_1_2-ipad.png" || picture == "Pg_3_Charter_Boy_2_1-ipad.png" ||
        picture == "Bath_Tubs_1_1-ipad.png" || picture == "Shawer_1_1-ipad.png" ||
        std::string(picture).rfind("Arrow_1_", 0) == 0)
      order.push_back(picture.substr(0, 8));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Bath_Tub", "Bath_Tub", "Pg_3_Cha", "Bath_Tub", "Bath_Tub",
                                             "Shawer_1", "Arrow_1_"}));
  expectArrowBobbingAt(point({889, 405}));
}

// ── steps out of order ───────────────────────────────────────────────────────

struct OutOfOrderCase {
  const char* name;
  const char* after;    // script step played first
  const char* touches;  // then these
};

TEST_F(BathTest, StepsOutOfOrderChangeNothing) {
  const OutOfOrderCase cases[] = {
      {"left tap before the right", "enter", "tap 424 314"},
      {"shower before the taps", "enter", "drag 595 380 760 390"},
      {"brush before the shower", "left tap", "drag 502 314 273 306"},
      {"shower icon after the first pass", "shower", "drag 595 380 280 390"},
      {"either plug before the rinse", "spray bottle", "tap 900 195\ntap 400 195"},
      {"left plug before the right", "rinse", "tap 400 195"},
      {"towel before the plugs", "rinse", "drag 960 560 300 280"},
      {"anything after the bath", "towel",
       "drag 960 560 300 280\ntap 900 195\ntap 400 195\ntap 894 323\ndrag 796 497 280 390"},
  };
  for (const OutOfOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    playThrough(c.after);
    const int before = bath()->getBathStep();
    json plugs = showing("Bath_Tub_Lock_");
    clearTrace();
    play(std::string(c.touches) + "\nwait 0.1");
    EXPECT_EQ(bath()->getBathStep(), before);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(showing("Bath_Tub_Lock_"), plugs);  // not touched, not moved
    TearDown();
  }
}

// ── the taps ─────────────────────────────────────────────────────────────────

TEST_F(BathTest, TheTapsSoundStopsEveryEffect1_5sLater) {
  playThrough("enter");
  clearTrace();
  // A second touch on the right tap while its water runs adds nothing.
  play("tap 894 323\nwait 0.2\ntap 894 323\nwait 1.4");
  EXPECT_EQ(soundsOf(trace), (std::vector<std::string>{"Water_1.mp3", "stop"}));
  EXPECT_EQ(bath()->getBathStep(), 1);
  EXPECT_FALSE(node("Nal_1_2-ipad.png", 1)["visible"]);
  clearTrace();
  // Left tap, then the shower taken 0.5 s later and held still.
  play("tap 424 314\nwait 0.5\ndown 595 380\nmove 600 390\nwait 1.5");
  std::vector<json> played = events("effect"), stopped = events("effects-stopped");
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[1]["loop"], true);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_NEAR(double(stopped[0]["t"]) - double(played[0]["t"]), 1.5, 1.0 / 60 + 1e-6);
  EXPECT_FALSE(node("Nal_1_2-ipad.png")["visible"]);  // the left stream went with it
  // The shower falls silent but its spray goes on.
  EXPECT_EQ(bath()->getDragItem(), 3);
  EXPECT_TRUE(spray()["visible"]);
}

// ── the shower ───────────────────────────────────────────────────────────────

TEST_F(BathTest, AShowerPassOverOneTwinKeepsTheStep) {
  playThrough("left tap", 1136, 640);
  play("down 595 380\nmove 400 390");
  // The spray trails the shower by one move.
  Vec2 first = at(node("Shawer_1_1-ipad.png"));
  play("move 280 390");
  EXPECT_EQ(at(spray()), Vec2(first.x + 8 * (1136.0f / 1024), first.y - 2 * (640.0f / 768)));
  EXPECT_EQ(at(node("Shawer_1_1-ipad.png")), point({280, 390}));
  EXPECT_FALSE(node("Icon_Shawer_1_1-ipad.png")["visible"]);
  // The arrow is placed before the reach test: it moves on with the next move event.
  expectArrowBobbingAt(point({275, 445}, {0, 80}));
  play("move 281 390");
  expectArrowBobbingAt(point({748, 445}, {0, 80}));
  play("up 281 390\nwait 0.1");
  EXPECT_EQ(bath()->getBathStep(), 2);
  EXPECT_EQ(at(node("Shawer_1_1-ipad.png")), point({796, 497}));
  EXPECT_TRUE(node("Shawer_1_1-ipad.png")["visible"]);
  EXPECT_FALSE(spray()["visible"]);
  expectArrowBobbingAt(point(kShowerHome, kArrowOverShower));
  // The next pass needs only the other twin; it starts a fresh spray.
  play("drag 796 497 760 390\nwait 0.1");
  EXPECT_EQ(bath()->getBathStep(), 3);
  EXPECT_EQ(showing("Shawer.plist").size(), 1u);
  EXPECT_EQ(node("Brush_1_1-ipad.png")["actions"], json::array({"RepeatForever"}));
  EXPECT_FALSE(arrow()["visible"]);
}

// ── the brush ────────────────────────────────────────────────────────────────

TEST_F(BathTest, TheBrushPulses) {
  playThrough("shower");
  const float s = bath()->getScaleMin();
  auto brush = [&] { return node("Brush_1_1-ipad.png"); };
  // Scale extremes of whatever pulses run over the next second.
  auto extremes = [&] {
    float lo = 99, hi = 0;
    for (int frame = 0; frame < 60; ++frame) {
      EXPECT_TRUE(automation.step(1));
      lo = std::min(lo, float(brush()["scaleX"]));
      hi = std::max(hi, float(brush()["scaleX"]));
    }
    return std::make_pair(lo, hi);
  };
  auto [lo, hi] = extremes();
  EXPECT_NEAR(lo, float(s * 0.9), 1e-4);  // the first pass done: down to 0.9
  EXPECT_NEAR(hi, s, 1e-4);
  // Each release that leaves a twin unscrubbed adds one more pulse, up to 1.1.
  play("tap 502 314");
  EXPECT_EQ(brush()["actions"].size(), 2u);
  play("tap 502 314");
  EXPECT_EQ(brush()["actions"].size(), 3u);
  // The next move stops them all; the release after rubbing only the left twin adds one.
  play("down 502 314\nmove 273 306");
  EXPECT_TRUE(brush()["actions"].empty());
  EXPECT_EQ(brush()["z"], 10);
  EXPECT_EQ(node("Pg_3_Charter_Boy_4_3-ipad.png")["actions"], json::array({"FadeTo"}));
  EXPECT_TRUE(node("Pg_3_Charter_Boy_4_3-ipad.png", 1)["actions"].empty());
  play("up 273 306");
  EXPECT_EQ(brush()["actions"], json::array({"RepeatForever"}));
  EXPECT_EQ(at(brush()), point({502, 314}));
  std::tie(lo, hi) = extremes();
  EXPECT_NEAR(hi, float(s * 1.1), 1e-4);
  EXPECT_EQ(bath()->getBathStep(), 3);
  // The right twin finishes the step: the brush goes, the arrow shows the bottle.
  play("drag 502 314 739 305\nwait 0.1");
  EXPECT_EQ(bath()->getBathStep(), 4);
  EXPECT_FALSE(brush()["visible"]);
  std::vector<std::string> lines = logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "111111"), lines.end());
}

// ── the spray bottle ─────────────────────────────────────────────────────────

TEST_F(BathTest, TheBottlesTwoSecondWindow) {
  playThrough("brush");
  // Over the left twin only: its foam shows, the arrow moves on to the right twin.
  play("down 440 395\nmove 285 370");
  EXPECT_FLOAT_EQ(node("Bottle_2_1-ipad.png")["rotation"], -45);
  EXPECT_TRUE(node("Buble_1_", 0)["visible"]);
  EXPECT_FALSE(node("Buble_1_", 1)["visible"]);
  play("move 286 370");
  expectArrowBobbingAt(point({748, 445}, {0, 80}));
  play("move 760 370\nup 760 370");
  // Both soaped: bottle and arrow hidden, the step waits 2 s.
  EXPECT_TRUE(node("Buble_1_", 1)["visible"]);
  EXPECT_FALSE(node("Bottle_2_1-ipad.png")["visible"]);
  EXPECT_FLOAT_EQ(node("Bottle_2_1-ipad.png")["rotation"], 0);
  EXPECT_FALSE(arrow()["visible"]);
  clearTrace();
  // 1 s later the hidden bottle is taken again at its home: the spray sounds again and
  // the release repeats the end of soaping, without a second timer.
  play("wait 1\ntap 440 395\nwait 0.9");  // 1.93 s after the first release
  EXPECT_EQ(soundsOf(trace), (std::vector<std::string>{"Spray.mp3 loop", "stop"}));
  EXPECT_EQ(bath()->getBathStep(), 4);
  play("wait 0.1");  // 2.03 s
  EXPECT_EQ(bath()->getBathStep(), 5);
  expectArrowBobbingAt(point(kShowerHome, kArrowOverShower));
  // A quick rinse: no second DelayOnArrow (due 2 s after the second release) may turn
  // the bath back to step 5 afterwards.
  play("down 796 497\nmove 760 390\nmove 280 390\nup 280 390\nwait 1.5");
  EXPECT_EQ(bath()->getBathStep(), 7);
  expectArrowBobbingAt(point({887, 225}));
}

// The hidden bottle pressed again within its 2 s window and held past it: the first
// DelayOnArrow turns the bath to the rinse while it is held, its release schedules a
// second one, and that one, falling due after the rinse and both plugs, must not set the
// bath back (it used to: step 5 again, the towel dead, the arrow over the shower).
class BathMends : public BathTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(BathMends, TheBottleHeldPastItsWindowCannotSetTheBathBack) {
  playThrough("brush", GetParam().first, GetParam().second);
  play("down 440 395\nmove 285 370\nmove 760 370\nup 760 370");
  play("wait 1\ndown 440 395\nwait 1.5");
  EXPECT_EQ(bath()->getBathStep(), 5);
  expectArrowBobbingAt(point(kShowerHome, kArrowOverShower));
  play("move 300 300\nup 300 300");
  EXPECT_EQ(bath()->getBathStep(), 5);
  expectArrowBobbingAt(point(kShowerHome, kArrowOverShower));  // not over a twin, not hidden
  // Rinse and both plugs within the 2 s of the second callback.
  play("down 796 497\nmove 760 390\nmove 520 390\nmove 280 390\nup 280 390\ntap 900 195\ntap 400 195");
  EXPECT_EQ(bath()->getBathStep(), 9);
  play("wait 2.5");
  EXPECT_EQ(bath()->getBathStep(), 9);
  expectArrowBobbingAt(point(kArrowByTowel), true);
  play(steps[std::size(steps) - 2].lines);  // the towel
  EXPECT_EQ(bath()->getBathStep(), 10);
  EXPECT_EQ(nextButton()["actions"], json::array({"RepeatForever"}));
}

// A touch the system takes away mid-drag ends like a lifted finger: the shower goes
// home, its spray and water loop stop, and the next touch starts afresh.
TEST_P(BathMends, ACancelledDragEndsLikeALiftedFinger) {
  playThrough("left tap", GetParam().first, GetParam().second);
  clearTrace();
  play("down 595 380\nmove 600 500\nmove 610 510");
  ASSERT_EQ(bath()->getDragItem(), 3);
  EXPECT_TRUE(spray()["visible"]);
  play("cancel 610 510\nwait 0.1");
  EXPECT_EQ(bath()->getDragItem(), 0);
  EXPECT_EQ(at(node("Shawer_1_1-ipad.png")), point(kShowerHome));
  EXPECT_FALSE(spray()["visible"]);
  EXPECT_EQ(soundsOf(trace), (std::vector<std::string>{"Water_1.mp3 loop", "stop"}));
  expectArrowBobbingAt(point(kShowerHome, kArrowOverShower));
  // A later move without a press moves nothing.
  play("move 400 400\nwait 0.1");
  EXPECT_EQ(at(node("Shawer_1_1-ipad.png")), point(kShowerHome));
}

// The tablet's view and the small phone's, whose layout differs most.
INSTANTIATE_TEST_SUITE_P(WindowSizes, BathMends,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(568, 320)), sizeName);

// ── the plugs and the towel ──────────────────────────────────────────────────

TEST_F(BathTest, TheTowelRubsOnlyWhileHeld) {
  playThrough("left plug");
  EXPECT_FALSE(node("Shawer_1_1-ipad.png")["visible"]);
  EXPECT_EQ(node("Bath_Tubs_In_Water", 0)["actions"], json::array({"FadeTo"}));
  // Held over the left twin: the arrow hides, the towel and the twin animate.
  play("down 960 560\nmove 300 280\nwait 0.6");
  EXPECT_FALSE(arrow()["visible"]);
  EXPECT_EQ(node("Towel_1_")["actions"], json::array({"RepeatForever"}));
  EXPECT_EQ(node("Towel_1_")["z"], 10);
  EXPECT_EQ(node("Pg_3_Charter_Boy_3_1-ipad.png")["actions"], json::array({"RepeatForever"}));  // 2nd frame
  EXPECT_EQ(bath()->getBathStep(), 9);
  // Released with the right twin still wet: the sideways arrow comes back by the towel.
  play("up 300 280\nwait 0.1");
  EXPECT_EQ(bath()->getBathStep(), 9);
  json towel = node("Towel_1_");
  EXPECT_EQ(towel["picture"], "Towel_1_1-ipad.png");
  EXPECT_TRUE(towel["actions"].empty());
  EXPECT_EQ(at(towel), point({960, 560}));
  json girl = node("Pg_3_Charter_Boy_2_1-ipad.png");
  EXPECT_TRUE(girl["actions"].empty());
  expectArrowBobbingAt(point(kArrowByTowel), true);
  // The right twin alone finishes it.
  play("drag 960 560 760 280\nwait 0.1");
  EXPECT_EQ(bath()->getBathStep(), 10);
  EXPECT_EQ(nextButton()["actions"], json::array({"RepeatForever"}));
  EXPECT_FALSE(arrow()["visible"]);
}

// ── leaving ──────────────────────────────────────────────────────────────────

TEST_F(BathTest, BackAndNextWorkAtEveryStep) {
  launch();
  for (size_t last = 0; last + 1 < steps.size(); ++last) {
    SCOPED_TRACE(steps[last].name);
    SceneManager::show(SceneId::Bath);
    play("wait 0.1");
    for (size_t i = 1; i <= last; ++i) play(steps[i].lines);  // "enter" is the Play button
    const bool back = last % 2 == 1;
    clearTrace();
    play(std::string("tap @") + (back ? "BT_Back_2_1-ipad.png" : "BT_Next_1_1-ipad.png") + "\nwait 0.1");
    std::vector<std::string> host;
    for (const json& e : events("host")) host.push_back(e["method"]);
    std::vector<std::string> sounds = soundsOf(trace);
    sounds.resize(std::min<size_t>(sounds.size(), 2));  // Dressup may greet with its own
    EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "click"}));
    EXPECT_EQ(host, back ? std::vector<std::string>{"IntertialCall"} : std::vector<std::string>{});
    EXPECT_EQ(scenes(), std::vector<std::string>{back ? "MainMenu" : "Dressup"});
  }
}

TEST_F(BathTest, LeavingWithATimerPendingLeavesNothingBehind) {
  playThrough("enter");
  clearTrace();
  // Back to the quiet menu: RemoveNalWater2, due at 1.5 s, must not stop anything there.
  play("tap 894 323\ntap @BT_Back_2_1-ipad.png\nwait 2");
  EXPECT_EQ(soundsOf(trace), (std::vector<std::string>{"Water_1.mp3", "stop", "click"}));
  EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu"});
}

TEST_F(BathTest, AFreshVisitStartsOver) {
  playThrough("brush");
  play("tap @BT_Back_2_1-ipad.png\nwait 0.2\ntap @BT_Play_1_1-ipad.png\nwait 0.2");
  ASSERT_NE(bath(), nullptr);
  EXPECT_EQ(bath()->getBathStep(), 0);
  for (const json& dirt : showing("Pg_3_Charter_Boy_4_3-ipad.png")) EXPECT_EQ(dirt["opacity"], 255);
  EXPECT_TRUE(node("Brush_1_1-ipad.png")["visible"]);
  EXPECT_TRUE(showing("Shawer.plist").empty());
  expectArrowBobbingAt(point({889, 405}));
}

}  // namespace
