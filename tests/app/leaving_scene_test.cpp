// A scene that is leaving stays quiet: once Next was pressed, none of the scene's timers
// fire, not even one falling due in the very frame of the press (it used to play after
// the click and the stop, a frame before the switch).
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/SceneManager.h"
#include "GameFixture.h"

namespace {

struct PendingTimer {
  const char* name;
  SceneId enter;
  const char* setup;      // script that leaves the timer pending
  const char* heard;      // what the timer does: an effect file, or "stop"
  friend void PrintTo(const PendingTimer& timer, std::ostream* out) { *out << timer.name; }
};

const PendingTimer kTimers[] = {
    {"BathTapWater", SceneId::Bath, "tap 894 323", "stop"},
    {"EatSpoonTakenAway", SceneId::Eat, "tap 172 290\ntap 825 305\ndrag 345 320 101 407 0.5", "Crying.mp3"},
    {"PlayLaughAfterAToy", SceneId::Play, "tap 505 95", "Laughing.mp3"},
    {"PlayIdleCry", SceneId::Play, "wait 0.1", "Crying.mp3"},
};

using WindowSize = std::pair<int, int>;

class LeavingScene : public GameFixture, public ::testing::WithParamInterface<std::tuple<PendingTimer, WindowSize>> {
 protected:
  const PendingTimer& timer() const { return std::get<0>(GetParam()); }
  // Fresh game, the scene entered and the setup played; the frame it ended in.
  long prepare() {
    const auto [width, height] = std::get<1>(GetParam());
    launch(width, height);
    SceneManager::show(timer().enter);
    play("wait 0.1");
    play(timer().setup);
    clearTrace();
    return engine::SceneRunner::getInstance().getFrameCount();
  }
  bool isHeard(const nlohmann::json& e) const {
    const std::string heard = timer().heard;
    if (heard == "stop") return e["kind"] == "effects-stopped";
    return e["kind"] == "effect" && e["file"] == heard;
  }
};

TEST_P(LeavingScene, NothingOfItFiresAfterNextIsPressed) {
  // Left alone, the timer falls due in frame `due`.
  long start = prepare();
  play("wait 12");
  long due = -1;
  for (const auto& e : trace)
    if (isHeard(e)) {
      due = e["frame"];
      break;
    }
  ASSERT_GT(due, start) << "the timer never fired";

  // Next released (the click) in the frame before, in and after that frame.
  for (long offset : {-1L, 0L, 1L}) {
    SCOPED_TRACE("release " + std::to_string(offset) + " frames from the timer's frame");
    TearDown();
    start = prepare();
    // A tap is two frames: the press, then the release with the click.
    long framesBefore = due + offset - start - 2;
    ASSERT_GE(framesBefore, 0);
    ASSERT_TRUE(automation.step(static_cast<int>(framesBefore)));
    play("tap @BT_Next_1_1-ipad.png\nwait 0.3");
    ASSERT_EQ(scenes().size(), 1u);
    std::vector<std::string> afterTheClick;
    bool clicked = false;
    for (const auto& e : trace) {
      if (e["kind"] == "scene") break;
      if (clicked && (e["kind"] == "effect" || e["kind"] == "effects-stopped" || e["kind"] == "host"))
        afterTheClick.push_back(e.dump());
      if (e["kind"] == "effect" && e["file"] == "buttonclick12.mp3") clicked = true;
    }
    EXPECT_TRUE(clicked);
    EXPECT_EQ(afterTheClick, std::vector<std::string>{});
  }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<PendingTimer, WindowSize>>& info) {
  const WindowSize size = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).name) + "_" + sizeText(size.first, size.second);
}

// At the tablet's view and the small phone's, whose layout differs most.
INSTANTIATE_TEST_SUITE_P(ScenesWithTimers, LeavingScene,
                         ::testing::Combine(::testing::ValuesIn(kTimers),
                                            ::testing::Values(WindowSize{1024, 768}, WindowSize{568, 320})),
                         caseName);

}  // namespace
