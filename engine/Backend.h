// Backend — turns SDL events into the engine's input and window callbacks.
//
// pumpEvents() drains SDL's queue once per frame: a left mouse button is one finger
// (id 0), touch-screen fingers are touches (ids from 1), mouse events that SDL makes up
// from fingers are ignored so no touch counts twice. F11 toggles fullscreen; closing the
// window asks the runner to end; minimising calls the application's background
// callback and restoring its foreground callback. Main thread only.
#pragma once

namespace engine {

class Renderer;

// Returns false when the user asked to quit.
bool pumpEvents(Renderer& renderer);

}  // namespace engine
