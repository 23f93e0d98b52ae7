// Every landscape shape from 4:3 to 21:9: the whole day played at each, and after every
// step of the walk the scene graph is held to the layout rules — no picture drawn more
// than 10 % out of its own proportions (on the views not drawn for per axis), the
// buttons on screen, every touch area at least 48 window points across, no two touch
// areas that answer at the same time overlapping, Back and Next included — and the
// certificate's card grows without a jump to the scale it keeps. Only pictures the
// layout draws over each other keep overlapping touch areas (kLayoutOverlaps); the test
// records how far as the property "layout_overlaps".
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "GameFixture.h"
#include "app/GameLayer.h"
#include "app/SceneManager.h"
#include "app/ScreenLayout.h"
#include "engine/Menu.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Rect;
using engine::Vec2;

struct Shape {
  const char* name;
  int width, height;
  uint64_t dayTrace = 0;  // the views drawn for: a hash of the day's touches and scenes as they were
};

const Shape kShapes[] = {
    {"ipad", 1024, 768, 0x76bd7be3ad6b057a},
    {"ipad-retina", 2048, 1536, 0xc258831f62d26e2b},
    {"iphone5", 1136, 640, 0x11c582fc555f4cc7},
    {"iphone5-points", 568, 320, 0x9391d025d8bf07f1},
    {"tablet-16x10", 1280, 800},
    {"phone-16x9", 1334, 750},
    {"phone-19x9", 844, 390},
    {"phone-hd-19x9", 2340, 1080},
    {"tablet-10x7", 1194, 834},
    {"tablet-4x3", 1366, 1024},
};

// Pictures that overlap where the layout puts them, both answering all the time. A touch
// area never shrinks into its own picture, so theirs overlap as the pictures do: a
// touch there plays both toys, as it always has, and the menu gives it to the tile
// drawn later.
struct LayoutOverlap {
  const char* first;
  const char* second;
  bool exactOnly;  // elsewhere the layout parts them
};
const LayoutOverlap kLayoutOverlaps[] = {
    {"Toys_1_5-ipad.png", "Toys_1_3-ipad.png", false},
    {"Toys_1_8-ipad.png", "Toys_1_2-ipad.png", false},
    {"BT_Sound_On_1_1-ipad.png", "i2.png", true},  // elsewhere the sound button takes the corner
};

constexpr float kMostDistortion = 1.10f + 1e-4f;  // the certificate frame is 1.1 taller by design

// How far a sprite is drawn out of its picture's own proportions (1 = not at all).
float distortion(const engine::Sprite* sprite) {
  const engine::AffineTransform t = sprite->getNodeToWorldTransform();
  const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
  const engine::Size content = sprite->getContentSize();
  const Rect picture = sprite->getTextureRect();
  if (sx <= 0 || sy <= 0 || content.width <= 0 || content.height <= 0 || picture.size.width <= 0 ||
      picture.size.height <= 0)
    return 1;
  const float ratio = (sx * content.width / picture.size.width) / (sy * content.height / picture.size.height);
  return std::max(ratio, 1 / ratio);
}

struct Target {
  std::string picture;
  Rect touch;
  Rect own;  // the picture's box
};

struct Findings {
  float mostDistortion = 1;
  std::string mostDistorted;
  std::vector<std::string> problems;
  std::vector<std::string> layoutOverlaps;  // of kLayoutOverlaps, with their size
};

bool overlap(const Rect& a, const Rect& b) {  // sharing more than an edge
  return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
         b.getMinY() < a.getMaxY();
}

void look(Node* node, const engine::Size& view, Findings& out, std::vector<Target>& targets) {
  const bool shown = node->isVisibleInTree() && node->getOpacity() > 0;
  const std::string picture = node->getPictureName();
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node); sprite && shown) {
    // The Play button's squash-and-swell is its animation, not its layout.
    float d = picture == "BT_Play_1_1-ipad.png" ? 1 : distortion(sprite);
    if (d > out.mostDistortion) {
      out.mostDistortion = d;
      out.mostDistorted = picture;
    }
  }
  auto* button = dynamic_cast<engine::MenuItemImage*>(node);
  if (button && shown) {
    Rect box = node->getParent()->getNodeToWorldTransform().applyToRect(node->getBoundingBox());
    if (box.getMinX() < -1 || box.getMinY() < -1 || box.getMaxX() > view.width + 1 || box.getMaxY() > view.height + 1)
      out.problems.push_back(picture + " is off the screen");
  }
  // A tappable picture counts while its parents show (a hidden hit box is still a target).
  const bool tappable = node->getMinTouchSize() > 0 && (button ? shown : node->getParent()->isVisibleInTree());
  if (tappable) {
    Rect touch = node->getTouchBox();
    if (touch.size.width < 48 - 1e-3f || touch.size.height < 48 - 1e-3f)
      out.problems.push_back(picture + " has a touch box under 48 points");
    if (node->answersTouch()) targets.push_back({picture, touch, node->getWorldBoundingBox()});
  }
  // The certificate's card while it still spins in: nothing on it can be hit yet.
  if (node->getNumberOfRunningActions() > 0 && node->getRotation() != 0) return;
  for (Node* child : node->getChildren()) look(child, view, out, targets);
}

class ScreenShapes : public GameFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  // The walk's blocks (split at blank lines), shots kept in the writable directory.
  std::vector<std::string> steps() {
    std::ifstream in(TWINDAY_DAY_SCRIPT);
    std::vector<std::string> out(1);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("shot ", 0) == 0) line = "shot " + (writable / line.substr(5)).string();
      if (line.find_first_not_of(" \t") == std::string::npos) {
        if (!out.back().empty()) out.emplace_back();
      } else {
        out.back() += line + "\n";
      }
    }
    return out;
  }

  Findings check(bool exact) {
    Findings out;
    std::vector<Target> targets;
    const engine::Size winSize = engine::SceneRunner::getInstance().getWinSize();
    look(engine::SceneRunner::getInstance().getRunningScene(), winSize, out, targets);
    for (size_t i = 0; i < targets.size(); ++i)
      for (size_t j = i + 1; j < targets.size(); ++j) {
        const Target &a = targets[i], &b = targets[j];
        if (!overlap(a.touch, b.touch)) continue;
        const std::string pair = a.picture + " overlaps " + b.picture;
        const bool listed = std::any_of(std::begin(kLayoutOverlaps), std::end(kLayoutOverlaps), [&](const auto& l) {
          return (exact || !l.exactOnly) &&
                 ((a.picture == l.first && b.picture == l.second) || (a.picture == l.second && b.picture == l.first));
        });
        if (!listed || !overlap(a.own, b.own)) {
          out.problems.push_back("the touch areas of " + pair);
          continue;
        }
        const float w = std::min(a.touch.getMaxX(), b.touch.getMaxX()) - std::max(a.touch.getMinX(), b.touch.getMinX());
        const float h = std::min(a.touch.getMaxY(), b.touch.getMaxY()) - std::max(a.touch.getMinY(), b.touch.getMinY());
        out.layoutOverlaps.push_back(pair + " by " + std::to_string(w) + " x " + std::to_string(h));
      }
    return out;
  }
};

TEST_P(ScreenShapes, EveryStepOfTheDayComposes) {
  const Shape shape = GetParam();
  launch(shape.width, shape.height);
  const bool exact = app::screenLayoutFor(engine::Size(shape.width, shape.height)).exact;
  float most = 1;
  std::string where;
  std::set<std::string> overlaps;
  for (const std::string& step : steps()) {
    ASSERT_NO_FATAL_FAILURE(play(step));
    const std::string scene = scenes().empty() ? "MainMenu" : scenes().back();
    Findings found = check(exact);
    for (const std::string& problem : found.problems) ADD_FAILURE() << scene << ": " << problem;
    for (const std::string& overlap : found.layoutOverlaps) overlaps.insert(scene + ": " + overlap);
    if (found.mostDistortion > most) {
      most = found.mostDistortion;
      where = scene + ": " + found.mostDistorted;
    }
  }
  EXPECT_EQ(scenes().back(), "MainMenu");  // the day was played to its end
  if (shape.dayTrace) {
    // FNV-1a over every touch and scene switch of the day, in order, with their times.
    uint64_t hash = 1469598103934665603ull;
    for (const nlohmann::json& line : trace) {
      const std::string kind = line["kind"];
      if (kind != "touch" && kind != "scene") continue;
      for (char c : line.dump()) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    EXPECT_EQ(hash, shape.dayTrace) << std::hex << "0x" << hash;
  }
  // The four views the scenes were drawn for keep their per-axis layout as it was.
  if (!exact) {
    EXPECT_LE(most, kMostDistortion) << where;
  }
  RecordProperty("most_distortion", std::to_string(most) + " " + where);
  std::string listed;
  for (const std::string& overlap : overlaps) listed += overlap + "; ";
  RecordProperty("layout_overlaps", listed);
}

TEST_P(ScreenShapes, TheCertificatesCardGrowsToTheScaleItKeeps) {
  const Shape shape = GetParam();
  launch(shape.width, shape.height);
  SceneManager::show(SceneId::Certificate);
  ASSERT_TRUE(automation.step(1));
  engine::Scene* running = engine::SceneRunner::getInstance().getRunningScene();
  Node* card = running->getChildren().front()->getChildren().back();
  float lastX = -1, lastY = -1;
  for (int frame = 0; frame < 75; ++frame) {
    ASSERT_TRUE(automation.step(1));
    EXPECT_GE(card->getScaleX(), lastX) << "frame " << frame;
    EXPECT_GE(card->getScaleY(), lastY) << "frame " << frame;
    EXPECT_LE(card->getScaleX(), 1.0f + 1e-6f);
    EXPECT_FLOAT_EQ(card->getScaleX(), card->getScaleY());  // never squashed
    lastX = card->getScaleX();
    lastY = card->getScaleY();
  }
  EXPECT_EQ(card->getScaleX(), 1.0f);
  EXPECT_EQ(card->getRotation(), 0.0f);
  Rect box = card->getParent()->getNodeToWorldTransform().applyToRect(card->getBoundingBox());
  EXPECT_EQ(box, Rect(0, 0, shape.width, shape.height));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, ::testing::ValuesIn(kShapes), [](const auto& test) {
  std::string name = test.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
