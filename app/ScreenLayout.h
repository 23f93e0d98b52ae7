// ScreenLayout — how the 1024 × 768 design canvas sits in a landscape view of any shape.
//
// Four views are drawn for exactly: 1024 × 768, 2048 × 1536, 1136 × 640 and 568 × 320.
// There the canvas is mapped per axis onto the whole view (x × width / 1024,
// y × height / 768), as the scenes were laid out. Every other view composes: one uniform
// scale (the smaller of the two ratios) for every picture, design points placed inside
// the design area centred in the view, the rooms drawn wide enough for 21:9 and cropped
// by the view, and the corner buttons (with the toolbar beside Next) kept at the view's
// corners.
//
// The shape picks the screen class: a view at least kWideAspect as wide as high (long
// side over short side) takes the wide phone layout (deviceCheck 5), any other the 4:3
// one. Units: view points, origin bottom-left. A pure value; no engine state.
#pragma once

#include "engine/Geometry.h"

namespace app {

// Between 4:3 (1.33) and 16:9 (1.78), about their geometric mean: 16:10 is wide.
inline constexpr float kWideAspect = 1.55f;

// The views the scenes' design points were laid out for, mapped per axis.
struct ExactView {
  float width, height;
};
inline constexpr ExactView kExactViews[] = {{1024, 768}, {2048, 1536}, {1136, 640}, {568, 320}};

// A picture drawn for each shape of view, of which a view shows one (pictureFor): for the
// 4:3 views drawn for, for the wide ones drawn for, and drawn out sideways for views of
// every other shape. The browser's build writes these constants and the scenes' tables
// of this kind into its asset index, and its page fetches before the first frame only
// the picture its view shows.
struct ShapePictures {
  const char* fourThree;
  const char* wide;
  const char* other;
};

struct ScreenLayout {
  engine::Size view;
  bool exact = true;    // one of the four views the layout was drawn for
  bool wide = false;    // the wide phone layout
  float scaleX = 1.0f;  // design point to view point, per axis (equal unless exact)
  float scaleY = 1.0f;
  engine::Vec2 origin;  // where design (0, 0) lands

  float scaleMin() const { return scaleX < scaleY ? scaleX : scaleY; }
  // A design point inside the centred design area.
  engine::Vec2 place(engine::Vec2 design) const;
  // The design point place() puts at a view point.
  engine::Vec2 designAt(engine::Vec2 view) const;
  // Of pictures drawn for each shape, the one this view shows.
  const char* pictureFor(const ShapePictures& pictures) const {
    return !exact ? pictures.other : wide ? pictures.wide : pictures.fourThree;
  }
  // A corner button's design point: as far from the view's nearest edges as the design
  // puts it from the canvas's (the same as place() where the area fills the view).
  engine::Vec2 corner(engine::Vec2 design) const;
};

ScreenLayout screenLayoutFor(engine::Size view);

// Whether the view is one of the wide shapes (orientation does not matter).
bool isWideShape(engine::Size view);

}  // namespace app
