// Scene graph: sibling order, bounding boxes in the parent's space, coordinate
// conversions, and what a sprite keeps when its picture changes.
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Sprite;
using engine::Vec2;
using engine_test::EngineTest;

// Builds small node trees and checks what the scene graph derives from them: the order of
// siblings, a sprite's box in its parent's space, points carried between node and world space, and
// visibility inherited from ancestors. Most cases are tables run through one loop, with the case
// name attached to failures. The sprite tests also change the picture of a sprite already set up
// and check which settings survive. Pictures are solid rectangles written by the fixture, so their
// sizes are known exactly.
class NodeTest : public EngineTest {};

// Joins the children's names in sorted order. The tests use one-letter names, so a whole order can
// be compared as one string such as "dbeac".
std::string childNames(Node* parent) {
  std::string names;
  for (Node* child : parent->getChildren()) names += child->getName();
  return names;
}

struct OrderCase {
  const char* name;
  std::vector<std::pair<int, std::string>> added;      // (z, name) in order of arrival
  std::vector<std::pair<std::string, int>> rezoned;    // setLocalZOrder afterwards, in order
  std::string expected;
};

// Siblings sort by z, and equal z falls back to arrival. A real change of z counts as a new
// arrival, while setting the same z again does not.
TEST_F(NodeTest, ChildrenSortByZOrderWithTiesInOrderOfArrival) {
  // In the mixed case d has -1, b and e have 0, a and c have 1, which gives "dbeac". In the case
  // that goes back to the old z, a moves to 5 and then to 0; it now arrives after b and c, so the
  // result is "bca".
  const OrderCase cases[] = {
      {"all equal keep arrival", {{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}}, {}, "abcd"},
      {"mixed z, ties by arrival", {{1, "a"}, {0, "b"}, {1, "c"}, {-1, "d"}, {0, "e"}}, {}, "dbeac"},
      {"raised node goes after its new equals", {{0, "a"}, {1, "b"}, {1, "c"}}, {{"a", 1}}, "bca"},
      {"lowered node goes after its new equals", {{0, "a"}, {0, "b"}, {1, "c"}}, {{"c", 0}}, "abc"},
      {"back to the old z arrives anew", {{0, "a"}, {0, "b"}, {0, "c"}}, {{"a", 5}, {"a", 0}}, "bca"},
      {"setting the same z keeps the place", {{0, "a"}, {0, "b"}, {0, "c"}}, {{"a", 0}}, "abc"},
      {"re-sort after the order was read", {{2, "a"}, {1, "b"}}, {{"a", 0}}, "ab"},
  };
  for (const auto& c : cases) {
    Node* parent = Node::create();
    std::vector<Node*> made;
    for (const auto& [z, name] : c.added) {
      Node* child = Node::create();
      child->setName(name);
      parent->addChild(child, z);
      made.push_back(child);
    }
    (void)parent->getChildren();  // sort once before the changes, as a frame would
    // Changes are applied in table order, because a node may be moved twice and the last arrival
    // decides its place.
    for (const auto& [name, z] : c.rezoned)
      for (Node* child : made)
        if (child->getName() == name) child->setLocalZOrder(z);
    EXPECT_EQ(childNames(parent), c.expected) << c.name;
  }
}

TEST_F(NodeTest, AddChildWithoutZKeepsTheChildsOwnZOrder) {
  Node* parent = Node::create();
  Node* front = Node::create();
  front->setName("f");
  front->setLocalZOrder(3);
  Node* back = Node::create();
  back->setName("b");
  // No z is passed, so the 3 set beforehand has to survive. The node added first then sorts last,
  // which gives "bf".
  parent->addChild(front);
  parent->addChild(back);
  EXPECT_EQ(front->getLocalZOrder(), 3);
  EXPECT_EQ(childNames(parent), "bf");
  Node* explicitZ = Node::create();
  explicitZ->setLocalZOrder(9);
  parent->addChild(explicitZ, -2);
  EXPECT_EQ(explicitZ->getLocalZOrder(), -2) << "an explicit z-order wins over the child's";
}

// One placement of the sprite and the box it should give. The anchor decides which point of the
// sprite lies at (100, 50), and scale and rotation work about that point.
struct BoxCase {
  const char* name;
  Vec2 anchor;
  float scaleX, scaleY, rotation;
  bool visible;
  Rect expected;  // in the parent's space; sprite 40 × 20 at (100, 50)
};

TEST_F(NodeTest, BoundingBoxIsTheAxisAlignedBoxOfTheTransformedRectangle) {
  const std::string pic = solidPicture("box.png", 40, 20, engine_test::kRed);
  const Vec2 centre{0.5f, 0.5f}, corner{0, 0};
  // With per-axis scale the sprite is 40·2 = 80 wide and 20·0.5 = 10 high around (100, 50), so it
  // starts at (60, 45). The quarter turn swaps the two sides to 10 by 80, which starts at (95,
  // 10).
  const BoxCase cases[] = {
      {"plain", centre, 1, 1, 0, true, Rect(80, 40, 40, 20)},
      {"hidden still has its box", centre, 1, 1, 0, false, Rect(80, 40, 40, 20)},
      {"per-axis scale", centre, 2, 0.5f, 0, true, Rect(60, 45, 80, 10)},
      {"flipped by a negative scale", centre, -1, 1, 0, true, Rect(80, 40, 40, 20)},
      {"quarter turn of a per-axis scaled sprite", centre, 2, 0.5f, 90, true, Rect(95, 10, 10, 80)},
      // Corners (±20, ±10) turned 45°: half extents (20 + 10)·cos 45°.
      {"45 degrees", centre, 1, 1, 45, true, Rect(78.7868f, 28.7868f, 42.4264f, 42.4264f)},
      // Corners (±40, ±10) turned 30°: 40·cos30 + 10·sin30 across, 40·sin30 + 10·cos30 up.
      {"30 degrees, scale 2 × 1", centre, 2, 1, 30, true, Rect(60.3590f, 21.3397f, 79.2820f, 57.3205f)},
      // Clockwise: the sprite's right (x) points down, its top (y) points right.
      {"+90 about the bottom-left anchor hangs down-right", corner, 1, 1, 90, true, Rect(100, 10, 20, 40)},
      {"-90 about the bottom-left anchor stands up-left", corner, 1, 1, -90, true, Rect(80, 50, 20, 40)},
  };
  for (const auto& c : cases) {
    Node* parent = Node::create();
    parent->setRotation(17);  // the box is in the parent's space: the parent's own
    parent->setScale(3);      // transform must not enter into it
    Sprite* sprite = Sprite::create(pic);
    parent->addChild(sprite);
    sprite->setAnchorPoint(c.anchor);
    sprite->setPosition(100, 50);
    sprite->setScale(c.scaleX, c.scaleY);
    sprite->setRotation(c.rotation);
    sprite->setVisible(c.visible);
    Rect box = sprite->getBoundingBox();
    // The edges are compared with a tolerance, since sines and cosines leave rounding errors and
    // the expected numbers are given to four decimals.
    EXPECT_NEAR(box.getMinX(), c.expected.getMinX(), 1e-3) << c.name;
    EXPECT_NEAR(box.getMinY(), c.expected.getMinY(), 1e-3) << c.name;
    EXPECT_NEAR(box.getMaxX(), c.expected.getMaxX(), 1e-3) << c.name;
    EXPECT_NEAR(box.getMaxY(), c.expected.getMaxY(), 1e-3) << c.name;
  }
}

// The inner origin is (10, 0) in the outer node. Scale 2 makes it (20, 0), the clockwise quarter
// turn (0, -20), and the outer position (100, 80). The way back has to undo these steps in reverse
// order.
TEST_F(NodeTest, ConversionsFollowNestedClockwiseRotationAndScale) {
  Node* outer = Node::create();
  outer->setPosition(100, 100);
  outer->setRotation(90);
  outer->setScale(2);
  Node* inner = Node::create();
  inner->setPosition(10, 0);
  outer->addChild(inner);
  // The outer node's +x points down on screen after a clockwise quarter turn.
  Vec2 world = inner->convertToWorldSpace(Vec2(0, 0));
  EXPECT_NEAR(world.x, 100, 1e-4);
  EXPECT_NEAR(world.y, 80, 1e-4);
  Vec2 back = inner->convertToNodeSpace(Vec2(100, 80));
  EXPECT_NEAR(back.x, 0, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
  // One point up in the inner node is two points to the right in the world.
  Vec2 up = inner->convertToWorldSpace(Vec2(0, 1));
  EXPECT_NEAR(up.x, 102, 1e-4);
  EXPECT_NEAR(up.y, 80, 1e-4);
}

// The node's own flag and the state of its ancestors are separate questions. Hiding the middle
// node affects what is below it, not the root above.
TEST_F(NodeTest, HiddenAncestorHidesTheTreeButNotTheFlag) {
  Node* root = Node::create();
  Node* middle = Node::create();
  Node* leaf = Node::create();
  root->addChild(middle);
  middle->addChild(leaf);
  middle->setVisible(false);
  EXPECT_TRUE(leaf->isVisible());
  EXPECT_FALSE(leaf->isVisibleInTree());
  EXPECT_TRUE(root->isVisibleInTree());
}

struct ReplaceCase {
  const char* name;
  // A function rather than a name, so that replacing by file name and by texture object go through
  // the same checks.
  std::function<void(Sprite*)> replace;
  std::string expectedPicture;
};

TEST_F(NodeTest, ReplacingTheTextureKeepsRectanglePositionScaleRotationAndZ) {
  const std::string first = solidPicture("first.png", 40, 20, engine_test::kRed);
  solidPicture("same_size.png", 40, 20, engine_test::kBlue);
  solidPicture("bigger.png", 64, 64, engine_test::kGreen);
  const ReplaceCase cases[] = {
      {"same size by name", [](Sprite* s) { s->setTexture("same_size.png"); }, "same_size.png"},
      {"other size by name", [](Sprite* s) { s->setTexture("bigger.png"); }, "bigger.png"},
      {"by texture", [](Sprite* s) {
         s->setTexture(engine::TextureCache::getInstance().addImage("bigger.png"));
       }, "bigger.png"},
      {"missing picture", [](Sprite* s) { s->setTexture("no_such.png"); }, "no_such.png"},
  };
  // Keeps log output off stderr during the cases, which include a missing picture. The switch is
  // global, so it is turned on again at the end.
  engine::setLogToStderr(false);
  for (const auto& c : cases) {
    Node* parent = Node::create();
    Sprite* sprite = Sprite::create(first);
    parent->addChild(sprite, 7);
    // If a replacement took the sprite out and added it again, it would land behind this sibling
    // and the check on the front child would fail.
    parent->addChild(Node::create(), 7);  // a later sibling with the same z
    // The rectangle is smaller than each existing picture and starts away from its corner, so a
    // reset to the full picture would show. The content size follows it as 20 by 10, without the
    // scale.
    sprite->setTextureRect(Rect(5, 4, 20, 10));
    sprite->setPosition(30, 40);
    sprite->setScale(2, 3);
    sprite->setRotation(33);
    c.replace(sprite);
    EXPECT_EQ(sprite->getPictureName(), c.expectedPicture) << c.name;
    EXPECT_EQ(sprite->getTextureRect(), Rect(5, 4, 20, 10)) << c.name;
    EXPECT_EQ(sprite->getContentSize(), engine::Size(20, 10)) << c.name;
    EXPECT_EQ(sprite->getPosition(), Vec2(30, 40)) << c.name;
    EXPECT_EQ(sprite->getScaleX(), 2) << c.name;
    EXPECT_EQ(sprite->getScaleY(), 3) << c.name;
    EXPECT_EQ(sprite->getRotation(), 33) << c.name;
    EXPECT_EQ(sprite->getLocalZOrder(), 7) << c.name;
    EXPECT_EQ(parent->getChildren().front(), sprite) << c.name << ": lost its place among equals";
  }
  engine::setLogToStderr(true);
}

// With no picture there is no rectangle to keep, so the first one supplies its full size. This is
// the counterpart of the test above, where a rectangle already set stays.
TEST_F(NodeTest, SpriteWithoutPictureTakesTheFirstPicturesSize) {
  solidPicture("wide.png", 48, 16, engine_test::kRed);
  Sprite* sprite = Sprite::createWithTexture(nullptr);
  EXPECT_EQ(sprite->getContentSize(), engine::Size(0, 0));
  sprite->setTexture("wide.png");
  EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 48, 16));
  EXPECT_EQ(sprite->getContentSize(), engine::Size(48, 16));
}

}  // namespace
