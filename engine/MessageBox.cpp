#include "engine/MessageBox.h"

#include <SDL.h>

#include <cstring>

#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Trace.h"

namespace engine {
namespace {

// SDL would otherwise fall back to an X11 box even under the dummy driver and block a
// run that has no one to click it.
bool onInvisibleVideoDriver() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

bool showMessageBox(const std::string& text, const std::string& title) {
  trace::event("message", {{"title", title}, {"text", text}});
  log("message box \"%s\": %s", title.c_str(), text.c_str());
  if (isHeadless()) return true;
  if (onInvisibleVideoDriver()) {
    log("message box not shown: the \"%s\" video driver has no screen",
        SDL_GetCurrentVideoDriver());
    return false;
  }
  Renderer* renderer = Renderer::current();
  SDL_Window* parent = renderer ? renderer->getWindow() : nullptr;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                               parent) != 0) {
    log("message box could not be shown: %s", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
