// Node — the scene graph.
//
// A node has a position (of its anchor point, in its parent's space), an anchor point
// (fraction of its content size, default centre), uniform or per-axis scale, a
// rotation in degrees (positive turns clockwise on screen), an opacity 0–255 that
// applies to this node only (it does not cascade to children), a visibility flag
// (a hidden node and its subtree are not drawn, but still have a bounding box and are
// still hit-tested by whoever asks), and a z-order among its siblings: lower draws
// first, ties keep the order of arrival.
//
// Lifecycle: a node is *running* while it belongs to the running scene (onEnter …
// onExit). Its actions, timers and touch listeners only advance or receive while it
// is running; cleanup() — done when a node is removed with clean-up or its scene is
// released — ends all of them for the node and its subtree. Parents retain their
// children; every other pointer to a node is non-owning.
// Units: points, degrees. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/TouchGroup.h"

namespace engine {

class Action;
class Renderer;

class Node : public Ref {
 public:
  static Node* create();
  ~Node() override;

  // ── hierarchy ────────────────────────────────────────────────────────────────
  void addChild(Node* child);                  // keeps the child's z-order
  void addChild(Node* child, int localZOrder);
  void removeChild(Node* child, bool cleanup = true);
  void removeFromParentAndCleanup(bool cleanup = true);
  void removeAllChildren();
  Node* getParent() const { return parent_; }
  // Children sorted by (z-order, order of arrival).
  const std::vector<Node*>& getChildren();
  size_t getChildrenCount() const { return children_.size(); }

  // ── transform ────────────────────────────────────────────────────────────────
  void setPosition(Vec2 position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setAnchorPoint(Vec2 anchor);
  Vec2 getAnchorPoint() const { return anchor_; }
  void setContentSize(Size size);
  Size getContentSize() const { return contentSize_; }
  void setScale(float scale);
  void setScale(float scaleX, float scaleY);
  void setScaleX(float scaleX);
  void setScaleY(float scaleY);
  float getScale() const { return scaleX_; }  // the horizontal one when they differ
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  void setRotation(float degrees);
  float getRotation() const { return rotation_; }

  // Node space → parent space.
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(Vec2 worldPoint) const;
  Vec2 convertToWorldSpace(Vec2 nodePoint) const;
  // Axis-aligned box of the content rectangle in the parent's space.
  Rect getBoundingBox() const;
  // The bounding box in world points.
  Rect getWorldBoundingBox() const;
  // The box a finger must hit, in world points: the world box, grown about its centre
  // to at least getMinTouchSize() in each direction (0, the default, leaves it as is),
  // and in a touch group shared out with its neighbours (engine/TouchGroup.h).
  // For pictures that must stay smaller than a small finger.
  void setMinTouchSize(float points) { minTouchSize_ = points; }
  float getMinTouchSize() const { return minTouchSize_; }
  Rect getGrownTouchBox() const;  // before any sharing
  Rect getTouchBox() const;
  // Joins (or changes its rule in) a touch group, which it keeps alive while a member.
  void joinTouchGroup(const std::shared_ptr<TouchGroup>& group, TouchGroup::Answers answers = {},
                      bool keepClear = false);
  // Whether it answers a touch now, by its group's rule (outside a group: yes).
  bool answersTouch() const { return !touchGroup_ || touchGroup_->answers(this); }

  // ── appearance ───────────────────────────────────────────────────────────────
  void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getOpacity() const { return opacity_; }
  void setVisible(bool visible) { visible_ = visible; }
  bool isVisible() const { return visible_; }
  // Visible, and so are all its ancestors.
  bool isVisibleInTree() const;
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }

  // ── lifecycle ────────────────────────────────────────────────────────────────
  virtual bool init() { return true; }
  virtual void onEnter();
  virtual void onExit();
  bool isRunning() const { return running_; }
  // Ends actions, timers and listeners of this node and its subtree.
  virtual void cleanup();

  // ── actions ──────────────────────────────────────────────────────────────────
  // Runs an action on this node (retained by the node until it ends or is stopped).
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  size_t getNumberOfRunningActions() const;
  // Type names of the running actions, in the order they were run (dumps).
  std::vector<std::string> getRunningActionTypes() const;

  // ── timers ───────────────────────────────────────────────────────────────────
  using TimerCallback = std::function<void(float)>;
  // Repeating: first call one interval after the node starts running.
  void schedule(TimerCallback callback, float interval, const std::string& key);
  // One-shot after `delay`; scheduling a key that is still pending adds nothing.
  void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;

  // ── drawing ──────────────────────────────────────────────────────────────────
  // Draws this node and its subtree; `parentTransform` maps the parent's space to
  // the target.
  void visit(Renderer& renderer, const AffineTransform& parentTransform);
  // Draws with the current renderer at the node's place in the world (render textures).
  void visit();
  // Type name for dumps ("Node", "Sprite", …) and the picture shown, if any.
  virtual const char* getTypeName() const { return "Node"; }
  virtual std::string getPictureName() const { return {}; }

 protected:
  Node();
  virtual void draw(Renderer& renderer, const AffineTransform& transform) {}

 private:
  friend class ActionManager;
  void sortChildren();
  void detachChild(Node* child, bool cleanup);

  Node* parent_ = nullptr;
  std::vector<Node*> children_;  // retained
  bool childrenSorted_ = true;
  uint64_t orderOfArrival_ = 0;

  Vec2 position_;
  Vec2 anchor_{0.5f, 0.5f};
  Size contentSize_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  float rotation_ = 0.0f;
  uint8_t opacity_ = 255;
  bool visible_ = true;
  float minTouchSize_ = 0;
  std::shared_ptr<TouchGroup> touchGroup_;
  int localZOrder_ = 0;
  bool running_ = false;
  std::string name_;

  std::vector<RefPtr<Action>> actions_;
  bool inActionManager_ = false;
  int timerCount_ = 0;
  friend class Scheduler;
};

}  // namespace engine
