// KioskWindow — keeps a kiosk window over its whole display, on top, shown and holding
// the keyboard, whatever the desktop does to it.
//
// For: the launcher's kiosk mode. A window manager may minimise or hide the window (and
// a hidden window gets no keys, so Ctrl+Alt+Q would stop working); without a window
// manager nobody carries out SDL's fullscreen request, and the window stays at its
// windowed size. hold() is called once a frame and puts each of these right: a hidden
// or minimised window is shown and restored; a window that has not covered its display
// for half a second is asked for fullscreen again, and when that request is not carried
// out (no window manager) it is made a borderless window the size of the display; a
// window without the keyboard is raised and given the input focus.
// Not for: anything outside kiosk mode. Main thread only, after the window exists.
#pragma once

struct SDL_Window;

namespace host {

class KioskWindow {
 public:
  // Puts the window on top of others (where the desktop allows it).
  explicit KioskWindow(SDL_Window* window);
  void hold();

 private:
  SDL_Window* window_;
  int framesOff_ = 0;         // frames in a row the window has not covered its display
  int framesUnfocused_ = 0;   // frames in a row it has not had the keyboard
  bool fullscreenAsked_ = false;
  bool coverByHand_ = false;  // no window manager carries out fullscreen requests
};

}  // namespace host
