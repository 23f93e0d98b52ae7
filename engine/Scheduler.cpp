/*
 * Keeps the timers of all nodes in one list and fires the due ones from update(), in list order.
 * Callbacks may schedule or unschedule during that walk, so removal then only marks a timer dead,
 * and the list is compacted once the walk is over. Each node's timerCount_ follows its live
 * timers, going up when one is added and down when one is marked dead.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/SceneRunner.h"

namespace engine {

Scheduler& Scheduler::getInstance() {
  static Scheduler* instance = new Scheduler();
  return *instance;
}

void Scheduler::schedule(Node* target, std::function<void(float)> callback, float interval,
                         bool once, const std::string& key) {
  // The pending timer also keeps its old callback; the new one is dropped. Dead timers don't
  // count, so a one-shot may schedule its own key again from inside its callback.
  for (auto& timer : timers_) {
    if (!timer->dead && timer->target == target && timer->key == key) {
      // Already pending: a one-shot keeps its original time; a repeating timer takes
      // the new interval and keeps counting.
      if (!once) timer->interval = std::max(0.0f, interval);
      return;
    }
  }
  timers_.push_back(
      std::make_unique<Timer>(Timer{target, key, std::move(callback), std::max(0.0, static_cast<double>(interval)), 0.0,
                                    once, false, nextSerial_++}));
  ++target->timerCount_;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  for (auto& timer : timers_) {
    if (!timer->dead && timer->target == target && timer->key == key) {
      timer->dead = true;
      --target->timerCount_;
    }
  }
  // Erasing during update() would shift the indexes it walks and free the timer whose callback is
  // still running.
  if (!updating_) std::erase_if(timers_, [](const auto& t) { return t->dead; });
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  for (auto& timer : timers_) {
    if (!timer->dead && timer->target == target) {
      timer->dead = true;
      --target->timerCount_;
    }
  }
  if (!updating_) std::erase_if(timers_, [](const auto& t) { return t->dead; });
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
    return !t->dead && t->target == target && t->key == key;
  });
}

void Scheduler::setBarrier(uint64_t serial, std::function<void()> wait) {
  barrierSerial_ = serial;
  barrier_ = std::move(wait);
}

void Scheduler::update(float dt) {
  updating_ = true;
  const SceneRunner& runner = SceneRunner::getInstance();
  // Timers scheduled by callbacks start counting next frame.
  size_t count = timers_.size();
  for (size_t i = 0; i < count; ++i) {
    Timer* timer = timers_[i].get();
    if (timer->dead || !timer->target->isRunning() || runner.isLeaving(timer->target)) continue;
    timer->elapsed += dt;
    // Tolerance: 90 frames of 1/60 s make 1.5 s, not 1.5 s minus a rounding error.
    if (timer->elapsed + 1e-6 < timer->interval) continue;
    // The callback may drop the last other reference to the node.
    RefPtr<Node> keepAlive(timer->target);
    if (barrier_ && timer->serial >= barrierSerial_) {
      // Moved out and cleared before the call, so the wait runs once and may set a new barrier
      // itself.
      std::function<void()> wait = std::move(barrier_);
      barrier_ = nullptr;
      wait();
      if (timer->dead) continue;  // the wait's completions may have unscheduled it
    }
    if (timer->once) {
      // Marked dead first, so that the callback sees the key as free.
      timer->dead = true;
      --timer->target->timerCount_;
      timer->callback(static_cast<float>(timer->elapsed));
      continue;
    }
    float sinceLast = static_cast<float>(timer->elapsed);
    // The surplus carries over: at interval 1.0, an elapsed 1.25 fires once and leaves 0.25. The
    // floor of 0 covers a timer that fired early within the tolerance.
    timer->elapsed = timer->interval > 0 ? std::max(0.0, timer->elapsed - timer->interval) : 0.0;
    timer->callback(sinceLast);
  }
  updating_ = false;
  std::erase_if(timers_, [](const auto& t) { return t->dead; });
}

size_t Scheduler::getTimerCount() const {
  return std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->dead; });
}

}  // namespace engine
