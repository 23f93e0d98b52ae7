// TouchGroup — tappable nodes of one screen that share the space between their touch
// areas, so that a finger near two of them means only one.
//
// A member's touch box starts as its world box grown about its centre to its minimum
// touch size (Node::setMinTouchSize). Against every other member that answers a touch
// now, where the two grown boxes would overlap:
//   - a member that keeps clear (Back, Next) is not entered: the box is cut back to its
//     edge on the side that keeps the most of the box;
//   - otherwise each gives up the overlap to the line halfway between the two pictures
//     (across the wider gap between them), so the nearer picture takes the touch; that
//     line never enters a member's own picture. Where the pictures themselves overlap
//     both keep their boxes: that overlap is the layout's.
// A box cut below the minimum on one side grows on the other side to keep it. Members
// that keep clear are never cut. Units: world points. Main thread only.
//
// For: the touch boxes of the buttons and pictures a child taps. Not for: deciding
// what a touch does — the scene's own touch tests still do that.
#pragma once

#include <functional>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class Node;

class TouchGroup {
 public:
  // Whether the member answers a touch now; an empty rule: whenever its parents show.
  using Answers = std::function<bool()>;

  // Adds the node (or changes its rule); the node keeps the group alive and leaves it
  // when it is destroyed (Node::joinTouchGroup does both).
  void add(Node* node, Answers answers, bool keepClear);
  void remove(const Node* node);
  // Forgets every member and rule (the screen that made them is going).
  void clear() { members_.clear(); }

  // Whether the member answers a touch now (a node outside the group always does).
  bool answers(const Node* node) const;
  Rect touchBoxOf(const Node* node) const;

 private:
  struct Member {
    Node* node;
    Answers answers;
    bool keepClear;
  };
  const Member* find(const Node* node) const;
  bool takesPart(const Member& member) const;
  std::vector<Member> members_;
};

}  // namespace engine
