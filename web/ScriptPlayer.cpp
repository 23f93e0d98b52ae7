/*
 * Script commands become a queue of one-frame steps, and one step is spent for each game frame.
 * beforeFrame() drives it: when the queue is empty it has start() expand the next command, then it
 * acts on the front step and pops it. In page mode a touch or shot step stays at the front,
 * published in wanted_, until the page has answered. A quit, a failed command or the end of the
 * list sets finished_; from then on no command is read and frames run freely.
 */
#include "web/ScriptPlayer.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/Renderer.h"
#include "engine/SceneRunner.h"

namespace web {

namespace {

// Indexed by FrameStep::phase, so the order must match the 0, 1 and 2 that start() hands to
// addTouch(); -1 means no touch and must not reach it.
constexpr engine::TouchPhase kPhases[] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                          engine::TouchPhase::Ended};

// Rounds to the nearest frame: at an interval of 1/60, 0.5 s gives 30 frames and 0.005 s gives
// none.
int framesFor(double seconds) {
  return static_cast<int>(std::llround(seconds / engine::SceneRunner::getInstance().getAnimationInterval()));
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<engine::ScriptCommand> commands, bool touchesFromPage)
    : commands_(std::move(commands)), touchesFromPage_(touchesFromPage), helpers_([] { return false; }) {}

void ScriptPlayer::addTouch(int phase, engine::Vec2 design, int line) {
  FrameStep step;
  step.phase = phase;
  step.design = design;
  step.line = line;
  steps_.push_back(step);
}

// Expands one command into its frames; frameless commands are done here. False with
// error_ set when the command cannot be done.
bool ScriptPlayer::start(const engine::ScriptCommand& c) {
  const auto& n = c.numbers;
  auto fail = [&](const std::string& why) {
    error_ = "line " + std::to_string(c.line) + ": " + why;
    return false;
  };
  auto picturePoint = [&](engine::Vec2& out) {
    return helpers_.findPicture(c.text, c.index, out);
  };
  auto noPicture = [&]() {
    return fail("no visible node shows " + c.text + (c.index > 1 ? " #" + std::to_string(c.index) : ""));
  };
  if (c.verb == "wait") {
    for (int i = framesFor(n[0]); i > 0; --i) steps_.push_back(FrameStep{});
  } else if (c.verb == "down" || c.verb == "move" || c.verb == "up") {
    addTouch(c.verb == "down" ? 0 : c.verb == "move" ? 1 : 2, engine::Vec2(n[0], n[1]), c.line);
  } else if (c.verb == "tap") {
    engine::Vec2 at(n.empty() ? 0 : n[0], n.empty() ? 0 : n[1]);
    // The picture is looked up when the command starts, after the frames of earlier commands have
    // run; both touches then keep that point even if the node moves.
    if (!c.text.empty() && !picturePoint(at)) return noPicture();
    addTouch(0, at, c.line);
    addTouch(2, at, c.line);
  } else if (c.verb == "drag") {
    engine::Vec2 from, to;
    double seconds = 0.5;
    // With a picture the numbers are x, y and optional seconds; without one they are two points
    // and optional seconds.
    if (!c.text.empty()) {
      if (!picturePoint(from)) return noPicture();
      to = engine::Vec2(n[0], n[1]);
      if (n.size() > 2) seconds = n[2];
    } else {
      from = engine::Vec2(n[0], n[1]);
      to = engine::Vec2(n[2], n[3]);
      if (n.size() > 4) seconds = n[4];
    }
    addTouch(0, from, c.line);
    // At least one move, so a drag of 0 seconds still reaches its end and the division below is
    // never by zero.
    int moves = std::max(1, framesFor(seconds));
    for (int i = 1; i <= moves; ++i) addTouch(1, from + (to - from) * (static_cast<float>(i) / moves), c.line);
    addTouch(2, to, c.line);
  } else if (c.verb == "shot") {
    FrameStep step;
    step.shot = c.text;
    step.line = c.line;
    steps_.push_back(step);
  } else if (c.verb == "dump") {
    std::string why;
    if (!helpers_.dump(c.text, why)) return fail(why);
  } else if (c.verb == "quit") {
    quit_ = true;
  } else {
    return fail("unknown command " + c.verb);
  }
  return true;
}

// Draws the next frame and writes it as a PNG (the folder of the page's storage).
void ScriptPlayer::saveNextFrame(const std::string& file) {
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  engine::Renderer* renderer = runner.getRenderer();
  if (!renderer) return;
  runner.requestDraw();
  // The task runs after beforeFrame() has popped the step, so it holds its own copy of the file
  // name.
  runner.addPostDrawTask([renderer, file]() {
    engine::Size view = renderer->getViewSize();
    int w = static_cast<int>(view.width), h = static_cast<int>(view.height);
    std::vector<uint8_t> pixels;
    if (!renderer->readPixels(w, h, pixels) || !engine::savePNG(file, pixels.data(), w, h))
      engine::log("script: cannot save the picture %s", file.c_str());
  });
}

bool ScriptPlayer::beforeFrame(int pageTouches) {
  if (finished_) return true;
  // Loops because dump, or a wait rounded to 0 frames, queues nothing; the next command then
  // starts before the same frame.
  while (steps_.empty()) {
    if (quit_ || next_ >= commands_.size() || !start(commands_[next_++])) {
      finished_ = true;
      wanted_ = Wanted{};
      if (!error_.empty()) engine::log("script: %s", error_.c_str());
      return true;
    }
  }
  FrameStep& step = steps_.front();
  if (touchesFromPage_ && (step.phase >= 0 || !step.shot.empty())) {
    if (wanted_.kind == Wanted::Kind::nothing) {
      wanted_.line = step.line;
      if (step.phase >= 0) {
        wanted_.kind = Wanted::Kind::touch;
        wanted_.phase = step.phase;
        wanted_.point = helpers_.designToView(step.design);
      } else {
        wanted_.kind = Wanted::Kind::shot;
        wanted_.file = step.shot;
      }
      // Drops a release left from before this shot was published, which would otherwise let it
      // pass at once.
      released_ = false;
      return false;
    }
    bool arrived = wanted_.kind == Wanted::Kind::touch ? pageTouches > 0 : released_;
    if (!arrived) return false;
    wanted_ = Wanted{};
  } else {
    if (step.phase >= 0)
      engine::SceneRunner::getInstance().queueTouch(kPhases[step.phase], 0, helpers_.designToView(step.design));
    if (!step.shot.empty()) saveNextFrame(step.shot);
  }
  steps_.pop_front();
  return true;
}

}  // namespace web
