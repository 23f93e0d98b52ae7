/*
 * Picks a view's scales and origin once in screenLayoutFor(); the point methods then only apply
 * them, so a layout must be computed again when the view changes.
 */
#include "app/ScreenLayout.h"

#include <algorithm>
#include <iterator>

namespace app {

bool isWideShape(engine::Size view) {
  float longSide = std::max(view.width, view.height), shortSide = std::min(view.width, view.height);
  // Multiplying avoids a division: 640 high needs 992 wide, so 1136 × 640 is wide, while 1024 ×
  // 768 falls short of 1190.4.
  return shortSide > 0 && longSide >= kWideAspect * shortSide;
}

ScreenLayout screenLayoutFor(engine::Size view) {
  ScreenLayout layout;
  layout.view = view;
  layout.wide = isWideShape(view);
  layout.exact = std::any_of(std::begin(kExactViews), std::end(kExactViews),
                             [&](const ExactView& e) { return e.width == view.width && e.height == view.height; });
  layout.scaleX = view.width / 1024;
  layout.scaleY = view.height / 768;
  if (!layout.exact) {
    float s = layout.scaleMin();
    layout.scaleX = layout.scaleY = s;
    // For 1280 × 720 the scale is 0.9375, the area 960 wide, and the origin (160, 0).
    layout.origin = engine::Vec2((view.width - 1024 * s) / 2, (view.height - 768 * s) / 2);
  }
  return layout;
}

engine::Vec2 ScreenLayout::place(engine::Vec2 p) const {
  if (exact) return engine::Vec2(p.x * scaleX, p.y * scaleY);
  return engine::Vec2(origin.x + p.x * scaleX, origin.y + p.y * scaleY);
}

engine::Vec2 ScreenLayout::designAt(engine::Vec2 v) const {
  return engine::Vec2((v.x - origin.x) / scaleX, (v.y - origin.y) / scaleY);
}

engine::Vec2 ScreenLayout::corner(engine::Vec2 p) const {
  if (exact) return place(p);
  // In that view x = 924 lands at 1280 - 100 × 0.9375 = 1186.25, where place() gives 1026.25.
  float x = p.x < 512 ? p.x * scaleX : view.width - (1024 - p.x) * scaleX;
  float y = p.y < 384 ? p.y * scaleY : view.height - (768 - p.y) * scaleY;
  return engine::Vec2(x, y);
}

}  // namespace app
