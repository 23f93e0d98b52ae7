/*
 * Turns SDL's queue into calls on three parties: the scene runner gets touches, the application
 * gets background and foreground calls, and the renderer gets the fullscreen toggle. Touches are
 * queued in the order SDL delivers them. The windowed and headless paths both end the runner
 * before returning false, so a caller has only to leave its loop.
 */
#include "engine/Backend.h"

#include <SDL.h>

#include "engine/Application.h"
#include "engine/Renderer.h"
#include "engine/SceneRunner.h"

namespace engine {
namespace {

// SDL gives finger positions as fractions of the window, so they are scaled to window units first:
// (0.5, 0.25) in an 800 by 600 window becomes (400, 150). SDL then maps that point to the
// renderer's logical coordinates.
Vec2 fingerToView(Renderer& renderer, float nx, float ny) {
  int w = 0, h = 0;
  SDL_GetWindowSize(renderer.getWindow(), &w, &h);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer.getSDLRenderer(), static_cast<int>(nx * w), static_cast<int>(ny * h), &lx, &ly);
  return Vec2(lx, ly);
}

// Keeps the low 30 bits and adds one, so the result stays a positive int and cannot be 0, the
// mouse's id.
int fingerId(SDL_FingerID id) { return 1 + static_cast<int>(id & 0x3fffffff); }

}  // namespace

bool pumpEvents(Renderer& renderer) {
  SceneRunner& runner = SceneRunner::getInstance();
  // Static because a press and the motion that follows may arrive in different calls.
  static bool mouseDown = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        runner.end();
        return false;
      case SDL_WINDOWEVENT:
        if (Application* app = Application::getInstance()) {
          if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) app->applicationDidEnterBackground();
          if (event.window.event == SDL_WINDOWEVENT_RESTORED) app->applicationWillEnterForeground();
        }
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) renderer.toggleFullscreen();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        mouseDown = true;
        runner.queueTouch(TouchPhase::Began, 0, Vec2(event.button.x, event.button.y));
        break;
      case SDL_MOUSEMOTION:
        // Without a held left button this is mere hovering, which must not move a touch that never
        // began.
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
        runner.queueTouch(TouchPhase::Moved, 0, Vec2(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        mouseDown = false;
        runner.queueTouch(TouchPhase::Ended, 0, Vec2(event.button.x, event.button.y));
        break;
      case SDL_FINGERDOWN:
        runner.queueTouch(TouchPhase::Began, fingerId(event.tfinger.fingerId),
                          fingerToView(renderer, event.tfinger.x, event.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        runner.queueTouch(TouchPhase::Moved, fingerId(event.tfinger.fingerId),
                          fingerToView(renderer, event.tfinger.x, event.tfinger.y));
        break;
      case SDL_FINGERUP:
        runner.queueTouch(TouchPhase::Ended, fingerId(event.tfinger.fingerId),
                          fingerToView(renderer, event.tfinger.x, event.tfinger.y));
        break;
      default:
        break;
    }
  }
  return true;
}

bool pumpQuitOnly() {
  SDL_PumpEvents();
  SDL_Event event;
  // Peeping does not gather new events itself, hence the pump above. It has to come before the
  // flush, which would throw the quit request away.
  const bool quit = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // nothing else reads them without a window
  if (quit) SceneRunner::getInstance().end();
  return !quit;
}

}  // namespace engine
