// The monkey over the whole game, in-process: a few thousand random touches, drags,
// two-finger touches and button presses (Back/Next/Home inside timed steps too) per
// seed. Nothing may crash or trip a sanitizer (the asan preset runs this binary), the
// counts of nodes, actions and timers stay bounded, the same seed gives the same trace,
// and afterwards the day can still be walked from the menu to the certificate.
//
// Events per seed: 2,500, or TWINDAY_MONKEY_EVENTS. The default test preset plays 600
// (short runs for every build); the asan preset plays the full 2,500.
// Longer runs (docs/reliability.md):
//   TWINDAY_MONKEY_EVENTS=100000 TWINDAY_MONKEY_SEEDS=1,2,3
//     build-asan/tests/app_tests --gtest_filter='Monkey/*'   (one command line)
#include <cstdlib>
#include <functional>
#include <sstream>

#include "GameFixture.h"
#include "engine/Action.h"
#include "engine/Monkey.h"
#include "engine/Scheduler.h"

namespace {

long monkeyEvents() {
  const char* text = std::getenv("TWINDAY_MONKEY_EVENTS");
  long events = text ? std::atol(text) : 0;
  return events > 0 ? events : 2500;
}

std::vector<unsigned long> monkeySeeds() {
  std::vector<unsigned long> seeds;
  if (const char* text = std::getenv("TWINDAY_MONKEY_SEEDS")) {
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');)
      if (!item.empty()) seeds.push_back(std::strtoul(item.c_str(), nullptr, 10));
  }
  if (seeds.empty()) seeds = {1, 2, 3};
  return seeds;
}

// Limits well above what the game needs in any one scene (measured: at most 39 nodes,
// 11 actions and 3 timers alive at once); a leak of one action or timer per step
// crosses them within a few dozen events.
constexpr size_t kMaxNodes = 100;
constexpr size_t kMaxActions = 40;
constexpr size_t kMaxTimers = 12;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class Monkey : public GameFixture, public ::testing::WithParamInterface<unsigned long> {
 protected:
  // The trace is hashed line by line instead of kept (a long run writes millions of
  // lines); scene switches are kept, and everything while `keep` is on.
  void listen() {
    engine::trace::setSink(
        [](const nlohmann::json& line, void* self) {
          auto* me = static_cast<Monkey*>(self);
          // The writable folder is a fresh one per launch; the rest must match exactly.
          std::string text = line.dump();
          for (size_t at; (at = text.find(me->writable.string())) != std::string::npos;)
            text.replace(at, me->writable.string().size(), "<writable>");
          me->hash = std::hash<std::string>{}(text) ^ (me->hash * 1099511628211ull);
          ++me->lines;
          if (line["kind"] == "scene") me->sceneNames.push_back(line["name"]);
          if (me->keep) me->trace.push_back(line);
        },
        this);
  }

  engine::MonkeyReport runMonkey(unsigned long seed, long events) {
    engine::MonkeyReport report =
        engine::runMonkey(seed, events, [] { return engine::SceneRunner::getInstance().step(); });
    std::printf("%s", report.text.c_str());
    return report;
  }

  // Back (or Home where there is one) until the main menu shows, as a child would.
  void goHome() {
    for (int press = 0; press < 12 && sceneNames.back() != "MainMenu"; ++press) {
      engine::Vec2 at;
      if (!engine::findPicture("L_BT_Home-ipad.png", 1, at) && !engine::findPicture("BT_Back_2_1-ipad.png", 1, at)) {
        ASSERT_TRUE(automation.wait(0.5));  // a scene still sliding in shows its buttons soon
        continue;
      }
      ASSERT_TRUE(automation.tap(at));
      ASSERT_TRUE(automation.wait(1.0));
    }
    ASSERT_EQ(sceneNames.back(), "MainMenu") << "no way home from the scene the monkey left";
  }

  size_t hash = 0;
  long lines = 0;
  bool keep = false;
  std::vector<std::string> sceneNames;
};

TEST_P(Monkey, StaysBoundedAndTheDayCanStillBeWalked) {
  const unsigned long seed = GetParam();
  const long planned = monkeyEvents();
  launch();
  listen();
  engine::MonkeyReport report = runMonkey(seed, planned);
  ASSERT_TRUE(report.completed);
  EXPECT_EQ(report.events, planned);
  EXPECT_GT(report.buttonPresses, planned / 10);
  // Every scene of the day was reached somewhere in the run.
  for (const char* name : {"Bath", "Dressup", "Eat", "Play", "Sleep", "Lose", "Certificate"})
    EXPECT_NE(std::find(sceneNames.begin(), sceneNames.end(), name), sceneNames.end()) << name;

  EXPECT_LE(report.peakNodes, kMaxNodes);
  EXPECT_LE(report.peakActions, kMaxActions);
  EXPECT_LE(report.peakTimers, kMaxTimers);
  // Memory: the caches fill as the scenes are first seen (a few thousand events), then
  // stay flat — measured 132–137 MB at the half and at the end of 100,000 events, peak
  // 142 MB. Under AddressSanitizer freed memory sits in its quarantine for a while and
  // shadow memory doubles it all, so only the plain build checks this.
  if (!kSanitized && report.peakRssKb > 0) {
    EXPECT_LT(report.peakRssKb, 300 * 1024);
    if (planned >= 20000) {
      EXPECT_LT(report.endRssKb - report.halfRssKb, 16 * 1024);
    }
  }

  // Back to the menu, then the whole day by its script.
  ASSERT_NO_FATAL_FAILURE(goHome());
  ASSERT_TRUE(automation.wait(1.0));
  keep = true;
  trace.clear();
  for (const auto& step : readSteps(readDay())) {
    SCOPED_TRACE(step.name);
    // The screenshots are whole_day_test's business; the touches are all kept.
    std::istringstream in(step.lines);
    std::string script;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("shot ", 0) != 0) script += line + "\n";
    ASSERT_NO_FATAL_FAILURE(play(script));
  }
  std::vector<std::string> walked = scenes();
  EXPECT_EQ(walked, (std::vector<std::string>{"Bath", "Dressup", "Eat", "Play", "Sleep", "Lose", "Certificate",
                                              "MainMenu"}));
  // The certificate was saved on the walk.
  auto captures = events("capture");
  ASSERT_FALSE(captures.empty());
  EXPECT_TRUE(captures.back()["ok"]);
}

INSTANTIATE_TEST_SUITE_P(Monkey, Monkey, ::testing::ValuesIn(monkeySeeds()),
                         [](const auto& test) { return "seed" + std::to_string(test.param); });

// A failing seed must replay exactly: the same seed gives the same trace (every scene
// switch, sound, log line and setting, with its virtual time), a different seed another.
class MonkeyReplay : public Monkey {};

TEST_F(MonkeyReplay, SameSeedSameTrace) {
  struct Run {
    size_t hash;
    std::vector<nlohmann::json> lines;
    size_t peakActions;
  };
  std::vector<Run> runs;
  for (unsigned long seed : {11ul, 11ul, 12ul}) {
    launch();
    listen();
    hash = 0;
    keep = true;
    trace.clear();
    engine::MonkeyReport report = runMonkey(seed, 400);
    ASSERT_TRUE(report.completed);
    runs.push_back({hash, trace, report.peakActions});
    TearDown();
  }
  ASSERT_GT(runs[0].lines.size(), 400u);
  EXPECT_EQ(runs[0].hash, runs[1].hash);
  EXPECT_EQ(runs[0].peakActions, runs[1].peakActions);
  EXPECT_NE(runs[0].hash, runs[2].hash);
  // On a difference, the first line that differs tells where the runs parted.
  const auto& a = runs[0].lines;
  const auto& b = runs[1].lines;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    ASSERT_EQ(a[i]["kind"] == "capture" ? a[i]["frame"].dump() : a[i].dump(),
              b[i]["kind"] == "capture" ? b[i]["frame"].dump() : b[i].dump())
        << "trace line " << i + 1 << " of seed 11 differs between two runs";
  EXPECT_EQ(a.size(), b.size());
}

}  // namespace
