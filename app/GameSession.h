// GameSession — the one way the game starts, runs and stops: the desktop launcher, a
// browser page, the scene tests and the benchmarks all go through it.
//
// Four steps, in this order, once each (a session may be configured and opened again
// after tearDown(), as the tests do):
//   configure(def)  engine-wide settings only: headless flag, log on stderr, asset
//                   folders, writable folder, the settings file in it, no Java VM yet.
//                   No SDL call, no window, no file written. It may be called again
//                   before open() when a setting depends on a file in the writable
//                   folder (the launcher reads fullscreen from the parents' file).
//   open()          the scenes' factories, SDL events and timer, audio, the platform
//                   entry (GameApplication),
//                   GL attributes, the view, the launch sequence (placeholder scene, then
//                   the main menu or the def's start scene, built but not yet drawn). False with lastError() when
//                   SDL or the view cannot start; the log says why.
//   stepFrame()     one frame: window events (windowed views; headless ones only look
//                   for the quit request SIGINT/SIGTERM leave), then the runner's step
//                   (touches, timers, actions, draw, picture saves, present). False when
//                   the run is over: the window closed, a signal, the runner ended, requestEnd(),
//                   or the time limit reached. A desktop calls it in a blocking loop
//                   (pacing is the caller's); a browser calls it once per animation
//                   frame and cancels its main loop when it returns false.
//   tearDown()      settings flushed, scenes, caches, audio and the view released, SDL's
//                   events and timer handed back, the scenes' hand-offs forgotten.
//
// What differs between platforms stays with the caller: the host behind the bridge
// (the desktop's Java VM is attached after the first frame; a browser answers through
// its JavaScript), the trace's destination (opened before open(), so the platform
// entry's log line is in it), command-line parsing, pacing.
// Main thread only, except requestEnd(), which any thread (an SDL event filter) may call.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/PhotoHandOff.h"
#include "app/SceneManager.h"
#include "engine/Renderer.h"

namespace app {

struct GameSessionDef {
  engine::RendererDef view;              // size, title, headless, fullscreen, resizable
  std::vector<std::string> assetFolders; // searched in order; empty names are skipped
  std::string writableDir;               // empty: the default under $XDG_DATA_HOME
  bool logToStderr = true;               // false: the log goes to the trace only (tests)
  bool audioDevice = true;               // false: silent, no device opened (tests, benches)
  bool drawEveryFrame = true;            // windowed views only; headless ones draw on demand
  double endAfterSeconds = 0;            // the game's seconds; 0: no limit
  SceneId startScene = SceneId::MainMenu;  // the first scene shown (GameApplication::setStartScene)
  // The game's clock keeps real time (a child plays; windowed views only). False: one
  // interval per frame, for scripts, the monkey and tests (engine/SceneRunner.h).
  bool realTimeClock = false;
  // Hands the scenes' factories to the SceneManager (scenes/Scenes.h: registerScenes);
  // app/ knows no scene, so the platform, which links both, passes it. Required.
  void (*registerScenes)() = nullptr;
  // Hears what each picture handed to the host is, just before the host is asked
  // (app/PhotoHandOff.h); a browser's album keeps it with the picture. Optional.
  std::function<void(PictureKind kind)> onPictureHandedOver;
  // Called after each phase of open() with its name ("SDL events and timer", "audio
  // open", "platform entry", "view", "launch sequence (menu built)"); the start-up
  // benchmark times them.
  std::function<void(const char* phase)> onPhase;
};

class GameSession {
 public:
  GameSession() = default;
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  void configure(const GameSessionDef& def);
  bool open();
  bool stepFrame();
  void tearDown();

  // Ends the run at the next frame; safe from any thread.
  void requestEnd() { endRequested_ = true; }
  bool endRequested() const { return endRequested_; }
  // The reason open() failed, for the caller's message ("cannot start SDL: …").
  const std::string& lastError() const { return lastError_; }
  // The view opened by open(); null before and after.
  engine::Renderer* view() const { return view_.get(); }
  // What one scene hands to the next, kept for as long as this session is open.
  PhotoHandOff& photoHandOff() { return photoHandOff_; }
  // Tells the platform what the picture being handed to the host is (handOverCapture).
  void pictureHandedOver(PictureKind kind) const {
    if (def_.onPictureHandedOver) def_.onPictureHandedOver(kind);
  }
  // The session that is open (from open() to tearDown()), for the scenes to reach its
  // state; null when none is.
  static GameSession* current();

 private:
  void phase(const char* name) const;

  GameSessionDef def_;
  std::unique_ptr<engine::Renderer> view_;
  std::string lastError_;
  PhotoHandOff photoHandOff_;
  std::atomic<bool> endRequested_{false};
  bool sdlStarted_ = false;
};

}  // namespace app
