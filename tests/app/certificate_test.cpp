// The certificate: the photo read afresh from the capture file (or the friendly
// placeholder), the layout and its wide-phone variant, the spinning intro, the six
// buttons, and a save that only claims success when the picture reached the disk.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "GameFixture.h"
#include "app/GameApplication.h"
#include "app/LocalDate.h"
#include "app/SceneManager.h"
#include "app/ScreenLayout.h"
#include "engine/Png.h"
#include "scenes/Certificate.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Rect;
using engine::Vec2;

using Paint = std::function<void(int x, int y, uint8_t* rgba)>;

// Writes a PNG of the given size whose pixels `paint` chooses (y counted from the top).
void writePicture(const fs::path& path, int width, int height, const Paint& paint) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) paint(x, y, &pixels[(static_cast<size_t>(y) * width + x) * 4]);
  ASSERT_TRUE(engine::savePNG(path.string(), pixels.data(), width, height));
}

void fill(uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = 255;
}

class CertificateTest : public GameFixture {
 protected:
  void TearDown() override {
    engine::FileUtils::getInstance().setWriteFailureForTesting(false);
    GameFixture::TearDown();
  }
  fs::path capturePath() const { return writable / "screeshot.png"; }
  // A plain photo of the window's size on disk, as the photo scene leaves it.
  void writePhoto(uint8_t r = 90, uint8_t g = 160, uint8_t b = 90) {
    engine::Size win = engine::SceneRunner::getInstance().getWinSize();
    writePicture(capturePath(), int(win.width), int(win.height), [&](int, int, uint8_t* p) { fill(p, r, g, b); });
  }
  // Opens the certificate and waits for the end of its intro.
  Certificate* enter(double wait = 1.2) {
    SceneManager::show(SceneId::Certificate);
    play("wait " + std::to_string(wait));
    return scene<Certificate>();
  }
  // The layer's children: the backdrop (z -1), then the background with everything on it.
  Node* background() { return scene<Certificate>()->getChildren().back(); }
  Node* photo() {
    for (Node* child : background()->getChildren())
      if (child->getPictureName() == "screeshot.png" || child->getPictureName() == "photo-missing.png") return child;
    return nullptr;
  }
};

class CertificateAtSize : public CertificateTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// ── layout ──────────────────────────────────────────────────────────────────────

TEST_P(CertificateAtSize, LaysOutFramePhotoAndButtonsOnTheBackground) {
  const auto [width, height] = GetParam();
  launch(width, height);
  const bool widePhone = deviceCheck == 5;
  EXPECT_EQ(widePhone, app::isWideShape(engine::Size(width, height)));
  // Per axis on the views drawn for, at one scale in the centred design area elsewhere.
  const app::ScreenLayout shape = app::screenLayoutFor(engine::Size(width, height));
  const float scaleX = shape.scaleX, scaleY = shape.scaleY, scaleMin = std::min(scaleX, scaleY);
  writePhoto();
  engine::RefPtr<Certificate> certificate(Certificate::create());  // looked at before it runs
  ASSERT_TRUE(certificate);

  ASSERT_EQ(certificate->getChildrenCount(), 2u);
  auto* backdrop = dynamic_cast<engine::Sprite*>(certificate->getChildren().front());
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->getPictureName(),
            shape.exact ? "Certificate_Backdrop-ipad.jpg" : "Certificate_Backdrop-wide.jpg");
  EXPECT_EQ(backdrop->getLocalZOrder(), -1);
  EXPECT_EQ(backdrop->getPosition(), Vec2(width / 2.0f, height / 2.0f));
  EXPECT_FLOAT_EQ(backdrop->getScaleX(), scaleX);  // covers the window under the see-through background
  EXPECT_FLOAT_EQ(backdrop->getScaleY(), scaleY);
  auto* bg = dynamic_cast<engine::Sprite*>(certificate->getChildren().back());
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getPictureName(), shape.exact ? "Pg_8_BG_1_1-ipad.jpg" : "Pg_8_BG_1_1-wide.jpg");
  EXPECT_EQ(bg->getPosition(), Vec2(width / 2.0f, height / 2.0f));
  EXPECT_EQ(bg->getContentSize(), engine::Size(width, height));  // exactly window-sized
  // the whole picture, or the wide room's middle as much as the window shows at one scale
  const float seen = width / scaleMin;
  EXPECT_EQ(bg->getTextureRect(),
            shape.exact ? engine::Rect(0, 0, 1024, 768) : engine::Rect((1792 - seen) / 2, 0, seen, 768));
  EXPECT_EQ(bg->getOpacity(), 180);
  EXPECT_EQ(bg->getScaleX(), 0.0f);  // the intro grows it from nothing
  EXPECT_EQ(bg->getScaleY(), 0.0f);
  EXPECT_EQ(bg->getRunningActionTypes(), (std::vector<std::string>{"RepeatForever", "Spawn"}));

  // Frame, then photo (drawn above it), then the button menu at z 10.
  const std::vector<Node*>& parts = bg->getChildren();
  ASSERT_EQ(parts.size(), 4u);
  Vec2 centre = shape.place(Vec2(512, widePhone ? 415 : 384));
  Node* frame = parts[0];
  EXPECT_EQ(frame->getPictureName(), "F_2_BG_Last_Screen-ipad.png");
  EXPECT_EQ(frame->getPosition(), centre);
  EXPECT_EQ(frame->getScaleX(), scaleX);
  EXPECT_EQ(frame->getScaleY(), float(scaleY * 1.1));
  auto* photo = dynamic_cast<engine::Sprite*>(parts[1]);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->getPictureName(), "screeshot.png");
  EXPECT_TRUE(certificate->isShowingPhoto());
  EXPECT_EQ(photo->getPosition(), centre);
  EXPECT_EQ(photo->getScaleX(), float(scaleX * 0.91));
  EXPECT_EQ(photo->getScaleY(), float(scaleY * 0.84));
  const engine::Size area = pictureSize("ipadLast.png");
  EXPECT_EQ(photo->getContentSize(), area);

  Node* menu = parts[2];
  EXPECT_EQ(std::string(menu->getTypeName()), "Menu");
  EXPECT_EQ(menu->getLocalZOrder(), 10);
  EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
  const struct {
    const char* picture;
    float designX;
  } order[] = {{"L_BT_Home-ipad.png", 590}, {"L_BT_Free_Game-ipad.png", 770}, {"L_BT_Camera-ipad.png", 230},
               {"L_BT_FB-ipad.png", 55},    {"L_BT_Twitter-ipad.png", 950},   {"L_BT_Email-ipad.png", 410}};
  ASSERT_EQ(menu->getChildrenCount(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(order[i].picture);
    Node* button = menu->getChildren()[i];
    EXPECT_EQ(button->getPictureName(), order[i].picture);
    // centred under the frame where the layout is not the one drawn for
    Vec2 at = shape.place(Vec2(order[i].designX + (shape.exact ? 0 : 9.5f), widePhone ? 75 : 60));
    EXPECT_FLOAT_EQ(button->getPositionX(), at.x);
    EXPECT_FLOAT_EQ(button->getPositionY(), at.y);
    EXPECT_EQ(button->getScale(), scaleMin);
  }

  // The ribbon over the top of the frame carries today's date, a glyph per character.
  Node* ribbon = parts[3];
  EXPECT_EQ(ribbon->getPictureName(), "Certificate_Ribbon-ipad.png");
  EXPECT_EQ(ribbon->getScale(), scaleMin);
  EXPECT_GT(ribbon->getPositionY(), centre.y);
  EXPECT_EQ(certificate->getDateShown(), app::localDateDigits(std::time(nullptr)));
  EXPECT_EQ(ribbon->getChildrenCount(), certificate->getDateShown().size());
  for (Node* glyph : ribbon->getChildren()) EXPECT_EQ(glyph->getPictureName(), "Date_Digits-ipad.png");
  EXPECT_EQ(certificate->GetPosition(512, 384), shape.place(Vec2(512, 384)));
}

TEST_F(CertificateTest, BuildingItHidesTheBanner) {
  launch();
  writePhoto();
  clearTrace();
  enter();
  EXPECT_EQ(captureSteps(trace), (std::vector<std::string>{"BannerHide", "scene Certificate"}));
}

// ── intro ───────────────────────────────────────────────────────────────────────

TEST_P(CertificateAtSize, TheIntroGrowsAndSpinsForOneSecondThenStopsUnrotated) {
  const auto [width, height] = GetParam();
  launch(width, height);
  writePhoto();
  enter(0.5);
  Node* bg = background();
  // Half way: half grown towards the scale it keeps (its own, 1), turned 90° every 0.1 s.
  EXPECT_NEAR(bg->getScaleX(), 0.5f, 1e-3);
  EXPECT_NEAR(bg->getScaleY(), 0.5f, 1e-3);
  EXPECT_NEAR(bg->getRotation(), 450, 1e-2);
  EXPECT_EQ(bg->getNumberOfRunningActions(), 2u);
  Rect homeMidway = worldBox(childShowing(bg->getChildren()[2], "L_BT_Home-ipad.png"));
  play("wait 0.55");
  EXPECT_EQ(bg->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(bg->getRotation(), 0.0f);
  EXPECT_EQ(bg->getScaleX(), 1.0f);  // its own scale: with its window-sized rectangle it fills the window
  EXPECT_EQ(bg->getScaleY(), 1.0f);
  EXPECT_EQ(worldBox(bg), Rect(0, 0, width, height));
  Rect home = worldBox(childShowing(bg->getChildren()[2], "L_BT_Home-ipad.png"));
  // The buttons grow and turn with it: half way (a quarter turn, at half the scale
  // they keep) the box covered a quarter of its final area.
  const double shareMidway = 0.25;
  EXPECT_NEAR(homeMidway.size.width * homeMidway.size.height, home.size.width * home.size.height * shareMidway,
              home.size.width * home.size.height * 0.01);
  play("wait 1");
  EXPECT_EQ(bg->getRotation(), 0.0f);  // the spin never restarts
}

// ── buttons ─────────────────────────────────────────────────────────────────────

struct ButtonRow {
  const char* name;
  const char* picture;
  std::vector<std::string> steps;
  const char* sceneAfter;
};

TEST_F(CertificateTest, EveryButtonDoesItsOneThing) {
  const ButtonRow rows[] = {
      {"Facebook", "L_BT_FB-ipad.png", {"click", "PostOnFaceBook"}, "Certificate"},
      {"save", "L_BT_Camera-ipad.png", {"Camera.mp3", "capture", "TakeCamera", "message"}, "Certificate"},
      {"e-mail", "L_BT_Email-ipad.png", {"click", "PostOnEmail"}, "Certificate"},
      {"Home", "L_BT_Home-ipad.png", {"click", "IntertialCall_Video", "scene MainMenu"}, "MainMenu"},
      {"more games", "L_BT_Free_Game-ipad.png", {"click", "MoreGame"}, "Certificate"},
      {"Twitter", "L_BT_Twitter-ipad.png", {"click", "PostOnTwitter"}, "Certificate"},
  };
  launch();
  for (const ButtonRow& row : rows) {
    SCOPED_TRACE(row.name);
    writePhoto();
    enter();
    clearTrace();
    play(std::string("tap @") + row.picture + "\nwait 0.3");
    std::vector<std::string> steps = captureSteps(trace);
    steps.resize(std::min(steps.size(), row.steps.size()));  // the menu may play its own sounds
    EXPECT_EQ(steps, row.steps);  // no button stops the sounds already playing
    EXPECT_EQ(scenes().empty() ? std::string("Certificate") : scenes().back(), row.sceneAfter);
  }
}

TEST_F(CertificateTest, SavingHidesTheButtonsUntilTheSaveIsConfirmedOnce) {
  launch();
  writePhoto();
  Certificate* certificate = enter();
  Node* menu = background()->getChildren()[2];
  play("shot " + (writable / "before.png").string());
  clearTrace();
  play("tap @L_BT_Camera-ipad.png");
  EXPECT_FALSE(menu->isVisible());
  // A press on Facebook while the row is hidden reaches nobody.
  play("tap 55 60\nwait 0.1");
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(captureSteps(trace), (std::vector<std::string>{"Camera.mp3", "capture", "TakeCamera", "message"}));
  // Without a host nobody confirms a copy: the short failure line instead of "saved",
  // and the certificate stays in the game's own folder.
  auto messages = events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["text"], "Photo not saved");
  EXPECT_EQ(messages[0]["title"], "");
  EXPECT_EQ(readBytes(writable / "photos" / "TwinDay-1.png"), readBytes(capturePath()));
  // TakeCamera 0.1 s after the press, together with the box.
  EXPECT_NEAR(double(events("host")[0]["t"]) - double(events("touch")[1]["t"]), 0.1, 1e-9);

  // The file now holds the certificate without its buttons, not the photo.
  engine::Image saved;
  ASSERT_TRUE(saved.initWithFile(capturePath().string()));
  EXPECT_EQ(saved.getWidth(), 1024);
  EXPECT_EQ(saved.getHeight(), 768);
  engine::Image screen;
  ASSERT_TRUE(screen.initWithFile((writable / "before.png").string()));
  // As seen on the black screen: the saved background is half see-through.
  auto pixel = [](const engine::Image& image, int x, int yUp) {
    SDL_Surface* s = image.getSurface();
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - yUp) * s->pitch + x * 4;
    return std::array<int, 3>{p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255};
  };
  EXPECT_EQ(pixel(saved, 512, 384), pixel(screen, 512, 384));  // the photo in its frame
  EXPECT_EQ(pixel(saved, 512, 384), (std::array<int, 3>{90, 160, 90}));
  int different = 0;
  for (Node* button : menu->getChildren()) {
    Rect box = worldBox(button);
    if (pixel(saved, int(box.getMidX()), int(box.getMidY())) != pixel(screen, int(box.getMidX()), int(box.getMidY())))
      ++different;
  }
  EXPECT_EQ(different, 6);  // none of the six buttons is in the saved picture
  EXPECT_NE(certificate, nullptr);
}

struct SaveFailureRow {
  const char* name;
  bool diskFull;
  bool unwritableDir;
};

TEST_F(CertificateTest, ASaveThatFailsClaimsNothing) {
  const SaveFailureRow rows[] = {{"full disk", true, false}, {"unwritable directory", false, true}};
  for (const SaveFailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    launch();
    writePhoto();
    const std::string photo = readBytes(capturePath());
    enter();
    if (row.unwritableDir) {
      std::ofstream(writable / "blocker") << "a file where a folder should be";
      engine::FileUtils::getInstance().setWritablePath((writable / "blocker" / "twinday").string());
    }
    engine::FileUtils::getInstance().setWriteFailureForTesting(row.diskFull);
    clearTrace();
    play("tap @L_BT_Camera-ipad.png\nwait 0.3");
    // The parent is told, briefly; nothing says "saved" and nothing goes to the host.
    EXPECT_EQ(captureSteps(trace), (std::vector<std::string>{"Camera.mp3", "capture failed", "message"}));
    ASSERT_EQ(events("message").size(), 1u);
    EXPECT_EQ(events("message")[0]["text"], "Photo not saved");
    auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Certificate: nothing was saved; no picture for the host"),
              lines.end());
    EXPECT_TRUE(background()->getChildren()[2]->isVisible());  // the row comes back all the same
    EXPECT_EQ(readBytes(capturePath()), photo);                // the photo stays whole
    // Once the disk works again, saving works again.
    engine::FileUtils::getInstance().setWriteFailureForTesting(false);
    engine::FileUtils::getInstance().setWritablePath(writable.string());
    clearTrace();
    play("tap @L_BT_Camera-ipad.png\nwait 0.3");
    EXPECT_EQ(captureSteps(trace), (std::vector<std::string>{"Camera.mp3", "capture", "TakeCamera", "message"}));
    TearDown();
  }
}

// ── the photo ───────────────────────────────────────────────────────────────────

struct PhotoFileRow {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool showsPhoto;
};

void copyFixture(const std::string& fixture, const fs::path& to) {
  std::ofstream(to, std::ios::binary) << readBytes(fs::path(TWINDAY_TEST_DATA) / "pictures" / fixture);
}

TEST_F(CertificateTest, AMissingOrBrokenPhotoShowsTheFriendlyPicture) {
  const PhotoFileRow rows[] = {
      {"good photo", [](const fs::path& p) { writePicture(p, 320, 240, [](int, int, uint8_t* q) { fill(q, 1, 2, 3); }); }, true},
      {"no file", [](const fs::path&) {}, false},
      {"empty file", [](const fs::path& p) { std::ofstream(p, std::ios::binary); }, false},
      {"garbage", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(5000, '\x7f'); }, false},
      {"cut-off PNG",
       [](const fs::path& p) {
         writePicture(p, 320, 240, [](int x, int y, uint8_t* q) { fill(q, x, y, x ^ y); });
         std::string bytes = readBytes(p);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
       },
       false},
      {"a folder in its place", [](const fs::path& p) { fs::create_directories(p); }, false},
      // Refused from the header, no larger than the view can be: never decoded.
      {"header claims 65535x65535", [](const fs::path& p) { copyFixture("claims-65535x65535.png", p); }, false},
      {"header claims 10^6 x 10^6", [](const fs::path& p) { copyFixture("claims-1000000x1000000.png", p); }, false},
      {"real 3000x3000 picture", [](const fs::path& p) { copyFixture("real-3000x3000.png", p); }, false},
      // Opening a FIFO for reading would wait for a writer forever.
      {"a FIFO in its place", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, false},
  };
  launch();
  const engine::Size area = pictureSize("ipadLast.png");
  for (const PhotoFileRow& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(capturePath());
    row.make(capturePath());
    Certificate* certificate = enter();
    ASSERT_NE(certificate, nullptr);
    EXPECT_EQ(certificate->isShowingPhoto(), row.showsPhoto);
    Node* shown = photo();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getPictureName(), row.showsPhoto ? "screeshot.png" : "photo-missing.png");
    EXPECT_EQ(shown->getContentSize(), area);
  }
  // The decoded photo never enters the texture cache.
  EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey("screeshot.png"), nullptr);
}

TEST_F(CertificateTest, EachVisitShowsTheFileAsItIsNow) {
  launch();
  writePicture(capturePath(), 64, 48, [](int, int, uint8_t* p) { fill(p, 255, 0, 0); });
  enter();
  auto* first = dynamic_cast<engine::Sprite*>(photo());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getTexture()->getPixelsWide(), 64);
  writePicture(capturePath(), 80, 60, [](int, int, uint8_t* p) { fill(p, 0, 0, 255); });
  enter();
  auto* second = dynamic_cast<engine::Sprite*>(photo());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getTexture()->getPixelsWide(), 80);
}

TEST_P(CertificateAtSize, TheWholePhotoIsStretchedIntoTheFrame) {
  const auto [width, height] = GetParam();
  launch(width, height);
  // Grey with a magenta strip down the right edge and a cyan strip along the bottom:
  // both must show at the photo area's edges, so nothing of the photo is cut off.
  writePicture(capturePath(), width, height, [&](int x, int y, uint8_t* p) {
    if (x >= width * 9 / 10)
      fill(p, 255, 0, 255);
    else if (y >= height * 9 / 10)
      fill(p, 0, 255, 255);
    else
      fill(p, 128, 128, 128);
  });
  enter();
  play("shot " + (writable / "screen.png").string());
  engine::Image screen;
  ASSERT_TRUE(screen.initWithFile((writable / "screen.png").string()));
  Rect area = worldBox(photo());
  auto colourAt = [&](float x, float yUp) {
    SDL_Surface* s = screen.getSurface();
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - int(yUp)) * s->pitch + int(x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const float dx = area.size.width * 0.04f, dy = area.size.height * 0.04f;
  EXPECT_EQ(colourAt(area.getMidX(), area.getMidY()), (std::array<int, 3>{128, 128, 128}));
  // A capture of a view of another shape shows its middle at the area's own proportions
  // (a wide one loses its sides, the strip among them), never squeezed.
  const app::ScreenLayout shape = app::screenLayoutFor(engine::Size(width, height));
  const Rect shown = dynamic_cast<engine::Sprite*>(photo())->getTextureRect();
  if (!shape.exact) {
    EXPECT_NEAR(shown.size.width / shown.size.height, area.size.width / area.size.height, 0.01);
  }
  if (shape.exact || shown.getMaxX() > width * 0.95f) {
    EXPECT_EQ(colourAt(area.getMaxX() - dx, area.getMidY()), (std::array<int, 3>{255, 0, 255}));
  }
  EXPECT_EQ(colourAt(area.getMidX(), area.getMinY() + dy), (std::array<int, 3>{0, 255, 255}));
  EXPECT_EQ(colourAt(area.getMinX() + dx, area.getMaxY() - dy), (std::array<int, 3>{128, 128, 128}));
}

// ── touches ─────────────────────────────────────────────────────────────────────

TEST_P(CertificateAtSize, ATouchLogsItsWorldPointAndNothingElse) {
  const auto [width, height] = GetParam();
  launch(width, height);
  writePhoto();
  enter();
  clearTrace();
  play("tap 300 400");
  // The layer sits at the origin unscaled: the world point is the GL point of the touch,
  // where the scene places design point (300, 400).
  auto touches = events("touch");
  ASSERT_FALSE(touches.empty());
  const Vec2 at = app::screenLayoutFor(engine::Size(width, height)).place(Vec2(300, 400));
  EXPECT_NEAR(float(touches[0]["x"]), at.x, 1e-3);
  EXPECT_NEAR(float(touches[0]["y"]), at.y, 1e-3);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%f,%f", float(touches[0]["x"]), float(touches[0]["y"]));
  EXPECT_EQ(logLines(), std::vector<std::string>{expected});
  EXPECT_TRUE(effects().empty());
  EXPECT_TRUE(events("host").empty());
  EXPECT_TRUE(scenes().empty());
}

INSTANTIATE_TEST_SUITE_P(CertificateSizes, CertificateAtSize,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1136, 640),
                                           std::make_pair(2048, 1536), std::make_pair(960, 640),
                                           std::make_pair(844, 390)),
                         sizeName);

}  // namespace
