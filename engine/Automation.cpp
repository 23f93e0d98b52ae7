/*
 * Turns scripts, waits and touches into calls of one blocking frame function. A touch is queued
 * first and a frame run after it, gestures chain touches, and a false from the frame function ends
 * the sequence at once.
 */
#include "engine/Automation.h"

namespace engine {

Automation::Automation(std::function<bool()> frame) : frame_(std::move(frame)) {}

bool Automation::step(int frames) {
  for (int i = 0; i < frames; ++i)
    if (!frame_()) return false;
  return true;
}

bool Automation::wait(double seconds) { return step(framesFor(seconds)); }

bool Automation::touch(int phase, Vec2 design, int id) {
  queueScriptTouch(phase, design, id);
  return step(1);
}

// Takes moves + 2 frames, one touch in each, so a tap (0 moves) takes two.
bool Automation::gesture(Vec2 from, Vec2 to, int moves) {
  for (int i = 0; i < moves + 2; ++i) {
    int phase = 0;
    Vec2 point;
    gestureTouch(from, to, moves, i, phase, point);
    if (!touch(phase, point)) return false;
  }
  return true;
}

bool Automation::tap(Vec2 design) { return gesture(design, design, 0); }

bool Automation::drag(Vec2 from, Vec2 to, double seconds) { return gesture(from, to, dragMoves(seconds)); }

bool Automation::run(const std::vector<ScriptCommand>& commands, std::string& error) {
  ScriptPlayer player(commands);
  while (player.beforeFrame() == ScriptPlayer::Next::frame) {
    if (!frame_()) {
      error.clear();
      return false;
    }
  }
  // Sticky: a later script without a quit does not clear an earlier request.
  quit_ = quit_ || player.quitRequested();
  error = player.getError();
  return error.empty();
}

}  // namespace engine
