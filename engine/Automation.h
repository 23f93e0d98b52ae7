// Automation — scripted touches, screenshots and scene-graph dumps for headless runs,
// tests and demos.
//
// Script language, one command a line, '#' starts a comment:
//   wait S                      run S virtual seconds
//   tap X Y                     press and release at a design point
//   down X Y | move X Y | up X Y
//   cancel X Y                  the system takes the touch away (instead of "up")
//   drag X1 Y1 X2 Y2 [S]        press, move in a straight line over S s (0.5), release
//   tap @picture.png[#n]        the centre of the n-th (from 1) visible node showing it
//   drag @picture.png X Y [S]   from that centre to a design point
//   shot FILE.png               save the next drawn frame (paths: from the working folder)
//   dump FILE.json              write the scene graph
//   quit                        end the run
// Design points are on the 1024 × 768 canvas (origin bottom-left), scaled to the view
// per axis; a point may lie off the canvas by up to 1,000,000 either way, and a time is
// 0 to 86,400 seconds. A bad line stops parsing with "line N: …" (the launcher exits
// with status 2; the script's own bytes in the message are escaped); a command that cannot be done
// (no such picture, a file that cannot be written) stops the run the same way.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Geometry.h"

namespace engine {

class Node;

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<double> numbers;  // coordinates and seconds
  std::string text;             // picture or file name
  int index = 1;                // the n of @picture#n
};

// `text` with every byte outside printable ASCII written as \xNN, for messages that
// quote what a user gave.
std::string escapeBytes(std::string_view text);

// The largest script the launcher reads: some 300,000 lines, far more than a day of
// play (the walk of the day is 150 lines).
constexpr size_t kMaxScriptBytes = size_t{8} << 20;  // 8 MiB

// Parses a whole script. False with "line N: reason" in `error`.
bool parseScript(const std::string& source, std::vector<ScriptCommand>& out, std::string& error);

// The scene graph under `node` as JSON: type, name, picture, visible, opacity, z,
// position, scaleX/scaleY, rotation, worldBox, actions, children.
nlohmann::json dumpNode(Node* node);

class Automation {
 public:
  // `frame` advances one frame (pumping the window when there is one); it returns
  // false when the run must end (window closed).
  explicit Automation(std::function<bool()> frame);

  // Runs the commands in order. False with "line N: reason" in `error`, or when the
  // run ended early (then `error` is empty).
  bool run(const std::vector<ScriptCommand>& commands, std::string& error);
  bool quitRequested() const { return quit_; }

  // Building blocks, also for in-process tests.
  bool step(int frames = 1);
  bool wait(double seconds);
  Vec2 designToView(Vec2 design) const;
  // Where the game puts the script's 1024 × 768 canvas: design point to GL point and
  // back. Unset (the default, or empty functions), the canvas covers the whole view per
  // axis. Set by the game at launch.
  static void setCanvasMapping(std::function<Vec2(Vec2)> designToGL, std::function<Vec2(Vec2)> glToDesign);
  bool touch(int phase, Vec2 design, int id = 0);  // 0 began, 1 moved, 2 ended, 3 cancelled
  bool tap(Vec2 design);
  bool drag(Vec2 from, Vec2 to, double seconds);
  // Centre (design point) of the n-th visible node showing `picture`.
  bool findPicture(const std::string& picture, int index, Vec2& design) const;
  bool shot(const std::string& path, std::string& error);
  bool dump(const std::string& path, std::string& error) const;

 private:
  bool execute(const ScriptCommand& command, std::string& error);
  std::function<bool()> frame_;
  bool quit_ = false;
};

}  // namespace engine
