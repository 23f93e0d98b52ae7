// Drawing, checked on real pixels of the headless (software) renderer: rotation sense,
// opacity that stays with its node, draw order, placeholders for bad pictures, and
// render textures (same pixels as the screen, PNG with alpha, atomic, on time).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/PictureSaver.h"
#include "engine/RenderTexture.h"

namespace {

using namespace engine;
using engine_test::EngineTest;
using engine_test::Picture;
using engine_test::Rgba;
using engine_test::kBlack;
using engine_test::kBlue;
using engine_test::kClear;
using engine_test::kGreen;
using engine_test::kRed;
using engine_test::kWhite;
using engine_test::TempDir;
using engine_test::TraceRecorder;

class RenderTest : public EngineTest {
 protected:
  const Vec2 centre{kViewWidth / 2.0f, kViewHeight / 2.0f};
};

struct RotationCase {
  const char* name;
  float parentDegrees, spriteDegrees;
  Vec2 redAt, blueAt;  // offsets from the centre where the top and bottom halves land
};

TEST_F(RenderTest, PositiveRotationTurnsClockwiseOnScreen) {
  // Top half red, bottom half blue; 64 × 64 at the view's centre.
  const std::string pic = picture("halves.png", 64, 64, [](int, int y) { return y < 32 ? kRed : kBlue; });
  const RotationCase cases[] = {
      {"unturned", 0, 0, {0, 16}, {0, -16}},
      {"+90: the top goes right", 0, 90, {16, 0}, {-16, 0}},
      {"-90: the top goes left", 0, -90, {-16, 0}, {16, 0}},
      {"180: upside down", 0, 180, {0, -16}, {0, 16}},
      {"+45 in a +45 parent adds up to +90", 45, 45, {16, 0}, {-16, 0}},
      {"+450 is +90", 0, 450, {16, 0}, {-16, 0}},
  };
  for (const auto& c : cases) {
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    parent->setPosition(centre);
    parent->setRotation(c.parentDegrees);
    scene->addChild(parent);
    Sprite* sprite = Sprite::create(pic);
    sprite->setRotation(c.spriteDegrees);
    parent->addChild(sprite);
    runner().runWithScene(scene);
    Picture frame = drawFrame();
    Vec2 red = centre + c.redAt, blue = centre + c.blueAt;
    EXPECT_EQ(frame.atGL(red.x, red.y), kRed) << c.name;
    EXPECT_EQ(frame.atGL(blue.x, blue.y), kBlue) << c.name;
    runner().reset();
  }
}

struct OpacityCase {
  const char* name;
  uint8_t parent, child;
  Rgba parentPixel, childPixel;  // over the black background
};

TEST_F(RenderTest, OpacityAppliesToItsOwnNodeOnly) {
  const std::string white = solidPicture("white.png", 64, 64, kWhite);
  const std::string red = solidPicture("red.png", 16, 16, kRed);
  const Rgba halfWhite{128, 128, 128, 255};
  const OpacityCase cases[] = {
      {"invisible parent, opaque child", 0, 255, kBlack, kRed},
      {"half parent, opaque child", 128, 255, halfWhite, kRed},
      {"opaque parent, half child", 255, 128, kWhite, Rgba{255, 127, 127, 255}},
      {"half parent, half child", 128, 128, halfWhite, Rgba{191, 64, 64, 255}},
  };
  for (const auto& c : cases) {
    Scene* scene = Scene::create();
    Sprite* parent = Sprite::create(white);
    parent->setPosition(centre);
    parent->setOpacity(c.parent);
    scene->addChild(parent);
    Sprite* child = Sprite::create(red);
    child->setPosition(32, 32);  // the parent's centre
    child->setOpacity(c.child);
    parent->addChild(child);
    runner().runWithScene(scene);
    Picture frame = drawFrame();
    EXPECT_LE(engine_test::colourDistance(frame.atGL(centre.x - 24, centre.y), c.parentPixel), 2)
        << c.name << ": parent " << frame.atGL(centre.x - 24, centre.y);
    EXPECT_LE(engine_test::colourDistance(frame.atGL(centre.x, centre.y), c.childPixel), 2)
        << c.name << ": child " << frame.atGL(centre.x, centre.y);
    runner().reset();
  }
}

TEST_F(RenderTest, DrawOrderFollowsZOrderWithTiesInOrderOfArrival) {
  const std::string red = solidPicture("red.png", 40, 40, kRed);
  const std::string blue = solidPicture("blue.png", 40, 40, kBlue);
  const std::string green = solidPicture("green.png", 40, 40, kGreen);
  Scene* scene = Scene::create();
  Sprite* first = Sprite::create(red);
  Sprite* second = Sprite::create(blue);
  first->setPosition(centre);
  second->setPosition(centre + Vec2(10, 0));
  scene->addChild(first, 1);
  scene->addChild(second, 1);
  Sprite* under = Sprite::create(green);  // below its parent (negative z), sticking out at the bottom
  under->setPosition(Vec2(20, -10));
  first->addChild(under, -1);
  runner().runWithScene(scene);

  Picture frame = drawFrame();
  EXPECT_EQ(frame.atGL(centre.x + 5, centre.y), kBlue) << "the later sibling draws on top";
  EXPECT_EQ(frame.atGL(centre.x - 15, centre.y - 15), kRed) << "a child with negative z draws under its parent";
  EXPECT_EQ(frame.atGL(centre.x - 15, centre.y - 25), kGreen);
  first->setLocalZOrder(2);
  frame = drawFrame();
  EXPECT_EQ(frame.atGL(centre.x + 5, centre.y), kRed) << "raising z re-sorts the drawing";
  second->setLocalZOrder(2);
  frame = drawFrame();
  EXPECT_EQ(frame.atGL(centre.x + 5, centre.y), kBlue) << "re-sorted into a tie: it arrives last";
}

TEST_F(RenderTest, HiddenSubtreesAreNotDrawnAndPerAxisScaleIsDrawn) {
  Scene* scene = Scene::create();
  Sprite* sprite = Sprite::create(solidPicture("red.png", 20, 20, kRed));
  sprite->setPosition(centre);
  sprite->setScale(3, 0.5f);  // 60 × 10
  scene->addChild(sprite);
  Sprite* child = Sprite::create(solidPicture("blue.png", 8, 8, kBlue));
  child->setPosition(-10, 10);  // left of the parent, outside it (60 points left once scaled)
  sprite->addChild(child);
  runner().runWithScene(scene);
  Picture frame = drawFrame();
  EXPECT_EQ(frame.atGL(centre.x + 27, centre.y), kRed);
  EXPECT_EQ(frame.atGL(centre.x + 33, centre.y), kBlack);
  EXPECT_EQ(frame.atGL(centre.x, centre.y + 3), kRed);
  EXPECT_EQ(frame.atGL(centre.x, centre.y + 7), kBlack);
  Vec2 childCentre = sprite->convertToWorldSpace(Vec2(-10, 10));
  EXPECT_EQ(frame.atGL(childCentre.x, childCentre.y), kBlue);
  sprite->setVisible(false);
  frame = drawFrame();
  EXPECT_EQ(frame.atGL(centre.x, centre.y), kBlack);
  EXPECT_EQ(frame.atGL(childCentre.x, childCentre.y), kBlack) << "a hidden node's children were drawn";
}

TEST_F(RenderTest, SpritesSharingAPictureGoOutInOneDrawCall) {
  const std::string red = solidPicture("red.png", 8, 8, kRed);
  const std::string blue = solidPicture("blue.png", 8, 8, kBlue);
  Scene* scene = Scene::create();
  for (int i = 0; i < 10; ++i) {
    Sprite* s = Sprite::create(red);
    s->setPosition(10.0f + 20 * i, 50);
    s->setRotation(10.0f * i);
    scene->addChild(s);
  }
  runner().runWithScene(scene);
  drawFrame();
  EXPECT_EQ(renderer.getDrawCalls(), 1);
  // Alternating pictures cannot share a batch without changing what is on top.
  for (int i = 0; i < 4; ++i) {
    Sprite* s = Sprite::create(i % 2 ? red : blue);
    s->setPosition(100.0f + 4 * i, 120);
    scene->addChild(s);
  }
  Picture frame = drawFrame();
  EXPECT_EQ(renderer.getDrawCalls(), 1 + 4);
  EXPECT_EQ(frame.atGL(100 + 12 + 3, 120), kRed) << "the last one is on top";
}

struct BadPictureCase {
  const char* name;
  std::string bytes;  // the file's content; none: no file
  bool exists;
};

TEST_F(RenderTest, AMissingOrCorruptPictureGivesAVisiblePlaceholder) {
  // A real PNG cut short, from the same writer the tests use.
  engine_test::writePicture(pictures / "whole.png", 32, 32, [](int x, int y) { return Rgba{uint8_t(x * 8), uint8_t(y * 8), 9, 255}; });
  std::string whole = twinday_test::readBytes(pictures / "whole.png");
  const BadPictureCase cases[] = {
      {"missing", "", false},
      {"empty", "", true},
      {"garbage", "this is not a picture at all", true},
      {"truncated PNG", whole.substr(0, whole.size() / 2), true},
  };
  engine::setLogToStderr(false);
  for (const auto& c : cases) {
    TraceRecorder trace;
    std::string name = std::string("bad_") + std::to_string(&c - cases) + ".png";
    if (c.exists) twinday_test::writeBytes(pictures / name, c.bytes);
    Texture* texture = TextureCache::getInstance().addImage(name);
    ASSERT_NE(texture, nullptr) << c.name;
    EXPECT_TRUE(texture->isPlaceholder()) << c.name;
    EXPECT_GT(texture->getPixelsWide(), 0) << c.name;
    auto mentions = [&] {
      size_t n = 0;
      for (const auto& line : trace.logs()) n += line.find(name) != std::string::npos;
      return n;
    };
    size_t first = mentions();
    EXPECT_GE(first, 1u) << c.name << ": a bad picture went unreported";
    EXPECT_EQ(TextureCache::getInstance().addImage(name), texture) << c.name;
    Sprite::create(name);
    EXPECT_EQ(mentions(), first) << c.name << ": a bad picture is reported again on every use\n" << trace.logsText();

    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::create(name);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(centre);
    scene->addChild(sprite);
    runner().runWithScene(scene);
    Picture frame = drawFrame();
    // Visible: opaque, and not one flat colour (a checkerboard).
    Rgba a = frame.atGL(centre.x - 8, centre.y - 8), b = frame.atGL(centre.x + 8, centre.y - 8);
    EXPECT_NE(a, kBlack) << c.name;
    EXPECT_NE(a, b) << c.name << ": the placeholder is not a pattern";
    runner().reset();
  }
  engine::setLogToStderr(true);
  EXPECT_FALSE(TextureCache::getInstance().addImage("whole.png")->isPlaceholder()) << "a good picture decodes";
}

// ── the 2x picture set ───────────────────────────────────────────────────────

struct TwoTimesCase {
  const char* name;
  int scale;            // the cache's picture scale
  const char* sharp;    // the 2x file: "good", "odd" (odd sides), "corrupt", "none", or "no set" (no 2x folder)
  bool preload;         // loaded by preload() rather than addImage()
  bool takesSharp;      // the 2x picture is the one shown
  bool logged;          // one log line names the picture
};

// A 2x picture gives a sprite exactly what the 1x one gives (size, box, rects in
// points) and fills the same screen area; anything wrong with it falls back to the 1x
// picture with one log line; the 1x set alone (or scale 1) logs nothing.
TEST_F(RenderTest, TwoTimesPicturesKeepPointSizesAndFallBackToTheOneTimesSet) {
  const TwoTimesCase cases[] = {
      {"2x set in use", 2, "good", false, true, false},
      {"2x set in use, preloaded", 2, "good", true, true, false},
      {"scale 1 ignores the 2x set", 1, "good", false, false, false},
      {"2x picture missing", 2, "none", false, false, true},
      {"2x picture missing, preloaded", 2, "none", true, false, true},
      {"2x picture corrupt", 2, "corrupt", false, false, true},
      {"2x picture corrupt, preloaded", 2, "corrupt", true, false, true},
      {"2x picture with odd sides", 2, "odd", true, false, true},
      {"no 2x set installed", 2, "no set", true, false, false},
  };
  const std::filesystem::path sharpDir = std::filesystem::path(pictures.path()) / "2x";
  engine::setLogToStderr(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(sharpDir);
    std::string name = std::string("twin_") + std::to_string(&c - cases) + ".png";
    // Left half and right half differ, and differ between the sets.
    picture(name, 20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; });
    if (std::string(c.sharp) != "no set") std::filesystem::create_directories(sharpDir);
    const std::string sharpPath = (sharpDir / name).string();
    if (std::string(c.sharp) == "good")
      engine_test::writePicture(sharpPath, 40, 20, [](int x, int) { return x < 20 ? kGreen : kWhite; });
    if (std::string(c.sharp) == "odd") engine_test::writePicture(sharpPath, 41, 21, [](int, int) { return kGreen; });
    if (std::string(c.sharp) == "corrupt") twinday_test::writeBytes(sharpPath, "\x89PNG\r\n\x1a\n cut short");

    TraceRecorder trace;
    TextureCache& cache = TextureCache::getInstance();
    cache.setPictureScale(c.scale);
    if (c.preload) cache.preload({name});
    Texture* texture = cache.addImage(name);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isPlaceholder());
    EXPECT_EQ(texture->getPointsWide(), 20);
    EXPECT_EQ(texture->getPointsHigh(), 10);
    EXPECT_EQ(texture->getPixelsWide(), c.takesSharp ? 40 : 20);
    EXPECT_EQ(cache.getTextureBytes(), c.takesSharp ? 40u * 20 * 4 : 20u * 10 * 4) << "real pixels are counted";
    size_t mentions = 0;
    for (const auto& line : trace.logs()) mentions += line.find(name) != std::string::npos;
    EXPECT_EQ(mentions, c.logged ? 1u : 0u) << trace.logsText();

    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::create(name);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(centre);
    scene->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize().width, 20);
    EXPECT_EQ(sprite->getContentSize().height, 10);
    Rect box = sprite->getBoundingBox();
    EXPECT_EQ(box.origin.x, centre.x - 10);
    EXPECT_EQ(box.origin.y, centre.y - 5);
    EXPECT_EQ(box.size.width, 20);
    EXPECT_EQ(box.size.height, 10);
    // A rect of the picture's right half shows the right half of either set.
    Sprite* half = Sprite::create(name);
    half->setTextureRect(Rect(10, 0, 10, 10));
    half->setPosition(Vec2(40, 40));
    scene->addChild(half);
    runner().runWithScene(scene);
    Picture frame = drawFrame();
    const Rgba left = c.takesSharp ? kGreen : kRed, right = c.takesSharp ? kWhite : kBlue;
    EXPECT_EQ(frame.atGL(centre.x - 9, centre.y - 4), left);
    EXPECT_EQ(frame.atGL(centre.x + 9, centre.y + 4), right);
    EXPECT_EQ(frame.atGL(centre.x + 11, centre.y), kBlack) << "drawn past its point size";
    EXPECT_EQ(frame.atGL(centre.x, centre.y + 6), kBlack) << "drawn past its point size";
    EXPECT_EQ(frame.atGL(40 - 4, 40), right) << "the half rect shows the wrong part";
    EXPECT_EQ(frame.atGL(40 + 6, 40), kBlack) << "the half rect drawn too wide";
    runner().reset();
    cache.removeAllTextures();
  }
  engine::setLogToStderr(true);
}

TEST_F(RenderTest, APlainPictureInAnEarlierFolderWinsOverALaterTwoTimesOne) {
  TempDir replacements;
  engine_test::writePicture(replacements / "mine.png", 20, 10, [](int, int) { return kRed; });
  solidPicture("mine.png", 20, 10, kBlue);
  std::filesystem::create_directories(std::filesystem::path(pictures.path()) / "2x");
  engine_test::writePicture(pictures / "2x/mine.png", 40, 20, [](int, int) { return kGreen; });
  FileUtils::getInstance().setSearchPaths({replacements.path(), pictures.path()});
  TraceRecorder trace;
  TextureCache::getInstance().setPictureScale(2);
  Texture* texture = TextureCache::getInstance().addImage("mine.png");
  EXPECT_EQ(texture->getPixelsWide(), 20) << "the replacement is shown, not our 2x picture";
  for (const auto& line : trace.logs())
    EXPECT_EQ(line.find("mine.png"), std::string::npos) << "a replacement without a 2x twin is not a fault: " << line;
}

// ── textures made a band of rows at a time ──────────────────────────────────

struct BandsCase {
  const char* name;
  int width, height;  // pixels of the picture
  int scale;          // the cache's picture scale (2: the picture comes from the 2x set)
  int rows;           // rows per band
  bool askedEarly;    // addImage() asks for it after the first band
};

// A texture made in bands has exactly the pixels of one made at once, and no one sees
// it before its last row is up: until then the cache does not hold it.
TEST_F(RenderTest, ATextureMadeInBandsDrawsExactlyAsOneMadeAtOnce) {
  const BandsCase cases[] = {
      {"one row, bands of one", 37, 1, 1, 1, false},
      {"odd rows, bands of one", 64, 33, 1, 1, false},
      {"odd rows, bands of 16", 50, 31, 1, 16, false},
      {"band size not dividing the rows", 101, 77, 1, 7, false},
      {"one band larger than the picture", 16, 16, 1, 1000, false},
      {"2x picture in bands of 3", 60, 46, 2, 3, false},
      {"asked for while half made", 40, 29, 1, 4, true},
  };
  std::filesystem::create_directories(std::filesystem::path(pictures.path()) / "2x");
  // Every pixel differs, with translucent ones, so a band out of place or a change of
  // colour or alpha shows.
  auto colour = [](int x, int y) {
    return Rgba{uint8_t(x * 7 + y), uint8_t(y * 5 + 3), uint8_t(x * y), uint8_t(255 - (x + y) % 200)};
  };
  TextureCache& cache = TextureCache::getInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.scale == 2 ? "2x/" : "";
    const std::string whole = std::string("whole_") + std::to_string(&c - cases) + ".png";
    const std::string banded = std::string("banded_") + std::to_string(&c - cases) + ".png";
    for (const std::string& name : {whole, banded}) {
      picture(folder + name, c.width, c.height, colour);
      if (c.scale == 2) solidPicture(name, c.width / 2, c.height / 2, kGreen);  // the 1x twin, not shown
    }
    cache.setPictureScale(c.scale);
    Texture* atOnce = cache.addImage(whole);

    Texture* made = cache.addImageInBands(banded, c.rows);
    int calls = 1;
    if (made == nullptr && c.askedEarly) {
      EXPECT_TRUE(cache.isMakingInBands());
      made = cache.addImage(banded);
      EXPECT_TRUE(made->isComplete());
    }
    for (; made == nullptr && calls < c.height + 1; ++calls) {
      EXPECT_EQ(cache.getTextureForKey(banded), nullptr) << "a half-made texture is cached";
      EXPECT_TRUE(cache.isMakingInBands());
      made = cache.uploadBands(c.rows);
    }
    ASSERT_NE(made, nullptr);
    if (!c.askedEarly) {
      EXPECT_EQ(calls, (c.height + c.rows - 1) / c.rows);
    }
    EXPECT_FALSE(cache.isMakingInBands());
    EXPECT_EQ(cache.getTextureForKey(banded), made);
    EXPECT_EQ(cache.addImage(banded), made);
    EXPECT_FALSE(made->isPlaceholder());
    EXPECT_EQ(made->getPixelsWide(), atOnce->getPixelsWide());
    EXPECT_EQ(made->getPointsHigh(), atOnce->getPointsHigh());

    // Each drawn alone, enlarged so that neighbouring pixels blend, over the background.
    auto frameOf = [&](Texture* texture) {
      Scene* scene = Scene::create();
      Sprite* sprite = Sprite::createWithTexture(texture);
      sprite->setPosition(centre);
      sprite->setScale(1.7f);
      scene->addChild(sprite);
      runner().runWithScene(scene);
      Picture frame = drawFrame();
      runner().reset();
      return frame;
    };
    const Picture expected = frameOf(atOnce), actual = frameOf(made);
    EXPECT_TRUE(expected.rgba == actual.rgba)
        << saveSideBySide(actual, expected, (std::filesystem::path(pictures.path()) / ("bands_" + whole)).string());
  }
}

// A scene's pictures that nothing shows yet (a toy's frames) survive the drop of unused
// pictures at its start; everything else only the cache holds goes, and the previous
// scene's pictures go once the next scene's list replaces them.
TEST_F(RenderTest, UnusedPicturesGoButTheRunningScenesOwnStay) {
  for (const char* name : {"shown.png", "later.png", "stray.png", "next.png"}) solidPicture(name, 8, 8, kRed);
  TextureCache& cache = TextureCache::getInstance();
  cache.preload({"shown.png", "later.png", "stray.png", "next.png"});
  cache.setScenePictures({"shown.png", "later.png"});
  RefPtr<Sprite> shown(Sprite::create("shown.png"));
  drainAutoreleasePool();  // as at the end of a frame
  const size_t picture = 8 * 8 * 4;
  struct Step {
    const char* what;
    std::vector<std::string> sceneList;  // empty: the list stays
    bool clearAll;
    size_t dropped;
    std::vector<const char*> cached, gone;
  };
  const Step steps[] = {
      {"first drop", {}, false, 2 * picture, {"shown.png", "later.png"}, {"stray.png", "next.png"}},
      {"nothing more to drop", {}, false, 0, {"shown.png", "later.png"}, {}},
      {"the next scene's list", {"next.png"}, false, picture, {"shown.png"}, {"later.png"}},
      {"all removed", {"shown.png"}, true, 0, {}, {"shown.png"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (!step.sceneList.empty()) cache.setScenePictures(step.sceneList);
    if (step.clearAll) cache.removeAllTextures();
    EXPECT_EQ(cache.removeUnusedTextures(), step.dropped);
    for (const char* name : step.cached) EXPECT_NE(cache.getTextureForKey(name), nullptr) << name;
    for (const char* name : step.gone) EXPECT_EQ(cache.getTextureForKey(name), nullptr) << name;
  }
  // A list outliving removeAllTextures() would keep a later picture nothing shows.
  cache.addImage("later.png");
  drainAutoreleasePool();
  EXPECT_EQ(cache.removeUnusedTextures(), picture);
}

// ── render texture ───────────────────────────────────────────────────────────

class RenderTextureTest : public RenderTest {
 public:  // the case table reaches into the output folder
  void SetUp() override {
    RenderTest::SetUp();
    FileUtils::getInstance().setWritablePath(output.path());
  }

  // A card: white rotated rectangle with a red child, a green child under it and a
  // hidden blue child over everything.
  Node* makeCard() {
    Sprite* card = Sprite::create(picture("card.png", 60, 40, [](int x, int y) {
      return x < 4 || y < 4 ? Rgba{200, 150, 50, 255} : kWhite;  // an edge to see the turn
    }));
    card->setPosition(110, 90);
    card->setRotation(20);
    card->setScale(1.5f, 1.2f);
    Sprite* red = Sprite::create(solidPicture("red.png", 16, 16, kRed));
    red->setPosition(15, 25);
    card->addChild(red);
    Sprite* green = Sprite::create(solidPicture("green.png", 30, 12, kGreen));
    green->setPosition(60, 5);
    card->addChild(green, -1);
    Sprite* hidden = Sprite::create(solidPicture("blue.png", 60, 40, kBlue));
    hidden->setPosition(30, 20);
    hidden->setVisible(false);
    card->addChild(hidden, 3);
    Sprite* translucent = Sprite::create(solidPicture("white8.png", 10, 10, kWhite));
    translucent->setPosition(45, 30);
    translucent->setOpacity(100);
    card->addChild(translucent);
    return card;
  }

  // The render texture's pixels as saved: draws `node`, saves, steps two frames (the
  // file is written after the first one's draw, its callback comes with the second).
  Picture captureAndLoad(Node* node, const std::string& name) {
    RenderTexture* rt = RenderTexture::create(kViewWidth, kViewHeight);
    EXPECT_NE(rt, nullptr);
    if (!rt) return {};
    rt->begin();
    node->visit();
    rt->end();
    bool ok = false;
    EXPECT_TRUE(rt->saveToFile(name, true, [&](bool success, const std::string&) { ok = success; }));
    steps(2);
    EXPECT_TRUE(ok);
    return engine_test::readPicture(output / name);
  }

  TempDir output;
};

TEST_F(RenderTextureTest, DrawsASubtreeExactlyAsTheScreenDoesAndSavesItsAlpha) {
  Scene* scene = Scene::create();
  Layer* layer = Layer::create();
  scene->addChild(layer);
  Node* card = makeCard();
  layer->addChild(card);
  runner().runWithScene(scene);
  Picture screen = drawFrame();

  // Something else in the scene must stay out of the picture.
  Sprite* outsider = Sprite::create(solidPicture("outsider.png", 30, 30, kBlue));
  outsider->setPosition(30, 30);
  layer->addChild(outsider);
  Picture saved = captureAndLoad(card, "card_capture.png");
  ASSERT_EQ(saved.width, kViewWidth);
  ASSERT_EQ(saved.height, kViewHeight);

  // Over black the screen shows colour × alpha; the capture keeps colour and alpha
  // apart. Compare colour × alpha with the screen, up to rounding (±2).
  int worst = 0, opaque = 0, clear = 0, partial = 0;
  for (int y = 0; y < kViewHeight; ++y)
    for (int x = 0; x < kViewWidth; ++x) {
      Rgba s = screen.at(x, y), c = saved.at(x, y);
      auto over = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 127) / 255); };
      worst = std::max(worst, engine_test::colourDistance(Rgba{s.r, s.g, s.b, 0}, Rgba{over(c.r), over(c.g), over(c.b), 0}));
      opaque += c.a == 255;
      clear += c.a == 0;
      partial += c.a != 0 && c.a != 255;
    }
  if (worst > 2) {
    std::filesystem::create_directories(TWINDAY_BUILD_DIR "/test-output");
    ADD_FAILURE() << "capture differs from the screen by " << worst << " (tolerance 2); capture | screen in "
                  << engine_test::saveSideBySide(saved, screen, TWINDAY_BUILD_DIR "/test-output/capture_vs_screen.png");
  }
  EXPECT_GT(opaque, 2000);
  EXPECT_GT(clear, 30000);
  EXPECT_EQ(partial, 0) << "the card is opaque";  // the translucent square sits on the card
  EXPECT_EQ(saved.atGL(30, 30), kClear) << "a node outside the subtree was drawn";
  Vec2 redCentre = card->convertToWorldSpace(Vec2(15, 25));
  EXPECT_EQ(saved.atGL(redCentre.x, redCentre.y), kRed);
  Vec2 hiddenOnly = card->convertToWorldSpace(Vec2(45, 10));
  EXPECT_EQ(saved.atGL(hiddenOnly.x, hiddenOnly.y), kWhite) << "the hidden child was drawn";
}

// A frame drawn from a capture of the scene (the photo) with the buttons left out of it
// drawn on top is the frame the scene itself draws, pixel for pixel; the next frame, or
// a frame after the scene changed, draws the scene again.
TEST_F(RenderTextureTest, AFrameFromACaptureWithTheButtonsOnTopIsTheScenesOwnFrame) {
  Scene* scene = Scene::create();
  Layer* layer = Layer::create();
  scene->addChild(layer);
  Sprite* room = Sprite::create(picture("room.png", kViewWidth, kViewHeight, [](int x, int y) {
    return Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255};
  }));
  room->setPosition(centre);
  layer->addChild(room, 0);
  layer->addChild(makeCard(), 1);
  Sprite* button = Sprite::create(solidPicture("button.png", 24, 24, kBlue));
  button->setPosition(230, 20);
  button->setRotation(10);
  layer->addChild(button, 2);
  runner().runWithScene(scene);
  const Picture scenesOwn = drawFrame();

  auto captureWithoutTheButton = [&]() {
    RenderTexture* rt = RenderTexture::create(kViewWidth, kViewHeight);
    EXPECT_NE(rt, nullptr);
    button->setVisible(false);
    rt->begin();
    scene->visit();
    rt->end();
    button->setVisible(true);
    runner().drawFrameFromPicture(rt->getTexture(), button);
  };
  captureWithoutTheButton();
  const Picture fromCapture = drawFrame();
  if (fromCapture.rgba != scenesOwn.rgba) {
    std::filesystem::create_directories(TWINDAY_BUILD_DIR "/test-output");
    ADD_FAILURE() << "the frame from the capture differs; it | the scene's own in "
                  << engine_test::saveSideBySide(fromCapture, scenesOwn,
                                                 TWINDAY_BUILD_DIR "/test-output/frame_from_capture.png");
  }
  EXPECT_EQ(fromCapture.atGL(230, 20), kBlue) << "the button is not on the frame";

  button->setPosition(30, 20);  // moved after the capture's frame: the scene draws it there
  EXPECT_EQ(drawFrame().atGL(30, 20), kBlue);

  captureWithoutTheButton();
  Scene* next = Scene::create();
  Sprite* plain = Sprite::create(solidPicture("plain.png", kViewWidth, kViewHeight, kGreen));
  plain->setPosition(centre);
  next->addChild(plain);
  runner().replaceScene(next);
  EXPECT_EQ(drawFrame().atGL(100, 100), kGreen) << "a capture of the scene left was shown over the new one";
}

TEST_F(RenderTextureTest, TranslucentPixelsAreSavedWithTheirOwnColour) {
  // A PNG with alpha stores colour and coverage apart: a white square at opacity 100
  // over nothing is white at 100/255, not grey. Pictures laid over paper or another
  // background would otherwise get dark fringes wherever they are soft.
  Sprite* square = Sprite::create(solidPicture("white.png", 20, 20, kWhite));
  square->setOpacity(100);
  square->setPosition(16, 16);
  Sprite* soft = Sprite::create(picture("soft_red.png", 32, 8, [](int x, int) {
    return Rgba{255, 0, 0, static_cast<uint8_t>(x * 8)};
  }));
  soft->setPosition(16, 40);
  Node* group = Node::create();
  group->addChild(square);
  group->addChild(soft);
  Picture saved = captureAndLoad(group, "soft.png");
  ASSERT_EQ(saved.width, kViewWidth);
  Rgba translucent = saved.atGL(16, 16);
  EXPECT_NEAR(translucent.a, 100, 2);
  EXPECT_LE(engine_test::colourDistance(Rgba{translucent.r, translucent.g, translucent.b, 0}, Rgba{255, 255, 255, 0}), 3)
      << translucent;
  Rgba edge = saved.atGL(8, 40);  // a third of the way along the soft picture
  EXPECT_GT(edge.a, 40);
  EXPECT_LT(edge.a, 120);
  EXPECT_LE(engine_test::colourDistance(Rgba{edge.r, edge.g, edge.b, 0}, Rgba{255, 0, 0, 0}), 6) << edge;
}

TEST_F(RenderTextureTest, SavedPictureIsCompleteBeforeTheNextFramesTimersAndNoTempFileIsLeft) {
  Scene* scene = startScene();
  Node* card = makeCard();
  scene->addChild(card);
  RenderTexture* rt = RenderTexture::create(128, 96);
  ASSERT_NE(rt, nullptr);
  scene->addChild(rt);  // kept alive by the scene, as a game would
  std::string reported;
  int checks = 0;
  scene->scheduleOnce([&](float) {
    rt->beginWithClear(0, 0, 0, 0);
    card->visit();
    rt->end();
    rt->saveToFile("shot.png", true, [&](bool ok, const std::string& path) { reported = ok ? path : "failed"; });
    // Timers scheduled now run from the next frame on: the file must be there by then.
    scene->scheduleOnce([&](float) {
      ++checks;
      Picture p = engine_test::readPicture(output / "shot.png");
      EXPECT_EQ(p.width, 128) << "the picture was not written before the next frame's timers";
      EXPECT_EQ(p.height, 96);
    }, 0.0f, "check");
  }, 0.1f, "capture");
  steps(10);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(reported, output / "shot.png");
  EXPECT_EQ(output.list(), std::vector<std::string>({"shot.png"})) << "a temporary file was left";
}

// A scene that calls `entered` as it enters.
struct EnteringScene : Scene {
  explicit EnteringScene(std::function<void()> onEntered) : entered(std::move(onEntered)) {}
  void onEnter() override {
    Scene::onEnter();
    entered();
  }
  std::function<void()> entered;
};

// In a window (real time) the frames after a capture do not wait for its encoder; what
// may read the file still finds it whole: a timer scheduled with the save (the photo
// scene's 0.05 s step), a touch, a scene switch. Each case waits on its own for it.
TEST(RenderTextureInAWindow, WhatMayReadThePictureFindsItWhole) {
  struct Case {
    const char* name;
    bool beforeTheSave;  // the set-up comes before the save is asked for, else after it
    std::function<void(Scene* scene, std::function<void()> check)> setUp;
  };
  const Case cases[] = {
      {"a timer scheduled after the save was asked for", false,
       [](Scene* scene, std::function<void()> check) { scene->scheduleOnce([check](float) { check(); }, 0.05f, "t"); }},
      // Asked for in the frame after the capture by a timer older than the save; the
      // next scene's entry looks for the file.
      {"a scene switch", true,
       [](Scene* scene, std::function<void()> check) {
         auto calls = std::make_shared<int>(0);
         scene->schedule(
             [check, calls](float) {
               if (++*calls != 2) return;
               auto* next = new EnteringScene(check);
               next->autorelease();
               SceneRunner::getInstance().replaceScene(next);
             },
             0.0f, "switch");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir output;
    SceneRunner& runner = SceneRunner::getInstance();
    runner.reset();
    Renderer window;
    ASSERT_TRUE(window.init(RendererDef{.width = 256, .height = 192}));  // SDL's dummy video driver
    ASSERT_FALSE(window.isHeadless());
    runner.setRenderer(&window);
    FileUtils::getInstance().setWritablePath(output.path());
    Scene* scene = Scene::create();
    runner.runWithScene(scene);
    runner.step();
    RenderTexture* rt = RenderTexture::create(1024, 768);  // a picture that takes a while to encode
    ASSERT_NE(rt, nullptr);
    scene->addChild(rt);
    bool saved = false;
    int checks = 0;
    auto check = [&] {
      ++checks;
      EXPECT_TRUE(saved) << "the save's completion comes first";
      EXPECT_EQ(engine_test::readPicture(output / "photo.png").width, 1024) << "the picture is not whole yet";
    };
    if (c.beforeTheSave) c.setUp(scene, check);
    rt->beginWithClear(kRed.r, kRed.g, kRed.b, 255);
    rt->end();
    rt->saveToFile("photo.png", true, [&](bool ok, const std::string&) { saved = ok; });
    if (!c.beforeTheSave) c.setUp(scene, check);
    for (int i = 0; i < 10; ++i) runner.step();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(output.list(), std::vector<std::string>({"photo.png"})) << "a temporary file was left";
    runner.reset();
    drainAutoreleasePool();
    TextureCache::getInstance().removeAllTextures();
    runner.setRenderer(nullptr);
    FileUtils::getInstance().setWritablePath("");
  }
}

TEST_F(RenderTextureTest, TwoSavesOfOneFileInAFrameFinishInOrderAndTheLastWins) {
  // Two presses of the camera within one frame: the saves must not run over each other.
  std::vector<std::string> order;
  const std::pair<const char*, Rgba> shots[] = {{"red", kRed}, {"blue", kBlue}};
  for (const auto& [name, colour] : shots) {
    RenderTexture* rt = RenderTexture::create(40, 30);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(colour.r, colour.g, colour.b, 255);
    rt->end();
    std::string label = name;
    rt->saveToFile("same.png", true, [&order, label](bool ok, const std::string&) {
      order.push_back(label + (ok ? "" : " failed"));
    });
  }
  runner().step();
  EXPECT_TRUE(order.empty()) << "the frame that takes the picture does not wait for its file";
  runner().step();
  EXPECT_EQ(order, (std::vector<std::string>{"red", "blue"}));
  EXPECT_EQ(engine_test::readPicture(output / "same.png").at(3, 3), kBlue);
  EXPECT_EQ(output.list(), std::vector<std::string>({"same.png"})) << "a temporary file was left";
}

TEST_F(RenderTextureTest, AResetFinishesAPendingSave) {
  // Quitting right after the photo was taken must not lose it.
  RenderTexture* rt = RenderTexture::create(64, 48);
  ASSERT_NE(rt, nullptr);
  rt->beginWithClear(kRed.r, kRed.g, kRed.b, 255);
  rt->end();
  bool ok = false;
  rt->saveToFile("last.png", true, [&](bool success, const std::string&) { ok = success; });
  runner().step();
  runner().reset();
  EXPECT_TRUE(ok);
  Picture p = engine_test::readPicture(output / "last.png");
  ASSERT_EQ(p.width, 64);
  EXPECT_EQ(p.at(10, 10), kRed);
}

// A platform that saves pictures with its own encoder (the browser): it gets the pixels
// as read back, or reads them itself from the picture, then the current target; the
// completion comes only after its answer, whatever it was.
struct ElsewhereCase {
  const char* name;
  bool readsBack;  // the platform reads the pixels itself (else it takes them read here)
  bool taken;      // the platform takes the save
  bool answer;
  bool okAfter;
  bool writtenHere;
};

TEST_F(RenderTextureTest, APictureSavedElsewhereCompletesAfterThePlatformsAnswer) {
  const ElsewhereCase cases[] = {
      {"taken, then saved", false, true, true, true, false},
      {"taken, then refused", false, true, false, false, false},
      {"declined: saved here", false, false, false, true, true},
      {"read there, then saved", true, true, true, true, false},
      {"read there, then refused", true, true, false, false, false},
      {"not read there: read here and saved here", true, false, false, true, true},
  };
  for (const ElsewhereCase& c : cases) {
    std::vector<PictureSave> handed;
    std::vector<uint8_t> targetSeen;  // what the platform would read, during its call
    setSaveElsewhere([&](const PictureSave& save) {
      if (c.taken && !c.readsBack) handed.push_back(save);
      return c.taken && !c.readsBack;
    });
    setReadBackElsewhere([&](const PictureSave& save) {
      if (!c.readsBack) return false;
      Renderer::current()->readPixels(save.width, save.height, targetSeen);
      if (c.taken) handed.push_back(save);
      return c.taken;
    });
    RenderTexture* rt = RenderTexture::create(40, 30);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(kRed.r, kRed.g, kRed.b, 255);
    rt->end();
    int calls = 0;
    bool ok = false;
    TraceRecorder trace;
    rt->saveToFile("away.png", false, [&](bool success, const std::string&) { ++calls, ok = success; });
    runner().step();
    runner().step();
    if (c.readsBack) {
      ASSERT_EQ(targetSeen.size(), 40u * 30u * 4u) << c.name;
      EXPECT_EQ(std::vector<uint8_t>(targetSeen.begin(), targetSeen.begin() + 4),
                (std::vector<uint8_t>{kRed.r, kRed.g, kRed.b, 255}))
          << c.name << ": the picture is the current target while the platform reads it";
    }
    if (c.taken) {
      ASSERT_EQ(handed.size(), 1u) << c.name;
      EXPECT_EQ(handed[0].width, 40) << c.name;
      EXPECT_EQ(handed[0].pixels.size(), c.readsBack ? 0u : 40u * 30u * 4u) << c.name;
      EXPECT_EQ(handed[0].path, output / "away.png") << c.name;
      EXPECT_FALSE(handed[0].withAlpha) << c.name;
      EXPECT_EQ(calls, 0) << c.name << ": completed before the platform answered";
      EXPECT_TRUE(picturesSavingElsewhere()) << c.name;
      pictureSavedElsewhere(c.answer);
      EXPECT_FALSE(picturesSavingElsewhere()) << c.name;
      runner().step();
    }
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(ok, c.okAfter) << c.name;
    EXPECT_EQ(std::filesystem::exists(output / "away.png"), c.writtenHere) << c.name;
    if (c.writtenHere) {
      EXPECT_EQ(engine_test::readPicture(output / "away.png").at(5, 5), kRed) << c.name;
    }
    if (!c.okAfter) {
      EXPECT_FALSE(trace.logs().empty()) << c.name << ": a failure without a log line";
    }
    std::filesystem::remove(output / "away.png");
  }
  setSaveElsewhere(nullptr);
  setReadBackElsewhere(nullptr);
}

TEST_F(RenderTextureTest, WithoutAlphaEveryPixelIsOpaque) {
  RenderTexture* rt = RenderTexture::create(32, 32);
  ASSERT_NE(rt, nullptr);
  rt->begin();
  rt->end();
  bool ok = false;
  rt->saveToFile("flat.png", false, [&](bool success, const std::string&) { ok = success; });
  steps(2);
  ASSERT_TRUE(ok);
  Picture p = engine_test::readPicture(output / "flat.png");
  ASSERT_EQ(p.width, 32);
  EXPECT_EQ(p.at(5, 5).a, 255);
}

struct SaveFailureCase {
  const char* name;
  std::function<std::string(RenderTextureTest&)> prepare;  // returns the file name to save
  bool queued;
};

TEST_F(RenderTextureTest, AFailedSaveIsReportedAndLeavesNoHalfPicture) {
  const std::string oldBytes = "previous picture";
  const SaveFailureCase cases[] = {
      {"writable folder cannot be made",
       [](RenderTextureTest& t) {
         twinday_test::writeBytes(t.output / "blocker", "a file where a folder should be");
         FileUtils::getInstance().setWritablePath(t.output / "blocker/sub");
         return std::string("cap.png");
       },
       true},
      {"disk full while writing keeps the old picture",
       [&](RenderTextureTest& t) {
         twinday_test::writeBytes(t.output / "cap.png", oldBytes);
         FileUtils::getInstance().setWriteFailureForTesting(true);
         return std::string("cap.png");
       },
       true},
      {"not a plain file name", [](RenderTextureTest&) { return std::string("../cap.png"); }, false},
  };
  engine::setLogToStderr(false);
  for (const auto& c : cases) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(output.path()))
      std::filesystem::remove_all(entry.path(), ec);
    FileUtils::getInstance().setWritablePath(output.path());
    TraceRecorder trace;
    std::string name = c.prepare(*this);
    RenderTexture* rt = RenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    int calls = 0;
    bool ok = true;
    EXPECT_EQ(rt->saveToFile(name, true, [&](bool success, const std::string&) { ++calls, ok = success; }), c.queued)
        << c.name;
    steps(2);
    FileUtils::getInstance().setWriteFailureForTesting(false);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_FALSE(ok) << c.name;
    auto captures = trace.ofKind("capture");
    ASSERT_EQ(captures.size(), 1u) << c.name;
    EXPECT_EQ(captures[0]["ok"], false) << c.name;
    EXPECT_FALSE(trace.logs().empty()) << c.name << ": a failure without a log line";
    for (const auto& file : output.list())
      EXPECT_TRUE(file == "cap.png" || file == "blocker") << c.name << ": left " << file;
    if (FileUtils::isFileExist(output / "cap.png")) {
      EXPECT_EQ(twinday_test::readBytes(output / "cap.png"), oldBytes) << c.name << ": the old picture was damaged";
    }
  }
  engine::setLogToStderr(true);
}

}  // namespace

namespace {

// A portrait window shows the landscape view turned, letterboxed: the window keeps its
// shape, the view (and SDL's logical size, which scales and centres it) is landscape.
TEST(PortraitWindow, ShowsTheLandscapeViewLetterboxed) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // a real window without a display
  engine::Renderer view;
  engine::RendererDef def;
  def.width = 320;
  def.height = 568;
  def.resizable = false;
  if (!view.init(def)) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
  EXPECT_EQ(view.getViewSize(), engine::Size(568, 320));
  int windowW = 0, windowH = 0, logicalW = 0, logicalH = 0;
  SDL_GetWindowSize(view.getWindow(), &windowW, &windowH);
  SDL_RenderGetLogicalSize(view.getSDLRenderer(), &logicalW, &logicalH);
  EXPECT_EQ(windowW, 320);
  EXPECT_EQ(windowH, 568);
  EXPECT_EQ(logicalW, 568);
  EXPECT_EQ(logicalH, 320);
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetScale(view.getSDLRenderer(), &scaleX, &scaleY);
  EXPECT_NEAR(scaleX, 320.0f / 568, 1e-3);  // one scale for both axes: the view keeps its shape
  EXPECT_NEAR(scaleY, 320.0f / 568, 1e-3);
}

}  // namespace
