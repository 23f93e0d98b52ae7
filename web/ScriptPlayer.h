// ScriptPlayer — plays an automation script one frame at a time, for the browser.
//
// The desktop's Automation runs a script in a loop of its own; a browser page may not
// block, so here the page's animation frame asks before each game frame what that frame
// needs. Each command becomes the frames it takes on the desktop — wait S: S / interval
// frames; down/move/up: one frame with that touch; tap: two; drag: press, one move a
// frame, release; shot: one drawn frame — and dump and quit take none, so a script
// gives the same frames, touches and trace in the browser as headless.
//
// Touches from the page: with `touchesFromPage`, a touch the script wants is not queued
// here but published (wanted()) for a driver outside the game — a browser test sending
// real touch events — and the game holds its clock until a finger event arrives. A
// `shot` likewise waits until the driver has taken its picture of the page (release()).
//
// Units: script points are design points (1024 × 768, origin bottom-left); wanted()
// gives view points (origin top-left), the canvas's CSS pixels. Main thread only.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/Automation.h"
#include "engine/Geometry.h"

namespace web {

// What the player waits for from outside the game.
struct Wanted {
  enum class Kind { nothing, touch, shot } kind = Kind::nothing;
  int phase = 0;             // touch: 0 began, 1 moved, 2 ended
  engine::Vec2 point;        // touch: view points
  std::string file;          // shot: the script's file name
  int line = 0;              // the script line that asks for it
};

class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<engine::ScriptCommand> commands, bool touchesFromPage);

  // Called before every game frame with the number of finger events the page delivered
  // since the last call. True when the frame may run; false while the player waits for
  // the page (see wanted()). After the end of the script every frame may run.
  bool beforeFrame(int pageTouches);

  const Wanted& wanted() const { return wanted_; }
  // The driver has taken the picture a `shot` asked for.
  void release() { released_ = true; }

  bool isFinished() const { return finished_; }
  bool quitRequested() const { return quit_; }
  // "line N: reason" when a command could not be done; empty otherwise.
  const std::string& getError() const { return error_; }

 private:
  struct FrameStep {
    int phase = -1;  // a touch in this frame, or none
    engine::Vec2 design;
    std::string shot;  // save this frame (file name), or none
    int line = 0;
  };
  bool start(const engine::ScriptCommand& command);
  void addTouch(int phase, engine::Vec2 design, int line);
  void saveNextFrame(const std::string& file);

  std::vector<engine::ScriptCommand> commands_;
  size_t next_ = 0;
  std::deque<FrameStep> steps_;
  bool touchesFromPage_;
  engine::Automation helpers_;  // picture look-up, design points, dumps: no frames of its own
  Wanted wanted_;
  bool released_ = false;
  bool finished_ = false;
  bool quit_ = false;
  std::string error_;
};

}  // namespace web
