// The photo scene (Lose): layout, pulses, the camera's capture and its 0.05 s step to
// the certificate, Back and Home in between, and what happens when the photo cannot be
// written.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/GameLayer.h"
#include "app/SceneManager.h"
#include "engine/Menu.h"
#include "GameFixture.h"
#include "scenes/Certificate.h"
#include "scenes/Lose.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Rect;
using engine::Vec2;

// World boxes of every button in the running scene, grown by `margin` points.
std::vector<Rect> buttonBoxes(Node* node, float margin, std::vector<Rect> out = {}) {
  for (Node* child : node->getChildren()) {
    if (std::string(child->getTypeName()) == "MenuItemImage") {
      Rect box = worldBox(child);
      out.push_back(Rect(box.getMinX() - margin, box.getMinY() - margin, box.size.width + 2 * margin,
                         box.size.height + 2 * margin));
    }
    out = buttonBoxes(child, margin, std::move(out));
  }
  return out;
}

// A decoded picture with pixel access in window coordinates (origin bottom-left).
struct Picture {
  engine::Image image;
  bool load(const fs::path& path) { return image.initWithFile(path.string()); }
  const uint8_t* at(int x, int yUp) const {
    SDL_Surface* s = image.getSurface();
    int row = s->h - 1 - yUp;
    return static_cast<const uint8_t*>(s->pixels) + row * s->pitch + x * 4;
  }
};

// `saved` as it shows over the black screen (its alpha applied) against `screen`.
bool sameColour(const uint8_t* saved, const uint8_t* screen, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(saved[i] * saved[3] / 255 - screen[i]) > tolerance) return false;
  return true;
}

// How a capture compares with the screen: the share of equal pixels outside the
// boxes, and for each box the share of pixels that differ.
struct Comparison {
  double equalOutside = 0;
  std::vector<double> differentInside;
};

Comparison compare(const Picture& capture, const Picture& screen, const std::vector<Rect>& boxes) {
  Comparison out;
  int w = capture.image.getWidth(), h = capture.image.getHeight();
  long outside = 0, equal = 0;
  std::vector<long> inside(boxes.size()), different(boxes.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool same = sameColour(capture.at(x, y), screen.at(x, y), 2);
      bool inAny = false;
      for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].containsPoint(Vec2(x + 0.5f, y + 0.5f))) {
          inAny = true;
          ++inside[i];
          if (!same) ++different[i];
        }
      if (!inAny) {
        ++outside;
        if (same) ++equal;
      }
    }
  out.equalOutside = outside ? double(equal) / outside : 0;
  for (size_t i = 0; i < boxes.size(); ++i) out.differentInside.push_back(inside[i] ? double(different[i]) / inside[i] : 0);
  return out;
}

size_t countOf(const std::vector<std::string>& steps, const std::string& step) {
  return static_cast<size_t>(std::count(steps.begin(), steps.end(), step));
}

class Photo : public GameFixture {
 protected:
  void TearDown() override {
    engine::FileUtils::getInstance().setWriteFailureForTesting(false);
    SceneManager::setReadyCheck(nullptr);
    GameFixture::TearDown();
  }
  // Opens the photo scene and lets it settle.
  Lose* enter() {
    SceneManager::show(SceneId::Lose);
    play("wait 0.1");
    return scene<Lose>();
  }
  fs::path capturePath() const { return writable / "screeshot.png"; }
};

class PhotoAtSize : public Photo, public ::testing::WithParamInterface<std::pair<int, int>> {};

// ── layout ──────────────────────────────────────────────────────────────────────

struct LayoutRow {
  const char* picture;
  Vec2 design;  // {-1, -1}: the window centre
  bool perAxis;  // scaleX by scaleY, else scaleMin
  int z;
};

TEST_P(PhotoAtSize, LaysOutTheBedroomAsDesigned) {
  const auto [width, height] = GetParam();
  launch(width, height);
  const float scaleX = width / 1024.0f, scaleY = height / 768.0f, scaleMin = std::min(scaleX, scaleY);
  engine::RefPtr<Lose> lose(Lose::create());  // looked at before it runs: no pulse has moved yet
  ASSERT_TRUE(lose);

  const LayoutRow rows[] = {
      {"Pg_8_BG_1_1-ipad.jpg", {-1, -1}, true, 0},         {"Sleeaping_Girls_1_1-ipad.png", {325, 330}, false, 10},
      {"Sleeping_Boy_1_1-ipad.png", {700, 330}, false, 10}, {"Bed_1_1-ipad.png", {280, 190}, false, 0},
      {"Bed_2_1-ipad.png", {640, 190}, false, 0},
  };
  for (const LayoutRow& row : rows) {
    SCOPED_TRACE(row.picture);
    Node* node = childShowing(lose.get(), row.picture);
    ASSERT_NE(node, nullptr);
    Vec2 expected = row.design.x < 0 ? Vec2(width / 2.0f, height / 2.0f) : Vec2(row.design.x * scaleX, row.design.y * scaleY);
    EXPECT_FLOAT_EQ(node->getPositionX(), expected.x);
    EXPECT_FLOAT_EQ(node->getPositionY(), expected.y);
    EXPECT_FLOAT_EQ(node->getScaleX(), row.perAxis ? scaleX : scaleMin);
    EXPECT_FLOAT_EQ(node->getScaleY(), row.perAxis ? scaleY : scaleMin);
    EXPECT_EQ(node->getLocalZOrder(), row.z);
    EXPECT_TRUE(node->isVisible());
  }

  // Drawing order: background, beds, the button menu (added last at z 0), then the twins.
  std::vector<std::string> order;
  for (Node* child : lose->getChildren())
    order.push_back(std::string(child->getTypeName()) == "Menu" ? "menu" : child->getPictureName());
  EXPECT_EQ(order, (std::vector<std::string>{"Pg_8_BG_1_1-ipad.jpg", "Bed_1_1-ipad.png", "Bed_2_1-ipad.png", "menu",
                                             "Sleeaping_Girls_1_1-ipad.png", "Sleeping_Boy_1_1-ipad.png"}));

  const struct {
    const char* picture;
    Vec2 design;
  } buttons[] = {{"BT_Back_2_1-ipad.png", {125, 640}}, {"L_BT_Camera-ipad.png", {945, 70}}, {"L_BT_Home-ipad.png", {945, 200}}};
  Node* menu = lose->getChildren()[3];
  ASSERT_EQ(menu->getChildrenCount(), 3u);
  EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(buttons[i].picture);
    Node* button = menu->getChildren()[i];
    EXPECT_EQ(button->getPictureName(), buttons[i].picture);
    EXPECT_FLOAT_EQ(button->getPositionX(), buttons[i].design.x * scaleX);
    EXPECT_FLOAT_EQ(button->getPositionY(), buttons[i].design.y * scaleY);
    EXPECT_FLOAT_EQ(button->getScale(), scaleMin);
    EXPECT_EQ(button->getNumberOfRunningActions(), i == 0 ? 0u : 1u);  // camera and Home pulse
  }
}

TEST_P(PhotoAtSize, CameraAndHomePulseBetweenNineTenthsAndFull) {
  const auto [width, height] = GetParam();
  launch(width, height);
  Lose* lose = enter();
  ASSERT_NE(lose, nullptr);
  const float scaleMin = lose->getScaleMin();
  Node* menu = lose->getChildren()[3];
  for (Node* button : {menu->getChildren()[1], menu->getChildren()[2]}) {
    SCOPED_TRACE(button->getPictureName());
    float low = 10, high = 0;
    for (int frame = 0; frame < 120; ++frame) {
      play("wait 0.0166667");
      low = std::min(low, button->getScale());
      high = std::max(high, button->getScale());
    }
    EXPECT_NEAR(low, float(scaleMin * 0.9), 1e-4);
    EXPECT_NEAR(high, scaleMin, 1e-4);
  }
  EXPECT_FLOAT_EQ(menu->getChildren()[0]->getScale(), scaleMin);  // Back stays still
}

// ── touches ─────────────────────────────────────────────────────────────────────

TEST_F(Photo, TouchingTheBedroomOnlyLogsThePoint) {
  launch();
  Lose* lose = enter();
  clearTrace();
  play("tap 300 400\ndrag 500 300 600 350 0.2");
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "X=300.000000 ,Y=400.000000");
  EXPECT_EQ(lines[1], "X=500.000000 ,Y=300.000000");
  EXPECT_EQ(lose->getTouchPoint(), Vec2(500, 300));
  EXPECT_TRUE(effects().empty());
  EXPECT_TRUE(events("host").empty());
  EXPECT_TRUE(events("capture").empty());
  EXPECT_TRUE(scenes().empty());
}

// ── the camera ──────────────────────────────────────────────────────────────────

TEST_P(PhotoAtSize, CameraTakesThePhotoThenOpensTheCertificate) {
  const auto [width, height] = GetParam();
  launch(width, height);
  enter();
  clearTrace();
  play("tap @L_BT_Camera-ipad.png\nwait 0.2");
  EXPECT_EQ(captureSteps(trace), (std::vector<std::string>{"stop", "Camera.mp3", "capture", "TakeCamera", "BannerHide",
                                                      "scene Certificate"}));
  auto captures = events("capture");
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0]["path"], capturePath().string());
  EXPECT_EQ(captures[0]["width"], width);
  EXPECT_EQ(captures[0]["height"], height);

  // The host hears of the photo 0.05 s after the press that took it.
  double pressed = -1;
  for (const auto& e : events("touch"))
    if (e["phase"] == "ended") pressed = e["t"];
  auto host = events("host");
  ASSERT_FALSE(host.empty());
  EXPECT_NEAR(double(host[0]["t"]) - pressed, 0.05, 1e-9);

  EXPECT_TRUE(isPngWithAlpha(capturePath()));
  engine::Image image;
  ASSERT_TRUE(image.initWithFile(capturePath().string())) << image.getError();
  EXPECT_EQ(image.getWidth(), width);
  EXPECT_EQ(image.getHeight(), height);
}

TEST_P(PhotoAtSize, ThePhotoShowsTheBedroomButNoneOfTheButtons) {
  const auto [width, height] = GetParam();
  launch(width, height);
  Lose* lose = enter();
  ASSERT_NE(lose, nullptr);
  // The screen with the buttons, and where they are (a little wider: they pulse).
  play("shot " + (writable / "screen.png").string());
  std::vector<Rect> boxes = buttonBoxes(lose, 3 * lose->getScaleMin());
  ASSERT_EQ(boxes.size(), 3u);
  play("tap @L_BT_Camera-ipad.png\nwait 0.02");  // the photo is on disk by the next frame

  Picture capture, screen;
  ASSERT_TRUE(capture.load(capturePath()));
  ASSERT_TRUE(screen.load(writable / "screen.png"));
  ASSERT_EQ(capture.image.getWidth(), screen.image.getWidth());
  ASSERT_EQ(capture.image.getHeight(), screen.image.getHeight());
  Comparison result = compare(capture, screen, boxes);
  EXPECT_GT(result.equalOutside, 0.999);  // background, beds and twins as on screen
  for (size_t i = 0; i < boxes.size(); ++i)
    EXPECT_GT(result.differentInside[i], 0.2) << "button " << i << " is in the photo";
  // The bedroom covers the whole picture: no see-through holes.
  long opaque = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) opaque += capture.at(x, y)[3] >= 250;
  EXPECT_GT(double(opaque) / (double(width) * height), 0.999);
}

TEST_F(Photo, ASecondPressWithinTheIntervalCapturesAgainButSwitchesOnce) {
  launch();
  enter();
  clearTrace();
  // Each tap is a press and a release on consecutive frames: both land within 0.05 s.
  play("tap @L_BT_Camera-ipad.png\ntap @L_BT_Camera-ipad.png\nwait 0.5");
  std::vector<std::string> steps = captureSteps(trace);
  EXPECT_EQ(countOf(steps, "capture"), 2u);
  EXPECT_EQ(countOf(steps, "Camera.mp3"), 2u);
  EXPECT_EQ(countOf(steps, "TakeCamera"), 1u);
  EXPECT_EQ(scenes(), std::vector<std::string>{"Certificate"});
}

struct LeaveRow {
  const char* name;
  const char* button;
  std::vector<std::string> steps;
};

TEST_F(Photo, BackOrHomeDuringTheIntervalDropsTheCertificate) {
  const LeaveRow rows[] = {
      {"Back", "BT_Back_2_1-ipad.png", {"stop", "Camera.mp3", "capture", "stop", "click", "IntertialCall", "scene Sleep"}},
      {"Home", "L_BT_Home-ipad.png", {"stop", "Camera.mp3", "capture", "stop", "click", "IntertialCall_Video", "scene MainMenu"}},
  };
  launch();
  for (const LeaveRow& row : rows) {
    SCOPED_TRACE(row.name);
    enter();
    clearTrace();
    play(std::string("tap @L_BT_Camera-ipad.png\ntap @") + row.button + "\nwait 1");
    std::vector<std::string> steps = captureSteps(trace);
    steps.resize(std::min(steps.size(), row.steps.size()));  // the next scene may play its own sounds
    EXPECT_EQ(steps, row.steps);
    EXPECT_EQ(countOf(captureSteps(trace), "TakeCamera"), 0u);
    EXPECT_EQ(countOf(captureSteps(trace), "scene Certificate"), 0u);
  }
}

// ── when the photo cannot be written ────────────────────────────────────────────

struct FailureRow {
  const char* name;
  bool diskFull;        // the engine's injected ENOSPC
  bool unwritableDir;   // the writable directory cannot be created
};

TEST_F(Photo, APhotoThatCannotBeWrittenIsNeitherHandedOverNorShown) {
  const FailureRow rows[] = {{"full disk", true, false}, {"unwritable directory", false, true}};
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    launch();
    // An earlier day's photo lies on disk; it must stay whole and must not be shown as today's.
    const std::string oldPhoto = "yesterday's photo";
    std::ofstream(capturePath(), std::ios::binary) << oldPhoto;
    fs::path dir = writable;
    if (row.unwritableDir) {
      std::ofstream(writable / "blocker") << "a file where a folder should be";
      dir = writable / "blocker" / "twinday";
      engine::FileUtils::getInstance().setWritablePath(dir.string());
    }
    enter();
    engine::FileUtils::getInstance().setWriteFailureForTesting(row.diskFull);
    clearTrace();
    play("tap @L_BT_Camera-ipad.png\nwait 0.5");

    std::vector<std::string> steps = captureSteps(trace);
    // The parent is told before the certificate opens; nothing goes to the host.
    EXPECT_EQ(steps, (std::vector<std::string>{"stop", "Camera.mp3", "capture failed", "message", "BannerHide",
                                               "scene Certificate"}));
    ASSERT_EQ(events("message").size(), 1u);
    EXPECT_EQ(events("message")[0]["text"], "Photo not taken");
    auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Lose: no photo was written; the host is not asked to keep one"),
              lines.end());
    auto* certificate = scene<Certificate>();
    ASSERT_NE(certificate, nullptr);
    EXPECT_FALSE(certificate->isShowingPhoto());

    // Nothing half-written is left beside the photo, and the old one is untouched.
    EXPECT_EQ(readBytes(capturePath()), oldPhoto);
    for (const auto& entry : fs::directory_iterator(writable))
      EXPECT_EQ(entry.path().filename().string().find(".screeshot.png.tmp"), std::string::npos) << entry.path();
    TearDown();
  }
}

// A platform whose files arrive while the child plays (the browser) builds the
// certificate only once its files are here: it still hears that the capture was lost,
// and shows its placeholder rather than the older photo on disk.
bool certificateFilesHere = false;
bool certificateWaits(const char* scene) { return certificateFilesHere || std::string(scene) != "Certificate"; }

TEST_F(Photo, ACertificateBuiltLaterStillHearsThePhotoWasLost) {
  launch();
  fs::copy_file(fs::path(TWINDAY_BUILD_DIR) / "assets" / "Bed_1_1-ipad.png", capturePath());  // an earlier day's
  enter();
  certificateFilesHere = false;
  SceneManager::setReadyCheck(certificateWaits);
  engine::FileUtils::getInstance().setWriteFailureForTesting(true);
  play("tap @L_BT_Camera-ipad.png\nwait 0.5");
  engine::FileUtils::getInstance().setWriteFailureForTesting(false);
  EXPECT_NE(scene<Lose>(), nullptr) << "the certificate waits for its files";

  certificateFilesHere = true;
  SceneManager::showWhenReady();
  play("wait 0.1");
  auto* certificate = scene<Certificate>();
  ASSERT_NE(certificate, nullptr);
  EXPECT_FALSE(certificate->isShowingPhoto());
}

TEST_F(Photo, AFreshVisitForgetsTheLastPhoto) {
  launch();
  enter();
  play("tap @L_BT_Camera-ipad.png\nwait 0.2");
  ASSERT_EQ(scenes().back(), "Certificate");
  Lose* again = enter();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->isPhotoWritten());
  engine::FileUtils::getInstance().setWriteFailureForTesting(true);
  clearTrace();
  play("tap @L_BT_Camera-ipad.png\nwait 0.2");
  EXPECT_EQ(countOf(captureSteps(trace), "TakeCamera"), 0u);
  EXPECT_EQ(scenes().back(), "Certificate");
}

INSTANTIATE_TEST_SUITE_P(PhotoSizes, PhotoAtSize,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640),
                                           std::make_pair(2048, 1536)),
                         sizeName);

}  // namespace
