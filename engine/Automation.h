// Automation — a script, or touches, played over a frame function that blocks until
// the frame is done: the desktop's loop, headless runs, the monkey, tests and benches.
// The script itself is played by ScriptPlayer (engine/ScriptPlayer.h), as in the browser.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Script.h"
#include "engine/ScriptPlayer.h"

namespace engine {

class Automation {
 public:
  // `frame` advances one frame (pumping the window when there is one); it returns
  // false when the run must end (window closed).
  explicit Automation(std::function<bool()> frame);

  // Plays the commands in order. False with "line N: reason" in `error`, or when the
  // run ended early (then `error` is empty).
  bool run(const std::vector<ScriptCommand>& commands, std::string& error);
  bool quitRequested() const { return quit_; }

  // Building blocks, also for in-process tests: each runs the frames it takes.
  bool step(int frames = 1);
  bool wait(double seconds);
  bool touch(int phase, Vec2 design, int id = 0);  // 0 began, 1 moved, 2 ended, 3 cancelled
  bool tap(Vec2 design);
  bool drag(Vec2 from, Vec2 to, double seconds);

 private:
  bool gesture(Vec2 from, Vec2 to, int moves);
  std::function<bool()> frame_;
  bool quit_ = false;
};

}  // namespace engine
