/*
 * Routes touches to menus first and then to scene listeners, the topmost drawn node ahead of those
 * under it. A menu that accepts a beginning touch holds a claim on it, so the later phases of that
 * touch go to that menu and not to the listeners. Touches without a claim are offered to the
 * listeners, each of which follows one finger at a time. Handlers may change the registrations
 * while a dispatch runs, so the loops work on copies and check for removals.
 */
#include "engine/Input.h"

#include <algorithm>

#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"

namespace engine {
namespace {

// Position of each node in drawing order within the running scene (topmost = last).
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
  // Relies on the children being sorted by local z order, as the first loop stops at the first
  // child that is not negative. Children with z -1, 0 and 2 give: child -1, the node itself, child
  // 0, child 2, each with its own subtree in place.
  const auto& children = node->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(children[i], out);
  out.push_back(node);
  for (; i < children.size(); ++i) collectDrawOrder(children[i], out);
}

// Sorts `items` so that the one whose node draws on top comes first.
template <typename T, typename NodeOf>
void sortTopmostFirst(std::vector<T>& items, NodeOf nodeOf) {
  if (items.size() < 2) return;
  Scene* scene = SceneRunner::getInstance().getRunningScene();
  if (!scene) return;
  std::vector<Node*> order;
  collectDrawOrder(scene, order);
  auto rank = [&](Node* n) {
    auto it = std::find(order.begin(), order.end(), n);
    // A node outside the running scene ranks -1 and so sorts behind all those in it; the stable
    // sort keeps equal ranks in registration order.
    return it == order.end() ? -1 : static_cast<long>(it - order.begin());
  };
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return rank(nodeOf(a)) > rank(nodeOf(b)); });
}

}  // namespace

Vec2 Touch::getLocation() const { return SceneRunner::getInstance().convertToGL(location_); }

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  return makeAutoreleased<EventListenerTouchAllAtOnce>();
}

EventDispatcher& EventDispatcher::getInstance() {
  static EventDispatcher* instance = new EventDispatcher();
  return *instance;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchAllAtOnce* listener,
                                                             Node* node) {
  if (!listener || !node) return;
  listener->node_ = node;
  // Clears the mark left by an earlier removal, or dispatch would skip a listener that is
  // registered again.
  listener->removed_ = false;
  listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListenerTouchAllAtOnce* listener) {
  std::erase_if(listeners_, [&](const auto& l) {
    if (l.get() != listener) return false;
    // A dispatch in progress holds its own copy of the list, so erasing the entry is not enough;
    // this flag makes that loop pass over the listener.
    l->removed_ = true;
    return true;
  });
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
  if (listeners_.empty()) return;
  std::erase_if(listeners_, [&](const auto& l) {
    if (l->node_ != node) return false;
    l->removed_ = true;
    return true;
  });
}

void EventDispatcher::addMenu(Menu* menu) {
  if (std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) menus_.push_back(menu);
}

void EventDispatcher::removeMenu(Menu* menu) {
  std::erase(menus_, menu);
  // Drops the claims as well, since they hold the menu's pointer and later phases of the touch
  // would still be sent to it.
  std::erase_if(claims_, [&](const Claim& c) { return c.menu == menu; });
}

// Forgets the fingers without calling any cancel handler.
void EventDispatcher::cancelAllTouches() {
  claims_.clear();
  for (auto& listener : listeners_) listener->finger_ = EventListenerTouchAllAtOnce::kNoFinger;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
  std::vector<Touch*> unclaimed = offerToMenus(phase, touches);
  if (!unclaimed.empty() && !listeners_.empty()) offerToListeners(phase, unclaimed);
}

Menu* EventDispatcher::menuTaking(Touch* touch) {
  const SceneRunner& runner = SceneRunner::getInstance();
  std::vector<Menu*> menus = menus_;
  sortTopmostFirst(menus, [](Menu* m) { return static_cast<Node*>(m); });
  for (Menu* menu : menus) {
    // Compares pointers only, before the menu is used, because an earlier menu's handler may have
    // taken this one out.
    if (std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) continue;  // removed meanwhile
    if (runner.isLeaving(menu)) continue;
    RefPtr<Menu> keep(menu);
    if (menu->onTouchBegan(touch)) return menu;
  }
  return nullptr;
}

std::vector<Touch*> EventDispatcher::offerToMenus(TouchPhase phase, const std::vector<Touch*>& touches) {
  const SceneRunner& runner = SceneRunner::getInstance();
  std::vector<Touch*> unclaimed;
  for (Touch* touch : touches) {
    if (phase == TouchPhase::Began) {
      Menu* taker = menuTaking(touch);
      if (taker)
        claims_.push_back({touch->getId(), taker});
      else
        unclaimed.push_back(touch);
      continue;
    }
    auto claim = std::find_if(claims_.begin(), claims_.end(),
                              [&](const Claim& c) { return c.touchId == touch->getId(); });
    if (claim == claims_.end()) {
      unclaimed.push_back(touch);
      continue;
    }
    // Taken before the erase, which invalidates the iterator; it also keeps the menu alive through
    // its handler.
    RefPtr<Menu> menu(claim->menu);
    if (phase != TouchPhase::Moved) claims_.erase(claim);
    // The touch is dropped here, not passed on to the listeners, and an ending one has already
    // given up its claim.
    if (runner.isLeaving(menu.get())) continue;
    if (phase == TouchPhase::Moved) menu->onTouchMoved(touch);
    if (phase == TouchPhase::Ended) menu->onTouchEnded(touch);
    if (phase == TouchPhase::Cancelled) menu->onTouchCancelled(touch);
  }
  return unclaimed;
}

void EventDispatcher::offerToListeners(TouchPhase phase, const std::vector<Touch*>& unclaimed) {
  const SceneRunner& runner = SceneRunner::getInstance();
  // Handlers may add or remove listeners: work on a copy and skip removed ones.
  std::vector<RefPtr<EventListenerTouchAllAtOnce>> listeners = listeners_;
  sortTopmostFirst(listeners, [](const RefPtr<EventListenerTouchAllAtOnce>& l) { return l->getNode(); });
  for (auto& listener : listeners) {
    if (listener->removed_) continue;
    // The listener's own finger, if it is among these touches.
    std::vector<Touch*> own;
    for (Touch* touch : unclaimed) {
      // With touches 4 and 7 beginning together, a free listener takes 4 and leaves the loop, so
      // it ignores 7 until it is free and a new touch begins.
      if (phase == TouchPhase::Began && listener->finger_ == EventListenerTouchAllAtOnce::kNoFinger)
        listener->finger_ = touch->getId();
      if (touch->getId() == listener->finger_) {
        own.push_back(touch);
        break;
      }
    }
    if (own.empty()) continue;
    // An ending touch frees the listener even when it no longer hears it.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
      listener->finger_ = EventListenerTouchAllAtOnce::kNoFinger;
    if (!listener->enabled_ || !listener->node_ || !listener->node_->isRunning() || runner.isLeaving(listener->node_)) {
      // Undoes the binding made above, so a listener that cannot hear the start of a touch does
      // not follow it later.
      if (phase == TouchPhase::Began) listener->finger_ = EventListenerTouchAllAtOnce::kNoFinger;
      continue;
    }
    TouchesCallback* callback = nullptr;
    switch (phase) {
      case TouchPhase::Began: callback = &listener->onTouchesBegan; break;
      case TouchPhase::Moved: callback = &listener->onTouchesMoved; break;
      case TouchPhase::Ended: callback = &listener->onTouchesEnded; break;
      case TouchPhase::Cancelled: callback = &listener->onTouchesCancelled; break;
    }
    if (*callback) {
      // The handler may remove the node from the scene; this reference keeps it alive until the
      // call returns.
      RefPtr<Node> keep(listener->node_);
      (*callback)(own, nullptr);
    }
  }
}

}  // namespace engine
