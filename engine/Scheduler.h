// Scheduler — repeating and one-shot callbacks bound to nodes.
//
// A timer counts only while its node is running, so a repeating callback's first call
// comes one interval after the node starts running (interval 0: every frame, from the
// first frame after). A one-shot fires once after its delay. Timers are keyed per node;
// scheduling a key that is still pending adds nothing. Everything of a node ends when
// the node is cleaned up (it left the running scene); from the moment a switch away
// from its scene is requested, its timers neither count nor fire (SceneRunner::isLeaving),
// also later in the same update. Timers fire in the order they were scheduled. Units: seconds. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
 public:
  static Scheduler& getInstance();

  void schedule(Node* target, std::function<void(float)> callback, float interval,
                bool once, const std::string& key);
  void unschedule(Node* target, const std::string& key);
  void unscheduleAllForTarget(Node* target);
  bool isScheduled(const Node* target, const std::string& key) const;
  void update(float dt);

  // Timers are numbered in the order they are scheduled; this is the number the next
  // one gets.
  uint64_t nextTimerSerial() const { return nextSerial_; }
  // Until clearBarrier(): before the first callback of a timer numbered `serial` or
  // later, `wait` runs, once (a picture still being saved, which such a timer may read).
  void setBarrier(uint64_t serial, std::function<void()> wait);
  void clearBarrier() { barrier_ = nullptr; }
  size_t getTimerCount() const;

 private:
  struct Timer {
    Node* target;
    std::string key;
    std::function<void(float)> callback;
    double interval;
    double elapsed;
    bool once;
    bool dead;
    uint64_t serial;
  };
  std::vector<std::unique_ptr<Timer>> timers_;  // stable while callbacks schedule more
  bool updating_ = false;
  uint64_t nextSerial_ = 1;
  uint64_t barrierSerial_ = 0;
  std::function<void()> barrier_;
};

}  // namespace engine
