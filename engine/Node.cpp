/*
 * Keeps a tree of nodes in which a parent holds a reference to each child and the child points
 * back without one. Entering and leaving the running scene spreads from a node down through its
 * children, and a removed child goes through exit, optional cleanup and release in that order.
 * Transforms are worked out afresh from position, anchor, scale and rotation whenever asked for,
 * climbing the parents for world coordinates. Child order is sorted lazily, when it is read or
 * drawn. Actions, timers and touch listeners are registered with shared managers, which must
 * forget a node before it goes.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"

namespace engine {
namespace {
// One counter serves all nodes, so no two siblings share an arrival number and equal z-orders
// still have a definite order.
uint64_t nextOrderOfArrival = 1;
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
}  // namespace

Node::Node() = default;

Node* Node::create() {
  Node* node = new Node();
  node->init();
  node->autorelease();
  return node;
}

Node::~Node() {
  if (touchGroup_) touchGroup_->remove(this);
  // A child may outlive this node through another reference, so its parent pointer is cleared
  // before the release.
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
  for (auto& action : actions_) action->stop();
  actions_.clear();
  if (inActionManager_) ActionManager::getInstance().removeNode(this);
  if (timerCount_ > 0) Scheduler::getInstance().unscheduleAllForTarget(this);
  EventDispatcher::getInstance().removeEventListenersForTarget(this);
}

// ── hierarchy ────────────────────────────────────────────────────────────────

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
  if (!child) {
    log("Node::addChild: a null child was given; nothing added");
    return;
  }
  if (child->parent_) {
    log("Node::addChild: the child already has a parent; nothing added");
    return;
  }
  if (child == this) {
    log("Node::addChild: a node cannot be its own child");
    return;
  }
  // This reference is given back in detachChild or in the destructor.
  child->retain();
  child->parent_ = this;
  child->localZOrder_ = localZOrder;
  child->orderOfArrival_ = nextOrderOfArrival++;
  children_.push_back(child);
  childrenSorted_ = false;
  // The child enters last, when its parent and its place in the list are already set for its
  // onEnter to use.
  if (running_) child->onEnter();
}

// Expects the child to be out of children_ already. Without cleanup its actions, timers and
// listeners stay, so it can be added again and carry on. The release comes last because it may
// delete the child.
void Node::detachChild(Node* child, bool cleanup) {
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  child->parent_ = nullptr;
  child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  detachChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren() {
  // Swapping the list out first means an onExit handler sees no children here, and a child it adds
  // lands in the new list and is kept.
  std::vector<Node*> old;
  old.swap(children_);
  for (Node* child : old) detachChild(child, true);
}

// Puts children in drawing order, back to front. For example, z 0 arrived 5th, z -1 arrived 9th
// and z 0 arrived 7th come out as the 9th, 5th, 7th.
void Node::sortChildren() {
  std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  childrenSorted_ = true;
}

// Returns the live list, so adding or removing children while looping over it invalidates the
// iterators.
const std::vector<Node*>& Node::getChildren() {
  if (!childrenSorted_) sortChildren();
  return children_;
}

void Node::setLocalZOrder(int z) {
  if (z == localZOrder_) return;
  localZOrder_ = z;
  // A re-sorted node counts as arriving now among equal z-orders.
  orderOfArrival_ = nextOrderOfArrival++;
  if (parent_) parent_->childrenSorted_ = false;
}

// ── transform ────────────────────────────────────────────────────────────────

void Node::setPosition(Vec2 position) { position_ = position; }
void Node::setAnchorPoint(Vec2 anchor) { anchor_ = anchor; }
void Node::setContentSize(Size size) { contentSize_ = size; }
void Node::setScale(float scale) { scaleX_ = scaleY_ = scale; }
void Node::setScale(float sx, float sy) {
  scaleX_ = sx;
  scaleY_ = sy;
}
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

AffineTransform Node::getNodeToParentTransform() const {
  // translate(position) · rotate(−rotation) · scale · translate(−anchor in points);
  // the minus turns positive degrees clockwise with y pointing up.
  float radians = -rotation_ * kDegreesToRadians;
  float cs = 1.0f, sn = 0.0f;
  if (rotation_ != 0.0f) {
    cs = std::cos(radians);
    sn = std::sin(radians);
  }
  float ax = anchor_.x * contentSize_.width;
  float ay = anchor_.y * contentSize_.height;
  AffineTransform t;
  t.a = cs * scaleX_;
  t.b = sn * scaleX_;
  t.c = -sn * scaleY_;
  t.d = cs * scaleY_;
  // Places the anchor point exactly on the position. With size 100 x 40, anchor (0.5, 0.5), scale
  // 2, no rotation and position (200, 100), ax is 50 and ay is 20, so the origin lands at (200 -
  // 100, 100 - 40) = (100, 60).
  t.tx = position_.x - (t.a * ax + t.c * ay);
  t.ty = position_.y - (t.b * ax + t.d * ay);
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor multiplies from the left, because its transform applies after those below it.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
  Rect local(0, 0, contentSize_.width, contentSize_.height);
  return getNodeToParentTransform().applyToRect(local);
}

Rect Node::getWorldBoundingBox() const {
  return parent_ ? parent_->getNodeToWorldTransform().applyToRect(getBoundingBox()) : getBoundingBox();
}

Rect Node::getTouchBox() const { return touchGroup_ ? touchGroup_->touchBoxOf(this) : getGrownTouchBox(); }

// A node is in one touch group at a time, so it leaves the old one first. Joining the same group
// again just passes the new answers to add. The group must not be null.
void Node::joinTouchGroup(const std::shared_ptr<TouchGroup>& group, TouchGroup::Answers answers, bool keepClear) {
  if (touchGroup_ && touchGroup_ != group) touchGroup_->remove(this);
  touchGroup_ = group;
  group->add(this, std::move(answers), keepClear);
}

// Grows each side to at least minTouchSize_ about the same centre, in world units. A 30 x 80 box
// with a minimum of 44 becomes 44 x 80, 7 wider on the left and on the right.
Rect Node::getGrownTouchBox() const {
  Rect box = getWorldBoundingBox();
  float w = std::max(box.size.width, minTouchSize_), h = std::max(box.size.height, minTouchSize_);
  return Rect(box.getMidX() - w / 2, box.getMidY() - h / 2, w, h);
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

// ── lifecycle ────────────────────────────────────────────────────────────────

void Node::onEnter() {
  // Set before the loop because addChild reads it to decide whether a newcomer enters. The loop
  // goes by index, since such an addition may reallocate the list.
  running_ = true;
  // Children added during onEnter of a sibling are entered by addChild itself.
  for (size_t i = 0; i < children_.size(); ++i)
    if (!children_[i]->running_) children_[i]->onEnter();
}

void Node::onExit() {
  // Cleared first, so that a child added by an exit handler is not entered.
  running_ = false;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->running_) children_[i]->onExit();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  EventDispatcher::getInstance().removeEventListenersForTarget(this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// ── actions ──────────────────────────────────────────────────────────────────

Action* Node::runAction(Action* action) {
  if (!action) {
    log("Node::runAction: a null action was given; nothing runs");
    return nullptr;
  }
  // An action serves one target at a time; the caller gets back the same action, still running
  // where it was.
  if (action->getTarget()) {
    log("Node::runAction: this %s already runs on a node; run a new one instead",
        action->getTypeName());
    return action;
  }
  actions_.emplace_back(action);
  action->startWithTarget(this);
  if (!inActionManager_) ActionManager::getInstance().addNode(this);
  return action;
}

void Node::stopAllActions() {
  for (auto& action : actions_) action->stop();
  actions_.clear();
}

void Node::stopAction(Action* action) {
  auto it = std::find_if(actions_.begin(), actions_.end(),
                         [action](const RefPtr<Action>& a) { return a.get() == action; });
  if (it == actions_.end()) return;
  // Erasing may drop the last reference, so this one keeps the action alive for its stop().
  RefPtr<Action> keep = *it;
  actions_.erase(it);
  keep->stop();
}

size_t Node::getNumberOfRunningActions() const { return actions_.size(); }

std::vector<std::string> Node::getRunningActionTypes() const {
  std::vector<std::string> types;
  for (const auto& action : actions_) types.emplace_back(action->getTypeName());
  return types;
}

// ── timers ───────────────────────────────────────────────────────────────────

void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
  Scheduler::getInstance().schedule(this, std::move(callback), interval, false, key);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
  Scheduler::getInstance().schedule(this, std::move(callback), delay, true, key);
}

void Node::unschedule(const std::string& key) { Scheduler::getInstance().unschedule(this, key); }

void Node::unscheduleAllCallbacks() {
  if (timerCount_ > 0) Scheduler::getInstance().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
  return Scheduler::getInstance().isScheduled(this, key);
}

// ── drawing ──────────────────────────────────────────────────────────────────

void Node::visit() {
  Renderer* renderer = Renderer::current();
  if (!renderer) return;
  // Starting from the parent's world transform draws the subtree where a full scene pass would put
  // it.
  visit(*renderer, parent_ ? parent_->getNodeToWorldTransform() : AffineTransform::identity());
}

// The transform is handed down, so no node climbs its parents while drawing. Children with
// negative z go behind the node's own drawing and the rest in front: with z -1, 0 and 3, the order
// is -1, the node, 0, 3. Hiding a node hides its whole subtree.
void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
  if (!visible_) return;
  AffineTransform transform = parentTransform * getNodeToParentTransform();
  if (!childrenSorted_) sortChildren();
  size_t i = 0;
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
    children_[i]->visit(renderer, transform);
  draw(renderer, transform);
  for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform);
}

}  // namespace engine
