#include "engine/TouchGroup.h"

#include <algorithm>
#include <array>

#include "engine/Node.h"

namespace engine {
namespace {

bool overlaps(const Rect& a, const Rect& b) {  // sharing more than an edge
  return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
         b.getMinY() < a.getMaxY();
}

// A box by its edges, and which of them were cut back.
struct Edges {
  float minX, minY, maxX, maxY;
  bool cutMinX = false, cutMinY = false, cutMaxX = false, cutMaxY = false;
  explicit Edges(const Rect& r) : minX(r.getMinX()), minY(r.getMinY()), maxX(r.getMaxX()), maxY(r.getMaxY()) {}
  Rect rect() const { return Rect(minX, minY, maxX - minX, maxY - minY); }
  float area() const { return std::max(maxX - minX, 0.0f) * std::max(maxY - minY, 0.0f); }
  void lowerMaxX(float x) {
    if (x < maxX) maxX = x, cutMaxX = true;
  }
  void raiseMinX(float x) {
    if (x > minX) minX = x, cutMinX = true;
  }
  void lowerMaxY(float y) {
    if (y < maxY) maxY = y, cutMaxY = true;
  }
  void raiseMinY(float y) {
    if (y > minY) minY = y, cutMinY = true;
  }
};

// Cut back out of `keep` on the side that leaves the most of the box.
void keepOut(Edges& box, const Rect& keep) {
  std::array<Edges, 4> cuts = {box, box, box, box};
  cuts[0].lowerMaxX(keep.getMinX());
  cuts[1].raiseMinX(keep.getMaxX());
  cuts[2].lowerMaxY(keep.getMinY());
  cuts[3].raiseMinY(keep.getMaxY());
  box = *std::max_element(cuts.begin(), cuts.end(), [](const Edges& a, const Edges& b) { return a.area() < b.area(); });
}

// Gives up what lies past the line halfway between the two pictures, across the wider
// of their gaps. False when the pictures overlap (no line between them).
bool giveUpHalfway(Edges& box, const Rect& own, const Rect& other) {
  const float gapRight = other.getMinX() - own.getMaxX(), gapLeft = own.getMinX() - other.getMaxX();
  const float gapUp = other.getMinY() - own.getMaxY(), gapDown = own.getMinY() - other.getMaxY();
  const float gapX = std::max(gapRight, gapLeft), gapY = std::max(gapUp, gapDown);
  if (gapX < 0 && gapY < 0) return false;
  if (gapX >= gapY) {
    if (gapRight >= 0)
      box.lowerMaxX(own.getMaxX() + gapRight / 2);
    else
      box.raiseMinX(own.getMinX() - gapLeft / 2);
  } else {
    if (gapUp >= 0)
      box.lowerMaxY(own.getMaxY() + gapUp / 2);
    else
      box.raiseMinY(own.getMinY() - gapDown / 2);
  }
  return true;
}

// A side cut below the minimum: the box grows on the other side instead.
void regrow(Edges& box, float least) {
  if (box.maxX - box.minX < least) {
    if (box.cutMinX && !box.cutMaxX) box.maxX = box.minX + least;
    if (box.cutMaxX && !box.cutMinX) box.minX = box.maxX - least;
  }
  if (box.maxY - box.minY < least) {
    if (box.cutMinY && !box.cutMaxY) box.maxY = box.minY + least;
    if (box.cutMaxY && !box.cutMinY) box.minY = box.maxY - least;
  }
}

}  // namespace

void TouchGroup::add(Node* node, Answers answers, bool keepClear) {
  remove(node);
  members_.push_back({node, std::move(answers), keepClear});
}

void TouchGroup::remove(const Node* node) {
  std::erase_if(members_, [node](const Member& m) { return m.node == node; });
}

const TouchGroup::Member* TouchGroup::find(const Node* node) const {
  for (const Member& m : members_)
    if (m.node == node) return &m;
  return nullptr;
}

bool TouchGroup::takesPart(const Member& member) const {
  const Node* parent = member.node->getParent();
  if (parent && !parent->isVisibleInTree()) return false;
  return !member.answers || member.answers();
}

bool TouchGroup::answers(const Node* node) const {
  const Member* member = find(node);
  return !member || takesPart(*member);
}

Rect TouchGroup::touchBoxOf(const Node* node) const {
  const Rect grown = node->getGrownTouchBox();
  const Member* self = find(node);
  if (!self || self->keepClear) return grown;
  const Rect own = node->getWorldBoundingBox();
  Edges box(grown);
  for (const Member& other : members_) {
    if (other.node == node || !takesPart(other)) continue;
    const Rect theirs = other.node->getGrownTouchBox();
    if (!overlaps(box.rect(), theirs)) continue;
    if (other.keepClear)
      keepOut(box, theirs);
    else
      giveUpHalfway(box, own, other.node->getWorldBoundingBox());
  }
  if (!(box.cutMinX || box.cutMinY || box.cutMaxX || box.cutMaxY)) return grown;  // exactly as grown
  regrow(box, node->getMinTouchSize());
  return box.rect();
}

}  // namespace engine
