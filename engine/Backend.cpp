#include "engine/Backend.h"

#include <SDL.h>

#include <optional>

#include "engine/Application.h"
#include "engine/Renderer.h"
#include "engine/SceneRunner.h"

namespace engine {
namespace {

// Keeps the low 30 bits and adds one, so the result stays a positive int and cannot be 0, the
// mouse's id.
int fingerId(SDL_FingerID id) { return 1 + static_cast<int>(id & 0x3fffffff); }

// SDL's renderer has already turned a finger's position into 0..1 over the game's view
// (its logical viewport), clamping a finger in the bars to the view's edge: only the
// view's size is left to apply. A press in a bar is no touch at all, so a press that SDL
// clamped onto an edge with a bar beyond it is dropped (its moves and release then
// belong to no press and are dropped too).
std::optional<Vec2> fingerToView(Renderer& renderer, const SDL_TouchFingerEvent& finger, bool press) {
  const Size view = renderer.getViewSize();
  if (press) {
    int outW = 0, outH = 0;
    float scaleX = 1, scaleY = 1;
    SDL_GetRendererOutputSize(renderer.getSDLRenderer(), &outW, &outH);
    SDL_RenderGetScale(renderer.getSDLRenderer(), &scaleX, &scaleY);
    const bool barsX = view.width * scaleX < outW - 0.5f, barsY = view.height * scaleY < outH - 0.5f;
    auto onEdge = [](float n) { return n <= 0.0f || n >= 1.0f; };
    if ((barsX && onEdge(finger.x)) || (barsY && onEdge(finger.y))) return std::nullopt;
  }
  return Vec2(finger.x * view.width, finger.y * view.height);
}

// SDL's renderer has mapped the mouse into the view's points already; a press outside
// the view is in a bar.
bool inView(Renderer& renderer, int x, int y) {
  const Size view = renderer.getViewSize();
  return x >= 0 && y >= 0 && x < view.width && y < view.height;
}

void queueFinger(SceneRunner& runner, Renderer& renderer, TouchPhase phase, const SDL_TouchFingerEvent& finger) {
  if (std::optional<Vec2> point = fingerToView(renderer, finger, phase == TouchPhase::Began))
    runner.queueTouch(phase, fingerId(finger.fingerId), *point);
}

// Whether a window event hides the game or shows it again. A window brought back can
// come with any of the "shown" signs and not with the others (a kiosk's way back sends
// no "restored"), so each of them counts.
std::optional<bool> hiddenBy(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: return true;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_FOCUS_GAINED: return false;
    default: return std::nullopt;
  }
}

}  // namespace

bool pumpEvents(Renderer& renderer) {
  SceneRunner& runner = SceneRunner::getInstance();
  static bool mouseDown = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        runner.end();
        return false;
      case SDL_WINDOWEVENT:
        if (std::optional<bool> hidden = hiddenBy(event.window.event)) Application::setHidden(*hidden);
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) renderer.toggleFullscreen();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        if (!inView(renderer, event.button.x, event.button.y)) break;
        mouseDown = true;
        runner.queueTouch(TouchPhase::Began, 0, Vec2(event.button.x, event.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
        runner.queueTouch(TouchPhase::Moved, 0, Vec2(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
        mouseDown = false;
        runner.queueTouch(TouchPhase::Ended, 0, Vec2(event.button.x, event.button.y));
        break;
      case SDL_FINGERDOWN: queueFinger(runner, renderer, TouchPhase::Began, event.tfinger); break;
      case SDL_FINGERMOTION: queueFinger(runner, renderer, TouchPhase::Moved, event.tfinger); break;
      case SDL_FINGERUP: queueFinger(runner, renderer, TouchPhase::Ended, event.tfinger); break;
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
