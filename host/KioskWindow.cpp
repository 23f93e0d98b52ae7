#include "host/KioskWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "engine/Log.h"

namespace host {
namespace {

// Half a second at sixty frames: a window manager needs a few frames to carry out a
// fullscreen request, and the window is not taken for uncovered meanwhile.
constexpr int kFramesBeforeActing = 30;

// Where the window really is on the screen. SDL reports a fullscreen window at its
// display's bounds whether or not anyone carried the request out, so under X the
// server is asked. False where that cannot be known (not X).
bool screenRect(SDL_Window* window, SDL_Rect& out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  int x = 0, y = 0;
  ::Window child;
  XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child);
  out = {x, y, attributes.width, attributes.height};
  return true;
}

bool coversDisplay(SDL_Window* window) {
  SDL_Rect bounds, rect;
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || !screenRect(window, rect))
    return true;  // nothing to compare with
  return rect.x <= bounds.x && rect.y <= bounds.y && rect.x + rect.w >= bounds.x + bounds.w &&
         rect.y + rect.h >= bounds.y + bounds.h;
}

void coverByHand(SDL_Window* window) {
  SDL_Rect bounds;
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
  SDL_SetWindowBordered(window, SDL_FALSE);
  SDL_SetWindowPosition(window, bounds.x, bounds.y);
  SDL_SetWindowSize(window, bounds.w, bounds.h);
  SDL_RaiseWindow(window);
}

}  // namespace

KioskWindow::KioskWindow(SDL_Window* window) : window_(window) {
  if (window_) SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
}

void KioskWindow::hold() {
  if (!window_) return;
  Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
    engine::log("kiosk: the window was %s; showing it again", (flags & SDL_WINDOW_HIDDEN) ? "hidden" : "minimised");
    SDL_ShowWindow(window_);
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
    framesOff_ = 0;
    return;
  }
  if (coversDisplay(window_)) {
    framesOff_ = 0;
  } else if (++framesOff_ >= kFramesBeforeActing) {
    framesOff_ = 0;
    if (coverByHand_) {
      coverByHand(window_);
    } else if (!(flags & SDL_WINDOW_FULLSCREEN) || fullscreenAsked_) {
      if (fullscreenAsked_) {
        // Asked once already and still not covered: nobody carries the request out.
        engine::log("kiosk: fullscreen was not carried out (no window manager?); covering the display by hand");
        coverByHand_ = true;
        SDL_SetWindowFullscreen(window_, 0);
        coverByHand(window_);
      } else {
        fullscreenAsked_ = true;
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
    } else {
      fullscreenAsked_ = true;  // fullscreen by SDL's account, but not on the screen
    }
  }
  // The quit chord and the game's keys need the keyboard (and SDL grabs it only for a
  // window that has the focus). Without a window manager nobody hands the focus over.
  if ((flags & SDL_WINDOW_INPUT_FOCUS) || !(flags & SDL_WINDOW_SHOWN)) {
    framesUnfocused_ = 0;
  } else if (++framesUnfocused_ >= kFramesBeforeActing) {
    framesUnfocused_ = 0;
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
  }
}

}  // namespace host
