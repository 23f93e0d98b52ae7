// Backend — turns SDL events into the engine's input and window callbacks.
//
// pumpEvents() drains SDL's queue once per frame: a left mouse button is one finger
// (id 0), touch-screen fingers are touches (ids from 1), mouse events that SDL makes up
// from fingers are ignored so no touch counts twice. Positions are view points; a press
// in the bars around a letterboxed view is no touch. F11 toggles fullscreen; closing the
// window asks the runner to end; a window minimised or hidden hides the game
// (Application::setHidden) and any sign of it shown again (shown, exposed, restored,
// maximised, focus gained) shows it. pumpQuitOnly() is the headless
// frame's share: no window sends events, but SIGINT and SIGTERM reach SDL's queue as a
// quit request (SDL's own signal handlers), which it honours the same way. Main thread
// only.
#pragma once

namespace engine {

class Renderer;

// Both return false when the user asked to quit (the runner is then ended).
bool pumpEvents(Renderer& renderer);
bool pumpQuitOnly();

}  // namespace engine
