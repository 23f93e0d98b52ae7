// Geometry: closed rectangles (edges count) and affine transforms.
#include <gtest/gtest.h>

#include "engine/Geometry.h"

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

// Checks rectangle and affine-transform arithmetic against numbers worked out by hand. Rectangles
// are closed, so a point on an edge and boxes that merely touch count as hits, and the tables set
// such boundary values against ones just past them. The transform tests rest on a six-value layout
// {a, b, c, d, tx, ty}, where x becomes a·x + c·y + tx and y becomes b·x + d·y + ty.
struct ContainsCase {
  const char* name;
  Rect rect;
  Vec2 point;
  bool inside;
};

TEST(Geometry, ContainsPointCountsEdgesAndCornersAsInside) {
  const Rect box(10, 20, 30, 40);  // x 10..40, y 20..60
  const ContainsCase cases[] = {
      {"centre", box, {25, 40}, true},
      {"left edge", box, {10, 40}, true},
      {"right edge", box, {40, 40}, true},
      {"bottom edge", box, {25, 20}, true},
      {"top edge", box, {25, 60}, true},
      {"bottom-left corner", box, {10, 20}, true},
      {"top-right corner", box, {40, 60}, true},
      {"just left", box, {9.999f, 40}, false},
      {"just above", box, {25, 60.001f}, false},
      {"outside both axes", box, {41, 61}, false},
      {"empty rect holds its origin", Rect(5, 5, 0, 0), {5, 5}, true},
      {"empty rect nothing else", Rect(5, 5, 0, 0), {5, 5.01f}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rect.containsPoint(c.point), c.inside) << c.name;
}

struct IntersectCase {
  const char* name;
  Rect other;
  bool intersects;
};

TEST(Geometry, IntersectsRectCountsTouchingBoxesBothWays) {
  const Rect box(0, 0, 10, 10);
  const IntersectCase cases[] = {
      {"overlapping", Rect(5, 5, 10, 10), true},
      {"inside", Rect(2, 2, 3, 3), true},
      {"surrounding", Rect(-5, -5, 20, 20), true},
      {"sharing the right edge", Rect(10, 0, 5, 10), true},
      {"sharing the top edge", Rect(0, 10, 10, 5), true},
      {"touching at a corner", Rect(10, 10, 5, 5), true},
      {"zero-size on the edge", Rect(10, 5, 0, 0), true},
      {"a hair to the right", Rect(10.001f, 0, 5, 10), false},
      {"a hair below", Rect(0, -5.001f, 10, 5), false},
      {"far away", Rect(100, 100, 1, 1), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(box.intersectsRect(c.other), c.intersects) << c.name;
    // Intersection is symmetric, so the swapped call catches a comparison that is right only for
    // one order of the two boxes.
    EXPECT_EQ(c.other.intersectsRect(box), c.intersects) << c.name << " (swapped)";
  }
}

TEST(Geometry, TransformProductAppliesTheRightHandSideFirst) {
  AffineTransform scale{2, 0, 0, 3, 0, 0};
  AffineTransform shift{1, 0, 0, 1, 10, 20};
  // shift ∘ scale: (1, 1) → (2, 3) → (12, 23); scale ∘ shift: (1, 1) → (11, 21) → (22, 63).
  EXPECT_EQ((shift * scale).apply({1, 1}), Vec2(12, 23));
  EXPECT_EQ((scale * shift).apply({1, 1}), Vec2(22, 63));
}

TEST(Geometry, InverseUndoesARotatedScaledShiftedTransform) {
  // 30° turn, per-axis scale, shift.
  const float cs = 0.8660254f, sn = 0.5f;
  // The first pair is the x axis turned and doubled, the second the y axis turned and halved, so
  // the scale applies before the turn.
  AffineTransform t{cs * 2, sn * 2, -sn * 0.5f, cs * 0.5f, 7, -3};
  for (Vec2 p : {Vec2(0, 0), Vec2(5, -2), Vec2(-100, 40)}) {
    Vec2 back = t.inverse().apply(t.apply(p));
    // A round trip in float is not exact, hence a tolerance instead of equality.
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
}

TEST(Geometry, ApplyToRectGivesTheAxisAlignedBoxOfAllFourCorners) {
  // A quarter turn (x → y, y → −x) of the box 0..4 × 0..2 covers −2..0 × 0..4.
  AffineTransform quarter{0, 1, -1, 0, 0, 0};
  // The corner (0, 0) stays put and (4, 2) lands on (−2, 4), so the smallest x comes from what was
  // the far side. Moving only the origin and keeping the size would give the wrong box.
  Rect box = quarter.applyToRect(Rect(0, 0, 4, 2));
  EXPECT_FLOAT_EQ(box.getMinX(), -2);
  EXPECT_FLOAT_EQ(box.getMaxX(), 0);
  EXPECT_FLOAT_EQ(box.getMinY(), 0);
  EXPECT_FLOAT_EQ(box.getMaxY(), 4);
}

}  // namespace
