#include "engine/SceneRunner.h"

#include <SDL.h>
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/PictureSaver.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Texture.h"
#include "engine/Trace.h"

namespace engine {
namespace {

// The class name of the scene's first child (the game's layer), for the trace.
std::string sceneName(Scene* scene) {
  // A scene without children is named by its own type. The demangled buffer comes from malloc,
  // hence free(); engine::Layer gives "Layer".
  Node* subject = scene;
  if (scene->getChildrenCount() > 0) subject = scene->getChildren().front();
  const char* mangled = typeid(*subject).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

SceneRunner& SceneRunner::getInstance() {
  static SceneRunner* instance = new SceneRunner();
  return *instance;
}

Size SceneRunner::getWinSize() const {
  return renderer_ ? renderer_->getViewSize() : Size(1024, 768);
}

Vec2 SceneRunner::convertToGL(Vec2 pointInView) const {
  return Vec2(pointInView.x, getWinSize().height - pointInView.y);
}

void SceneRunner::runWithScene(Scene* scene) {
  if (!scene) {
    log("SceneRunner::runWithScene: no scene given; nothing changes");
    return;
  }
  stack_.emplace_back(scene);
  pendingPush_ = true;
}

void SceneRunner::replaceScene(Scene* scene) {
  if (!scene) {
    log("SceneRunner::replaceScene: no scene given; the current scene stays");
    return;
  }
  if (stack_.empty()) {
    runWithScene(scene);
    return;
  }
  // A second request before the swap overwrites the first, whose scene is then never entered.
  next_ = scene;
}

bool SceneRunner::isLeaving(const Node* node) const {
  // With nothing running there is nothing to leave, so a first pending scene does not silence any
  // node.
  if (!running_ || !(next_ || pendingPush_)) return false;
  const Node* root = node;
  while (root->getParent()) root = root->getParent();
  return root == running_;
}

void SceneRunner::switchToPendingScene() {
  bool changed = false;
  if (next_) {
    // Holds the old scene through onExit() and cleanup(); overwriting the stack slot drops the
    // stack's own reference.
    RefPtr<Scene> old = stack_.back();
    // The top may be a pushed scene that was never entered; it is cleaned up without onExit(), and
    // the running scene below it exits further down.
    if (old.get() == running_) {
      running_->onExit();
      running_ = nullptr;
    }
    old->cleanup();
    stack_.back() = next_;
    next_ = RefPtr<Scene>();
    changed = true;
  }
  if (pendingPush_ || changed) {
    pendingPush_ = false;
    Scene* top = stack_.back().get();
    if (top != running_) {
      // A scene covered by a push exits but is not cleaned up, and it stays in stack_.
      if (running_) running_->onExit();
      running_ = top;
      // Touches in flight belong to the scene that saw them begin: the new scene
      // hears only presses that begin on it.
      EventDispatcher::getInstance().cancelAllTouches();
      activeTouches_.clear();
      trace::event("scene", {{"name", sceneName(top)}});
      top->onEnter();
    }
  }
}

void SceneRunner::showOverlay(Node* node, double seconds, std::function<bool(Vec2)> onIt) {
  overlay_ = node;
  overlayFrom_ = totalTime_;
  overlayUntil_ = totalTime_ + seconds;
  overlayOnIt_ = std::move(onIt);
  fadeOverlay();
}

void SceneRunner::hideOverlay() {
  overlay_ = RefPtr<Node>();
  overlayOnIt_ = nullptr;
}

// A quarter of a second in, half a second out.
void SceneRunner::fadeOverlay() {
  if (!overlay_) return;
  const double in = (totalTime_ - overlayFrom_) / 0.25, out = (overlayUntil_ - totalTime_) / 0.5;
  overlay_->setOpacity(static_cast<uint8_t>(255 * std::clamp(std::min(in, out), 0.0, 1.0)));
}

// Whether the overlay takes this touch (and so the scene hears nothing of it). A press
// hides the overlay whether or not it was on it.
bool SceneRunner::overlayTakes(const QueuedTouch& q) {
  auto taken = std::find(overlayTouches_.begin(), overlayTouches_.end(), q.id);
  if (q.phase != TouchPhase::Began) {
    if (taken == overlayTouches_.end()) return false;
    if (q.phase != TouchPhase::Moved) overlayTouches_.erase(taken);
    return true;
  }
  if (taken != overlayTouches_.end()) overlayTouches_.erase(taken);  // its release was lost
  if (!overlay_) return false;
  const bool onIt = overlayOnIt_ && overlayOnIt_(q.point);
  hideOverlay();
  if (onIt) overlayTouches_.push_back(q.id);
  return onIt;
}

void SceneRunner::queueTouch(TouchPhase phase, int id, Vec2 pointInView) {
  touchQueue_.push_back({phase, id, pointInView});
}

void SceneRunner::deliverTouches() {
  if (touchQueue_.empty()) return;
  std::vector<QueuedTouch> queue;
  queue.swap(touchQueue_);
  for (const QueuedTouch& q : queue) {
    auto it = std::find_if(activeTouches_.begin(), activeTouches_.end(),
                           [&](const RefPtr<Touch>& t) { return t->getId() == q.id; });
    Vec2 gl = convertToGL(q.point);
    const char* phaseName = q.phase == TouchPhase::Began ? "began"
                            : q.phase == TouchPhase::Moved ? "moved"
                            : q.phase == TouchPhase::Ended ? "ended" : "cancelled";
    if (q.phase == TouchPhase::Began) {
      if (it != activeTouches_.end()) {
        // A lost "up": end the old press as cancelled, so the menu that holds it lets
        // go and listeners do not see two presses of one finger.
        RefPtr<Touch> lost = *it;
        activeTouches_.erase(it);
        trace::event("touch", {{"phase", "cancelled"}, {"x", gl.x}, {"y", gl.y}});
        EventDispatcher::getInstance().dispatchTouches(TouchPhase::Cancelled, {lost.get()});
      }
      RefPtr<Touch> touch(makeAutoreleased<Touch>(q.id, q.point));
      activeTouches_.push_back(touch);
      trace::event("touch", {{"phase", phaseName}, {"x", gl.x}, {"y", gl.y}});
      if (!overlayTakes(q)) EventDispatcher::getInstance().dispatchTouches(q.phase, {touch.get()});
      continue;
    }
    if (it == activeTouches_.end()) continue;  // moves without a press
    RefPtr<Touch> touch = *it;
    touch->moveTo(q.point);
    if (q.phase != TouchPhase::Moved) activeTouches_.erase(it);
    trace::event("touch", {{"phase", phaseName}, {"x", gl.x}, {"y", gl.y}});
    if (!overlayTakes(q)) EventDispatcher::getInstance().dispatchTouches(q.phase, {touch.get()});
  }
}

void SceneRunner::setRealTimeClock(bool on) {
  realTime_ = on;
  realLast_ = -1;
  realOwed_ = 0;
}

// How many intervals the real time since the last step holds. The first step after the
// clock (re)starts runs one. An interval is due a little early (a quarter) so that a
// 60 Hz screen whose frames come a fraction early still runs one every frame; what it
// took early is paid back from the next.
int SceneRunner::intervalsDue() {
  const double now =
      realNow_ ? realNow_()
               : static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  if (realLast_ < 0) {
    realLast_ = now;
    realOwed_ = 0;
    return 1;
  }
  realOwed_ += std::clamp(now - realLast_, 0.0, kMaxCatchUpSeconds);
  realLast_ = now;
  int due = 0;
  while (realOwed_ >= interval_ * 0.75) {
    realOwed_ -= interval_;
    ++due;
  }
  return due;
}

// One interval of the game's time: the pending scene, the touches, then timers and
// actions.
void SceneRunner::tick() {
  double dt = interval_;
  if (dt != clockInterval_) {
    clockBase_ = totalTime_;
    clockBaseFrame_ = frames_;
    clockInterval_ = dt;
  }
  trace::setClock(totalTime_, frames_ + 1);
  uint64_t firstTimerAfter = 0;
  if (pictureSavePending(firstTimerAfter) && (next_ || !touchQueue_.empty())) finishPictureSaves();
  switchToPendingScene();
  deliverTouches();
  // Timers and actions move time from T to T + dt: what they do happens at T + dt.
  ++frames_;
  // Whole frames times the interval: no rounding drift over long runs.
  totalTime_ = clockBase_ + (frames_ - clockBaseFrame_) * dt;
  trace::setClock(totalTime_, frames_);
  Scheduler& scheduler = Scheduler::getInstance();
  if (pictureSavePending(firstTimerAfter)) scheduler.setBarrier(firstTimerAfter, [] { finishPictureSaves(); });
  scheduler.update(static_cast<float>(dt));
  scheduler.clearBarrier();
  ActionManager::getInstance().update(static_cast<float>(dt));
  if (overlay_ && totalTime_ + 1e-9 >= overlayUntil_) hideOverlay();
  fadeOverlay();
}

bool SceneRunner::step() {
  // A picture saved in an earlier frame is on disk before anything of this frame that
  // may read it: headless (the same trace every run), before anything at all; in a
  // window, only before touches, a switch or a timer scheduled since the save was asked
  // for (tick()), so the encoder runs across the next frames (PictureSaver.h).
  if (renderer_ && !renderer_->isHeadless())
    collectPictureSaves();
  else
    finishPictureSaves();
  if (ended_) return false;
  if (!animating_) {
    realLast_ = -1;
    return true;
  }
  const int due = realTime_ ? intervalsDue() : 1;
  if (due == 0) return true;  // the screen is faster than the game's interval
  for (int i = 0; i < due && !ended_; ++i) tick();
  if (renderer_ && (drawEveryFrame_ || drawRequested_ || !renderer_->isHeadless())) draw();
  drawRequested_ = false;
  if (!postDraw_.empty()) {
    std::vector<std::function<void()>> tasks;
    tasks.swap(postDraw_);
    for (auto& task : tasks) task();
  }
  if (renderer_ && !renderer_->isHeadless()) renderer_->present();
  drainAutoreleasePool();
  return !ended_;
}

void SceneRunner::drawFrameFromPicture(Texture* picture, Node* over) {
  framePicture_ = {RefPtr<Texture>(picture), RefPtr<Node>(over), running_};
}

void SceneRunner::draw() {
  renderer_->resetStatistics();
  renderer_->clear(clearColour_[0], clearColour_[1], clearColour_[2], 255);
  FramePicture frame;
  std::swap(frame, framePicture_);
  if (frame.picture && running_ && frame.scene == running_) {
    renderer_->drawPicture(frame.picture.get());
    if (Node* parent = frame.over ? frame.over->getParent() : nullptr)
      frame.over->visit(*renderer_, parent->getNodeToWorldTransform());
  } else if (running_) {
    running_->visit(*renderer_, AffineTransform::identity());
  }
  if (overlay_) overlay_->visit(*renderer_, AffineTransform::identity());
  renderer_->flush();
}

void SceneRunner::reset() {
  finishPictureSaves();
  if (running_) running_->onExit();
  running_ = nullptr;
  for (auto& scene : stack_) scene->cleanup();
  stack_.clear();
  next_ = RefPtr<Scene>();
  pendingPush_ = false;
  touchQueue_.clear();
  activeTouches_.clear();
  hideOverlay();
  overlayTouches_.clear();
  postDraw_.clear();
  framePicture_ = {};
  EventDispatcher::getInstance().cancelAllTouches();
  totalTime_ = 0.0;
  frames_ = 0;
  clockBase_ = 0.0;
  clockBaseFrame_ = 0;
  ended_ = false;
  animating_ = true;
  setRealTimeClock(false);
  drainAutoreleasePool();
}

}  // namespace engine
