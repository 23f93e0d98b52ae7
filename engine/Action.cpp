/*
 * Advances timed changes of nodes, frame by frame. ActionManager::update calls step on the actions
 * of its running nodes; an interval action turns the elapsed time into a fraction from 0 to 1 and
 * its update writes the blended value to the node. step returns the time it did not need, and the
 * sequence and the repeats pass that on to the next child or round. startWithTarget has to come
 * before step, since it captures the start values and resets progress, and stop clears the target.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

// ── base ─────────────────────────────────────────────────────────────────────

void Action::startWithTarget(Node* target) {
  target_ = target;
  stopped_ = false;
}

void Action::stop() {
  target_ = nullptr;
  stopped_ = true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0.0;
  done_ = false;
}

float ActionInterval::step(float dt) {
  // An action that is over uses no time, so the whole dt goes back to the caller.
  if (done_ || stopped_) return dt;
  elapsed_ += dt;
  // A hair of tolerance so that n frames of 1/60 s finish an n/60 s action exactly.
  if (elapsed_ + 1e-6 >= duration_) {
    // With a 0.5 s action at 0.48 s, a dt of 0.05 gives 0.53 and a leftover of 0.03. The tolerance
    // can end an action slightly early, where the difference is negative; max keeps the leftover
    // at 0.
    float leftover = static_cast<float>(std::max(0.0, elapsed_ - duration_));
    done_ = true;
    update(1.0f);
    return leftover;
  }
  // A zero duration does not reach this division: the test above already holds on the first step.
  update(static_cast<float>(elapsed_ / duration_));
  return 0.0f;
}

// ── move, scale, fade, rotate ────────────────────────────────────────────────

MoveTo* MoveTo::create(float duration, Vec2 position) {
  return makeAutoreleased<MoveTo>(duration, position);
}
void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read at the start, not in create, so a move inside a sequence sets out from where the earlier
  // actions left the node. The target must not be null.
  start_ = target->getPosition();
}
void MoveTo::update(float t) {
  // From x 100 to 300, t 0.25 gives 150. Working from start_ each time keeps rounding errors from
  // adding up.
  if (target_) target_->setPosition(start_ + (end_ - start_) * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) {
  return makeAutoreleased<ScaleTo>(duration, scale, scale);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  return makeAutoreleased<ScaleTo>(duration, sx, sy);
}
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
  if (!target_) return;
  if (t >= 1.0f)
    target_->setScale(endX_, endY_);  // land exactly, not a rounding error away
  else
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  return makeAutoreleased<FadeTo>(duration, opacity);
}
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getOpacity();
}
void FadeTo::update(float t) {
  // The subtraction is done in int, so fading down works: 255 to 0 at t 0.5 gives 127.5, and
  // adding 0.5 before floor rounds it to 128.
  if (target_) target_->setOpacity(static_cast<uint8_t>(std::floor(start_ + (end_ - start_) * t + 0.5f)));
}

RotateBy* RotateBy::create(float duration, float degrees) {
  return makeAutoreleased<RotateBy>(duration, degrees);
}
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}
void RotateBy::update(float t) {
  // delta_ is relative to the angle at the start, so each restart by a repeat turns the node
  // further from where it stands.
  if (target_) target_->setRotation(start_ + delta_ * t);
}

DelayTime* DelayTime::create(float duration) { return makeAutoreleased<DelayTime>(duration); }

// ── frame animation ──────────────────────────────────────────────────────────

Animate::Animate(Animation* animation)
    : ActionInterval(animation ? animation->getDuration() : 0.0f), animation_(animation) {}

// Without an animation the constructor sets the duration to 0, so the action ends on its first
// step.
Animate* Animate::create(Animation* animation) {
  if (!animation) log("Animate::create: no animation given; the action does nothing");
  return makeAutoreleased<Animate>(animation);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // -1 matches no frame index, so the first update after a restart sets its picture even if the
  // same one was shown last.
  lastFrame_ = -1;
  if (target && !dynamic_cast<Sprite*>(target))
    log("Animate: the %s it runs on is not a sprite; no frames are shown", target->getTypeName());
}

void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  if (!sprite || !animation_ || animation_->getFrames().empty()) return;
  const auto& frames = animation_->getFrames();
  size_t perLoop = frames.size();
  // A loop count of 0 is treated as 1 here, so total - 1 cannot wrap around.
  size_t total = perLoop * std::max(1u, animation_->getLoops());
  size_t index = t >= 1.0f ? total - 1 : static_cast<size_t>(t * total);
  // Rounding may lift a t just below 1 to total; min keeps the index within the last loop.
  index = std::min(index, total - 1) % perLoop;
  if (static_cast<int>(index) == lastFrame_) return;
  lastFrame_ = static_cast<int>(index);
  sprite->setDisplayFrame(frames[index].get());
}

// ── sequence ─────────────────────────────────────────────────────────────────

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
  return create(std::vector<Action*>(actions));
}

// Null entries are dropped. A sequence left empty is done from the start and its step returns the
// whole dt.
Sequence* Sequence::create(const std::vector<Action*>& actions) {
  Sequence* sequence = makeAutoreleased<Sequence>();
  for (Action* action : actions)
    if (action) sequence->actions_.emplace_back(action);
  return sequence;
}

// The children are not started here: each one starts when its turn comes, so it sees the node as
// its predecessors left it.
void Sequence::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  index_ = 0;
  currentStarted_ = false;
}

// With children of 0.1 s and 0.2 s, a dt of 0.25 ends the first, which returns 0.15, and the
// second then starts and uses that up in the same frame.
float Sequence::step(float dt) {
  float remaining = dt;
  while (index_ < actions_.size() && !stopped_) {
    Action* current = actions_[index_].get();
    if (!currentStarted_) {
      current->startWithTarget(target_);
      currentStarted_ = true;
    }
    remaining = current->step(remaining);
    if (stopped_) return 0.0f;  // the step stopped this sequence (e.g. remove-self)
    if (!current->isDone()) return 0.0f;
    // Makes the finished child let go of the node; startWithTarget clears its stopped state if the
    // sequence is run again.
    current->stop();
    ++index_;
    currentStarted_ = false;
  }
  return remaining;
}

void Sequence::stop() {
  // Only the child in progress needs stopping: finished ones were stopped in step, and later ones
  // have not started.
  if (index_ < actions_.size() && currentStarted_) actions_[index_]->stop();
  Action::stop();
}

float Sequence::getDuration() const {
  float total = 0;
  for (const auto& a : actions_) total += a->getDuration();
  return total;
}

// ── spawn ────────────────────────────────────────────────────────────────────

Spawn* Spawn::create(std::initializer_list<Action*> actions) {
  Spawn* spawn = makeAutoreleased<Spawn>();
  for (Action* action : actions)
    if (action) spawn->actions_.emplace_back(action);
  return spawn;
}

void Spawn::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  for (auto& a : actions_) a->startWithTarget(target);
}

// Each child gets the full dt. If two end in this frame with 0.07 and 0.02 left, the result is
// 0.02, the leftover of the one that ended last. Skipping finished children also keeps an instant
// from acting twice.
float Spawn::step(float dt) {
  float leftover = dt;
  for (auto& a : actions_) {
    if (stopped_) return 0.0f;
    if (a->isDone()) continue;
    leftover = std::min(leftover, a->step(dt));
  }
  return isDone() ? leftover : 0.0f;
}

bool Spawn::isDone() const {
  // True for an empty list, so an empty spawn is done at once.
  return std::all_of(actions_.begin(), actions_.end(), [](const RefPtr<Action>& a) { return a->isDone(); });
}

void Spawn::stop() {
  for (auto& a : actions_) a->stop();
  Action::stop();
}

float Spawn::getDuration() const {
  float longest = 0;
  for (const auto& a : actions_) longest = std::max(longest, a->getDuration());
  return longest;
}

// ── repeat ───────────────────────────────────────────────────────────────────

RepeatForever* RepeatForever::create(Action* action) {
  RepeatForever* repeat = makeAutoreleased<RepeatForever>();
  if (!action) log("RepeatForever::create: no action given; the repetition does nothing");
  repeat->inner_ = action;
  return repeat;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}

// With an inner action of 0.1 s, a dt of 0.25 completes two rounds and puts the last 0.05 into a
// third. The result is 0 throughout, as this action never ends and so has nothing to hand on.
float RepeatForever::step(float dt) {
  if (!inner_ || stopped_) return 0.0f;
  float remaining = dt;
  // A zero-length inner action would spin forever: run it at most once a frame.
  for (int rounds = 0; rounds < 1000; ++rounds) {
    remaining = inner_->step(remaining);
    if (stopped_ || !inner_->isDone()) return 0.0f;
    // Restarted before the time check, so the inner action is ready for the next frame even when
    // no time is left.
    inner_->startWithTarget(target_);
    if (remaining <= 0.0f || inner_->getDuration() <= 0.0f) return 0.0f;
  }
  return 0.0f;
}

void RepeatForever::stop() {
  if (inner_) inner_->stop();
  Action::stop();
}

Repeat* Repeat::create(Action* action, unsigned times) {
  Repeat* repeat = makeAutoreleased<Repeat>();
  if (!action) log("Repeat::create: no action given; the repetition does nothing");
  repeat->inner_ = action;
  repeat->times_ = times;
  return repeat;
}

void Repeat::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  count_ = 0;
  // With 0 times, isDone is already true and the inner action is not started.
  if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

float Repeat::step(float dt) {
  if (!inner_ || stopped_) return dt;
  float remaining = dt;
  while (count_ < times_) {
    remaining = inner_->step(remaining);
    if (stopped_) return 0.0f;
    if (!inner_->isDone()) return 0.0f;
    ++count_;
    // The last round is not followed by a restart, so the node keeps the final values and the
    // unused time is returned.
    if (count_ < times_) inner_->startWithTarget(target_);
  }
  return remaining;
}

void Repeat::stop() {
  if (inner_) inner_->stop();
  Action::stop();
}

float Repeat::getDuration() const { return inner_ ? inner_->getDuration() * times_ : 0.0f; }

// ── instants ─────────────────────────────────────────────────────────────────

RemoveSelf* RemoveSelf::create(bool cleanup) {
  RemoveSelf* action = makeAutoreleased<RemoveSelf>();
  action->cleanup_ = cleanup;
  return action;
}

void RemoveSelf::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

float RemoveSelf::step(float dt) {
  // Set before the removal, because that can stop this action and the sequence around it.
  done_ = true;
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
  return dt;
}

CallFunc* CallFunc::create(std::function<void()> function) {
  CallFunc* action = makeAutoreleased<CallFunc>();
  action->function_ = std::move(function);
  return action;
}

void CallFunc::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

float CallFunc::step(float dt) {
  done_ = true;
  // The function may stop actions or start new ones; the callers check for a stop after this step
  // returns.
  if (function_) function_();
  return dt;
}

// ── manager ──────────────────────────────────────────────────────────────────

ActionManager& ActionManager::getInstance() {
  // Allocated once and not destroyed, so it can still be reached while the program exits.
  static ActionManager* instance = new ActionManager();
  return *instance;
}

// Keeps a plain pointer without a reference and does not look for duplicates: a node listed twice
// would be stepped twice a frame.
void ActionManager::addNode(Node* node) {
  node->inActionManager_ = true;
  nodes_.push_back(node);
}

// During an update the slot is only nulled, since erasing it would shift the later nodes under the
// running index and one would be skipped.
void ActionManager::removeNode(Node* node) {
  node->inActionManager_ = false;
  auto it = std::find(nodes_.begin(), nodes_.end(), node);
  if (it == nodes_.end()) return;
  if (updating_)
    *it = nullptr;  // compacted after the update
  else
    nodes_.erase(it);
}

void ActionManager::update(float dt) {
  updating_ = true;
  // Nodes added during the update (actions run by callbacks) start next frame.
  size_t count = nodes_.size();
  // Goes by index, because an added node can make the vector reallocate and would invalidate
  // iterators.
  for (size_t n = 0; n < count; ++n) {
    Node* node = nodes_[n];
    if (!node || !node->isRunning() || node->actions_.empty()) continue;
    // A step may drop the last other reference to the node, which is still used below.
    RefPtr<Node> keepAlive(node);
    // Steps a copy, since an action may add to or remove from the node's own list. The copy also
    // holds references, so an action stopped in its own step outlives that step.
    scratch_.assign(node->actions_.begin(), node->actions_.end());
    for (const RefPtr<Action>& action : scratch_) {
      if (action->isStopped()) continue;  // stopped by an earlier action this frame
      action->step(dt);
      if (!action->isStopped() && action->isDone()) node->stopAction(action.get());
    }
    scratch_.clear();
  }
  updating_ = false;
  // Forget nodes that were destroyed or have no actions left.
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                              [](Node* node) {
                                // Null slots must be caught first, as the next test reads the
                                // node.
                                if (!node) return true;
                                if (!node->actions_.empty()) return false;
                                // Clears the flag as removeNode does, so that it matches the list.
                                node->inActionManager_ = false;
                                return true;
                              }),
               nodes_.end());
}

size_t ActionManager::getActionCount() const {
  size_t total = 0;
  // Slots can be null when this is called from an action during an update.
  for (Node* node : nodes_)
    if (node) total += node->actions_.size();
  return total;
}

}  // namespace engine
