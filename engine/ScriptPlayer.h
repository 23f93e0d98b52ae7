// ScriptPlayer — plays parsed automation commands (engine/Script.h) one frame at a time.
//
// Whoever runs the frames asks before each one what it needs (beforeFrame()): the
// desktop's loop (Automation::run) and the browser's animation frame drive the same
// player, so a script gives the same frames, touches and trace everywhere. Each command
// becomes the frames it takes — wait S: S / interval frames; down/move/up/cancel: one
// frame with that touch; tap: two; drag: press, one move a frame, release; shot: one
// drawn frame, saved — and dump and quit take none. A command that cannot be done (no
// such picture, a file that cannot be written) ends the script with "line N: reason".
// A build without picture codecs (the browser's) saves a shot through the picture saver
// (PictureSaver.h, saved elsewhere): the platform holds its frames until it has answered
// and collects the outcome (collectPictureSaves) before the script's next frame.
//
// Touches from outside: with `touchesFromOutside`, a touch the script wants is not
// queued here but published (wanted()) for a driver outside the game — a browser test
// sending real touch events — and the frame waits until a touch event arrives. A `shot`
// likewise waits until the driver has taken its picture (release()); no file is written.
//
// Units: script points are design points (1024 × 768, origin bottom-left), placed on the
// view by the canvas mapping below; wanted() gives view points (origin top-left). Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Geometry.h"
#include "engine/Script.h"

namespace engine {

class Node;

// Where the game puts the script's 1024 × 768 canvas: design point to GL point and back.
// Unset (the default, or empty functions), the canvas covers the whole view per axis.
// Set by the game at launch.
void setScriptCanvas(std::function<Vec2(Vec2)> designToGL, std::function<Vec2(Vec2)> glToDesign);
// A design point in view points (origin top-left), as touches are queued.
Vec2 designToView(Vec2 design);
// Centre (design point) of the n-th (from 1) visible node showing `picture`.
bool findPicture(const std::string& picture, int index, Vec2& design);
// Queues a touch at a design point for the next frame: 0 began, 1 moved, 2 ended,
// 3 cancelled.
void queueScriptTouch(int phase, Vec2 design, int id);

// Frames `seconds` of virtual time take at the runner's interval.
int framesFor(double seconds);
// The moves of a drag lasting `seconds`: one a frame, at least one.
int dragMoves(double seconds);
// Frame `i` of a press at `from`, `moves` moves in a straight line and a release at
// `to` (moves + 2 frames; a tap is one with no moves): its phase and point.
void gestureTouch(Vec2 from, Vec2 to, int moves, int i, int& phase, Vec2& point);

// The scene graph under `node` as JSON: type, name, picture, visible, opacity, z,
// position, scaleX/scaleY, rotation, worldBox, actions, children.
nlohmann::json dumpNode(Node* node);

// What the player waits for from outside the game.
struct Wanted {
  enum class Kind { nothing, touch, shot } kind = Kind::nothing;
  int phase = 0;     // touch: 0 began, 1 moved, 2 ended, 3 cancelled
  Vec2 point;        // touch: view points
  std::string file;  // shot: the script's file name
  int line = 0;      // the script line that asks for it
};

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptCommand> commands, bool touchesFromOutside = false);

  enum class Next {
    frame,  // run the frame (its touch is queued, its picture asked for)
    hold,   // do not run it yet: waiting for the driver (wanted())
    end,    // the script is over (quit, its last command, or getError()); every call after says so
  };
  // Called before every frame with the number of touch events the driver delivered
  // since the last call.
  Next beforeFrame(int outsideTouches = 0);

  const Wanted& wanted() const { return wanted_; }
  // The driver has taken the picture a `shot` asked for.
  void release() { released_ = true; }

  bool isFinished() const { return finished_; }
  bool quitRequested() const { return quit_; }
  // "line N: reason" when a command could not be done; empty otherwise.
  const std::string& getError() const { return error_; }

 private:
  // The command being played, as the frames it takes.
  struct Current {
    enum class Shape { wait, touch, gesture, shot } shape = Shape::wait;
    int line = 0;
    int frames = 0;              // frames it takes
    int done = 0;                // of them, run
    int phase = 0;               // touch
    Vec2 from, to;               // touch, gesture
    int moves = 0;               // gesture
    std::string file, fullPath;  // shot
  };
  bool start(const ScriptCommand& command, std::string& why);
  bool shotSaved();
  Next finish();

  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  Current current_;
  bool touchesFromOutside_;
  // The last shot's outcome, set after its frame is drawn: -1 not yet, 0 failed, 1 saved.
  std::shared_ptr<int> shot_;
  Wanted wanted_;
  bool released_ = false;
  bool finished_ = false;
  bool quit_ = false;
  std::string error_;
};

}  // namespace engine
