// Touch groups: how the grown touch boxes of neighbouring pictures share the space —
// halfway between two pictures, out of a button that keeps clear, untouched where the
// pictures themselves overlap, grown back on the far side to keep the minimum, and only
// against neighbours that answer now.
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "engine/TouchGroup.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::TouchGroup;
using engine_test::EngineTest;

class TouchGroupTest : public EngineTest {};

struct Member {
  Rect picture;  // world points (the parent sits at the origin, unscaled)
  bool keepClear = false;
  bool answers = true;
};

// A node with the member's picture box, in the group, under `root`.
Node* addMember(Node* root, const std::shared_ptr<TouchGroup>& group, const Member& m) {
  Node* node = Node::create();
  node->setContentSize(m.picture.size);
  node->setPosition(m.picture.getMidX(), m.picture.getMidY());
  node->setMinTouchSize(48);
  const bool answers = m.answers;
  const TouchGroup::Answers rule = [answers] { return answers; };
  node->joinTouchGroup(group, rule, m.keepClear);
  root->addChild(node);
  return node;
}

struct GroupCase {
  const char* name;
  std::vector<Member> members;
  Rect firstTouchBox;  // what the first member's touch box becomes
};

TEST_F(TouchGroupTest, NeighboursShareTheSpaceBetweenThem) {
  const GroupCase cases[] = {
      {"alone: grown about its centre", {{Rect(0, 0, 20, 20)}}, Rect(-14, -14, 48, 48)},
      {"a neighbour far off changes nothing", {{Rect(0, 0, 20, 20)}, {Rect(100, 0, 20, 20)}}, Rect(-14, -14, 48, 48)},
      // Pictures 10 apart: the line at 25; cut to 39 wide, it grows left to 48.
      {"halfway, regrown on the far side", {{Rect(0, 0, 20, 20)}, {Rect(30, 0, 20, 20)}}, Rect(-23, -14, 48, 48)},
      {"halfway from the other side", {{Rect(30, 0, 20, 20)}, {Rect(0, 0, 20, 20)}}, Rect(25, -14, 48, 48)},
      // Apart by 5 across and 15 up: the wider gap (up) takes the line, at 27.5.
      {"across the wider gap", {{Rect(0, 0, 20, 20)}, {Rect(25, 35, 20, 20)}}, Rect(-14, -20.5f, 48, 48)},
      {"both cut: no room to grow",
       {{Rect(30, 0, 20, 20)}, {Rect(0, 0, 20, 20)}, {Rect(60, 0, 20, 20)}},
       Rect(25, -14, 30, 48)},
      {"pictures that overlap keep their boxes", {{Rect(0, 0, 20, 20)}, {Rect(15, 0, 20, 20)}}, Rect(-14, -14, 48, 48)},
      // A button 50 wide from x 30: cut back to its edge, grown left to 48.
      {"out of a button that keeps clear",
       {{Rect(0, 0, 20, 20)}, {Rect(30, -15, 50, 50), true}},
       Rect(-18, -14, 48, 48)},
      // The cut that keeps the most of it: below the button, not beside it.
      {"the side that keeps the most", {{Rect(0, 0, 60, 60)}, {Rect(40, 50, 50, 50), true}}, Rect(0, 0, 60, 50)},
      {"a button that keeps clear is never cut",
       {{Rect(30, -15, 50, 50), true}, {Rect(0, 0, 20, 20)}},
       Rect(30, -15, 50, 50)},
      {"a neighbour that does not answer",
       {{Rect(0, 0, 20, 20)}, {Rect(30, 0, 20, 20), false, false}},
       Rect(-14, -14, 48, 48)},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* root = Node::create();
    root->setPosition(0, 0);
    root->setAnchorPoint({0, 0});
    auto group = std::make_shared<TouchGroup>();
    std::vector<Node*> nodes;
    for (const Member& m : c.members) nodes.push_back(addMember(root, group, m));
    EXPECT_EQ(nodes.front()->getTouchBox(), c.firstTouchBox);
    EXPECT_EQ(nodes.back()->answersTouch(), c.members.back().answers);
  }
}

TEST_F(TouchGroupTest, ANodeLeavesItsGroupWhenItGoes) {
  auto group = std::make_shared<TouchGroup>();
  Node* root = Node::create();
  root->retain();  // kept through the drain below
  Node* first = addMember(root, group, {Rect(0, 0, 20, 20)});
  Node* second = addMember(root, group, {Rect(30, 0, 20, 20)});
  EXPECT_EQ(first->getTouchBox(), Rect(-23, -14, 48, 48));
  root->removeChild(second);
  engine::drainAutoreleasePool();  // gone: the first has the space to itself again
  EXPECT_EQ(first->getTouchBox(), Rect(-14, -14, 48, 48));
  root->release();
}

}  // namespace
