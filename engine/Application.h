// Application — the game's application object and its start-up callbacks.
//
// Exactly one Application exists; constructing it registers it as the instance. The
// host calls, in this order: initGLContextAttrs() (before the view opens), then
// applicationDidFinishLaunching() once, then applicationDidEnterBackground() /
// applicationWillEnterForeground() as the game is hidden and shown again. Hiding and
// showing go through setHidden(), which the desktop's window events and the browser's
// page both call: it holds the sound output (Audio::setOutputHeld) and calls the
// callback once per change. Main thread only.
#pragma once

namespace engine {

struct GLContextAttrs {
  int redBits = 8;
  int greenBits = 8;
  int blueBits = 8;
  int alphaBits = 8;
  int depthBits = 24;
  int stencilBits = 8;
};

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* getInstance();

  virtual void initGLContextAttrs() {}
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}

  // The game was hidden (minimised, unmapped, a page behind another) or shown again, as
  // `by` says: the window's own events, or the host (a page that holds the game while
  // it is hidden or waits to be turned). The game is hidden while either says so.
  // Repeats of the same state do nothing; without an application only the sound is held.
  enum class HiddenBy { window, host };
  static void setHidden(bool hidden, HiddenBy by = HiddenBy::window);
  static bool isHidden();

  // The attributes the view is made with (handed to SDL's GL attributes).
  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();
};

}  // namespace engine
