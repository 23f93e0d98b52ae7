// Actions — timed changes of a node: move, scale, fade, rotate, delay, sequence,
// spawn, repeat, remove-self, call-back and frame animation.
//
// An action is run on one node (Node::runAction) and advanced by the ActionManager by
// the frame interval while the node is running. Time left over when an action ends
// inside a frame passes on to the next action of a sequence or repetition, so long
// chains stay exact on the virtual clock. Stopping an action (or all of a node's)
// detaches it at once; a stopped action is never stepped again, even within the
// frame that stopped it. Units: seconds, points, degrees (clockwise), opacity 0–255.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Animation;

class Action : public Ref {
 public:
  // Binds the action to its node and resets its clock.
  virtual void startWithTarget(Node* target);
  // Advances by dt; returns the part of dt that was not needed (when done).
  virtual float step(float dt) = 0;
  virtual bool isDone() const = 0;
  // Detaches from the node.
  virtual void stop();
  virtual float getDuration() const { return 0.0f; }
  Node* getTarget() const { return target_; }
  bool isStopped() const { return stopped_; }
  virtual const char* getTypeName() const = 0;

 protected:
  Node* target_ = nullptr;  // non-owning; the node retains its actions
  bool stopped_ = false;
};

// An action with a duration: update(t) gets t from 0 to 1.
class ActionInterval : public Action {
 public:
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  bool isDone() const override { return done_; }
  float getDuration() const override { return duration_; }

  explicit ActionInterval(float duration) : duration_(duration < 0 ? 0 : duration) {}

 protected:
  virtual void update(float t) = 0;
  float duration_;
  double elapsed_ = 0.0;
  bool done_ = false;
};

class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float duration, Vec2 position);
  const char* getTypeName() const override { return "MoveTo"; }
  void startWithTarget(Node* target) override;

  MoveTo(float duration, Vec2 p) : ActionInterval(duration), end_(p) {}

 protected:
  void update(float t) override;
  Vec2 start_, end_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  const char* getTypeName() const override { return "ScaleTo"; }
  void startWithTarget(Node* target) override;

  ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}

 protected:
  void update(float t) override;
  float startX_ = 1, startY_ = 1, endX_, endY_;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  const char* getTypeName() const override { return "FadeTo"; }
  void startWithTarget(Node* target) override;

  FadeTo(float duration, uint8_t o) : ActionInterval(duration), end_(o) {}

 protected:
  void update(float t) override;
  uint8_t start_ = 255, end_;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  const char* getTypeName() const override { return "RotateBy"; }
  void startWithTarget(Node* target) override;

  RotateBy(float duration, float d) : ActionInterval(duration), delta_(d) {}

 protected:
  void update(float t) override;
  float start_ = 0, delta_;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  const char* getTypeName() const override { return "DelayTime"; }

  explicit DelayTime(float d) : ActionInterval(d) {}

 protected:
  void update(float) override {}
};

// Shows the frames of an animation one after another, `loops` times.
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  const char* getTypeName() const override { return "Animate"; }
  void startWithTarget(Node* target) override;
  Animation* getAnimation() const { return animation_.get(); }

  explicit Animate(Animation* animation);

 protected:
  void update(float t) override;
  RefPtr<Animation> animation_;
  int lastFrame_ = -1;
};

// Runs its actions one after another.
class Sequence : public Action {
 public:
  static Sequence* create(std::initializer_list<Action*> actions);
  static Sequence* create(const std::vector<Action*>& actions);
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  bool isDone() const override { return index_ >= actions_.size(); }
  void stop() override;
  float getDuration() const override;
  const char* getTypeName() const override { return "Sequence"; }

 private:
  std::vector<RefPtr<Action>> actions_;
  size_t index_ = 0;
  bool currentStarted_ = false;
};

// Runs its actions at the same time; done when the longest is.
class Spawn : public Action {
 public:
  static Spawn* create(std::initializer_list<Action*> actions);
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  bool isDone() const override;
  void stop() override;
  float getDuration() const override;
  const char* getTypeName() const override { return "Spawn"; }

 private:
  std::vector<RefPtr<Action>> actions_;
};

// Restarts its action whenever it ends, forever.
class RepeatForever : public Action {
 public:
  static RepeatForever* create(Action* action);
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  bool isDone() const override { return false; }
  void stop() override;
  const char* getTypeName() const override { return "RepeatForever"; }
  Action* getInnerAction() const { return inner_.get(); }

 private:
  RefPtr<Action> inner_;
};

// Runs its action `times` times.
class Repeat : public Action {
 public:
  static Repeat* create(Action* action, unsigned times);
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  bool isDone() const override { return count_ >= times_; }
  void stop() override;
  float getDuration() const override;
  const char* getTypeName() const override { return "Repeat"; }

 private:
  RefPtr<Action> inner_;
  unsigned times_ = 1;
  unsigned count_ = 0;
};

// Instant: removes the node from its parent (with clean-up by default).
class RemoveSelf : public Action {
 public:
  static RemoveSelf* create(bool cleanup = true);
  float step(float dt) override;
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;
  const char* getTypeName() const override { return "RemoveSelf"; }

 private:
  bool cleanup_ = true;
  bool done_ = false;
};

// Instant: calls a function.
class CallFunc : public Action {
 public:
  static CallFunc* create(std::function<void()> function);
  float step(float dt) override;
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;
  const char* getTypeName() const override { return "CallFunc"; }

 private:
  std::function<void()> function_;
  bool done_ = false;
};

// Advances the actions of every running node; owned by the scene runner.
class ActionManager {
 public:
  static ActionManager& getInstance();
  void update(float dt);
  // Bookkeeping called by Node.
  void addNode(Node* node);
  void removeNode(Node* node);
  // Actions currently attached to nodes (for statistics).
  size_t getActionCount() const;

 private:
  std::vector<Node*> nodes_;  // nodes with actions; null slots are compacted after update
  std::vector<RefPtr<Action>> scratch_;
  bool updating_ = false;
};

}  // namespace engine
