// Input — touches, the all-at-once touch listener and the event dispatcher.
//
// A mouse is one finger (id 0); SDL touch-screen fingers are touches too. Each touch
// has a location in the view (points, origin top-left, as the window reports it);
// getLocation() gives it in GL coordinates (origin bottom-left).
// Dispatch of each touch phase: button menus get first refusal (a touch that begins
// on a visible button of a visible menu belongs to that menu for its whole life),
// then every enabled all-at-once listener whose node is running gets the remaining
// touches of the event, topmost node first. A listener follows one finger at a time:
// the first unclaimed touch that begins while it holds none is its own until that touch
// ends or is cancelled, and other fingers pass it by meanwhile (so a second finger
// never takes what the first one drags). A listener lives as long as its node
// stays in the running scene; menus and listeners of a scene that is leaving (a switch
// was requested, SceneRunner::isLeaving) get nothing more. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Menu;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch : public Ref {
 public:
  Touch(int id, Vec2 locationInView) : id_(id), location_(locationInView), start_(locationInView) {}
  int getId() const { return id_; }
  Vec2 getLocationInView() const { return location_; }
  Vec2 getPreviousLocationInView() const { return previous_; }
  Vec2 getStartLocationInView() const { return start_; }
  Vec2 getLocation() const;  // GL coordinates
  void moveTo(Vec2 locationInView) { previous_ = location_; location_ = locationInView; }

 private:
  int id_;
  Vec2 location_, previous_, start_;
};

class Event;  // reserved for future use; handlers receive null

using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

class EventListenerTouchAllAtOnce : public Ref {
 public:
  static constexpr int kNoFinger = -1;
  static EventListenerTouchAllAtOnce* create();
  EventListenerTouchAllAtOnce() = default;  // use create()
  TouchesCallback onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  Node* getNode() const { return node_; }

 private:
  friend class EventDispatcher;
  Node* node_ = nullptr;
  int finger_ = kNoFinger;  // the touch it follows
  bool enabled_ = true;
  bool removed_ = false;
};

class EventDispatcher {
 public:
  static EventDispatcher& getInstance();

  // The listener receives touches while `node` is running.
  void addEventListenerWithSceneGraphPriority(EventListenerTouchAllAtOnce* listener, Node* node);
  void removeEventListener(EventListenerTouchAllAtOnce* listener);
  void removeEventListenersForTarget(Node* node);
  size_t getListenerCount() const { return listeners_.size(); }

  // Button menus register themselves here.
  void addMenu(Menu* menu);
  void removeMenu(Menu* menu);

  // Delivers one phase of the given touches (the backend and the automation call this).
  void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
  // Forgets every touch in flight (scene switches).
  void cancelAllTouches();

 private:
  // The topmost menu that takes a beginning touch, or null.
  Menu* menuTaking(Touch* touch);
  // Menus first: returns the touches no menu took or holds.
  std::vector<Touch*> offerToMenus(TouchPhase phase, const std::vector<Touch*>& touches);
  // Then the touch listeners, topmost first, each hearing only its own finger.
  void offerToListeners(TouchPhase phase, const std::vector<Touch*>& unclaimed);

  std::vector<RefPtr<EventListenerTouchAllAtOnce>> listeners_;
  std::vector<Menu*> menus_;
  struct Claim {
    int touchId;
    Menu* menu;
  };
  std::vector<Claim> claims_;
};

}  // namespace engine
