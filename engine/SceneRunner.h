// SceneRunner — the frame loop: which scene runs, and what happens in one frame.
//
// The view size (points) is fixed when the renderer opens. runWithScene() pushes a
// scene that becomes current on the next frame — starting the runner again while a
// scene is still pending pushes a second scene on top, and the top one is shown.
// replaceScene() swaps the top scene on the next frame; the old scene leaves the
// running state, is cleaned up (listeners, actions, timers) and released. Between the
// request and the swap the old scene is leaving: the scheduler and the touch dispatch
// pass it by (its actions still run, so the last frame is drawn as it stood).
//
// One frame (step()): finish the last frame's picture saves (PictureSaver) → switch to
// a pending scene → deliver queued touches → timers → actions → draw (always in a
// window; headless only when a frame was requested) → read back pending render-texture
// saves and hand them to the saver → present → drain the autorelease pool.
// The game's time moves in whole intervals. On the virtual clock (the default: headless
// runs, scripts, tests) each step() is exactly one interval, so runs are deterministic.
// On the real-time clock (a window or page a child plays in) each step() runs as many
// intervals as the real time since the last step holds — none on a screen faster than
// the interval, two on one at half its rate — with what is left carried to the next,
// and draws once when any ran; a gap longer than kMaxCatchUpSeconds (a frozen page, a
// debugger stop, a hidden game) is not replayed. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Input.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Scene;
class Renderer;
class Texture;

class SceneRunner {
 public:
  static SceneRunner& getInstance();

  // The view: the renderer the runner draws with (set by the host or the game).
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  Renderer* getRenderer() const { return renderer_; }
  Size getWinSize() const;
  Size getVisibleSize() const { return getWinSize(); }
  Vec2 convertToGL(Vec2 pointInView) const;

  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  void setAnimationInterval(double seconds) { interval_ = seconds; }

  // Real time (see above); off until asked for, and again after reset().
  static constexpr double kMaxCatchUpSeconds = 0.25;
  void setRealTimeClock(bool on);
  bool isRealTimeClock() const { return realTime_; }
  // Where real time comes from, in seconds (tests); null: SDL's performance counter.
  void setRealTimeSource(std::function<double()> now) { realNow_ = std::move(now); }
  double getAnimationInterval() const { return interval_; }

  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return running_; }
  // True from the moment a switch away from the running scene is requested until the
  // switch happens, for `node` in that scene: its timers and touches no longer fire, so
  // nothing of a scene is heard after the button that left it.
  bool isLeaving(const Node* node) const;
  size_t getSceneStackSize() const { return stack_.size(); }

  // Background/foreground: while stopped, step() advances nothing.
  void stopAnimation() { animating_ = false; }
  void startAnimation() {
    animating_ = true;
    realLast_ = -1;  // the time it stood still is not made up
  }
  bool isAnimating() const { return animating_; }

  // One frame. Returns false once end() was requested.
  bool step();
  void end() { ended_ = true; }
  bool hasEnded() const { return ended_; }
  double getTotalTime() const { return totalTime_; }
  long getFrameCount() const { return frames_; }

  // Headless: draw the next frame even though nothing asked for it.
  void requestDraw() { drawRequested_ = true; }
  void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
  // The colour each frame starts from, and so of the bars around a view whose shape
  // differs from the window's (black unless set).
  void setClearColour(uint8_t r, uint8_t g, uint8_t b) { clearColour_ = {r, g, b}; }
  // Work to run after the next frame's draw (render-texture saves, screenshots).
  void addPostDrawTask(std::function<void()> task) { postDraw_.push_back(std::move(task)); }
  // This frame only: the view shows `picture` — the running scene just drawn into a
  // texture of the view's size, e.g. a photo — with `over` (a node of that scene left
  // out of the picture) drawn on top, instead of drawing the whole scene a second time.
  // Pixel for pixel what the scene would draw, where the picture is opaque and nothing
  // of the scene above `over` covers it; what moves after the picture was drawn shows
  // from the next frame. Dropped when the scene changes first.
  void drawFrameFromPicture(Texture* picture, Node* over);

  // An overlay (a message on show): a node drawn over every scene, outside them, until
  // hideOverlay() or until `seconds` of the game's time have passed (fading in and out).
  // A press while it shows hides it; when `onIt` says the press (view point) is on the
  // overlay, that touch goes no further, otherwise it reaches the scene as usual. A new
  // overlay replaces the one on show.
  void showOverlay(Node* node, double seconds, std::function<bool(Vec2 pointInView)> onIt);
  void hideOverlay();
  Node* getOverlay() const { return overlay_.get(); }

  // Touch input in view points (origin top-left); delivered at the start of the next
  // frame, in order.
  void queueTouch(TouchPhase phase, int id, Vec2 pointInView);

  // Drops every scene and resets the clock (tests, orderly exit).
  void reset();

 private:
  SceneRunner() = default;
  void switchToPendingScene();
  int intervalsDue();
  void tick();
  void deliverTouches();
  void draw();

  Renderer* renderer_ = nullptr;
  std::vector<RefPtr<Scene>> stack_;
  Scene* running_ = nullptr;
  RefPtr<Scene> next_;
  bool pendingPush_ = false;
  bool displayStats_ = false;
  bool animating_ = true;
  bool ended_ = false;
  bool drawRequested_ = false;
  bool drawEveryFrame_ = true;
  std::array<uint8_t, 3> clearColour_{0, 0, 0};
  struct FramePicture {
    RefPtr<Texture> picture;
    RefPtr<Node> over;
    Scene* scene = nullptr;  // the running scene it was drawn from
  } framePicture_;
  double interval_ = 1.0 / 60.0;
  double totalTime_ = 0.0;
  double clockBase_ = 0.0;      // time and frame where the current interval began
  long clockBaseFrame_ = 0;
  double clockInterval_ = 0.0;
  long frames_ = 0;
  bool realTime_ = false;
  std::function<double()> realNow_;
  double realLast_ = -1;  // real time of the last step (-1: none since the clock started)
  double realOwed_ = 0;   // real time not yet run as intervals
  std::vector<std::function<void()>> postDraw_;

  struct QueuedTouch {
    TouchPhase phase;
    int id;
    Vec2 point;
  };
  std::vector<QueuedTouch> touchQueue_;
  std::vector<RefPtr<Touch>> activeTouches_;
  bool overlayTakes(const QueuedTouch& q);
  void fadeOverlay();
  RefPtr<Node> overlay_;
  double overlayFrom_ = 0, overlayUntil_ = 0;
  std::function<bool(Vec2)> overlayOnIt_;
  std::vector<int> overlayTouches_;  // touches that pressed the overlay: heard by nobody
};

}  // namespace engine
