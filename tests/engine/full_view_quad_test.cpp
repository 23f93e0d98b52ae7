// Window-sized pictures drawn one to one (every scene's background) must draw, whatever
// the rotation, mirroring or zoom: SDL's software renderer crashes on large triangles.
#include "EngineFixture.h"

namespace engine_test {
namespace {

struct QuadCase {
  const char* name;
  float rotation;
  float scaleX, scaleY;
};

TEST(FullViewQuad, DrawsAtEveryRightAngleAndMirror) {
  const QuadCase cases[] = {
      {"upright", 0, 1, 1},      {"quarter turn", 90, 1, 1}, {"half turn", 180, 1, 1},
      {"three quarters", 270, 1, 1}, {"mirrored", 0, -1, 1}, {"upside down", 0, 1, -1},
      {"slightly turned", 10, 1, 1},  {"spinning and doubled", 30, 2, 2}, {"huge", 45, 8, 8},
  };
  TempDir dir;
  writePicture(dir / "wall.png", 1024, 768, [](int x, int) { return x < 512 ? kRed : kBlue; });
  engine::FileUtils::getInstance().setSearchPaths({dir.path()});
  engine::Renderer renderer;
  ASSERT_TRUE(renderer.init(engine::RendererDef{.width = 1024, .height = 768, .headless = true}));
  for (const QuadCase& c : cases) {
    engine::Sprite* sprite = engine::Sprite::create("wall.png");
    sprite->setPosition(512, 384);
    sprite->setRotation(c.rotation);
    sprite->setScale(c.scaleX, c.scaleY);
    renderer.clear(0, 0, 0, 255);
    sprite->visit(renderer, engine::AffineTransform::identity());
    renderer.flush();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(renderer.readPixels(1024, 768, pixels)) << c.name;
    // The centre row: red on one side, blue on the other (which side depends on the turn).
    const uint8_t* middle = &pixels[(384 * 1024 + 512) * 4];
    EXPECT_TRUE(middle[0] == 255 || middle[2] == 255) << c.name;
    engine::drainAutoreleasePool();
  }
  engine::TextureCache::getInstance().removeAllTextures();
  engine::FileUtils::getInstance().setSearchPaths({});
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

// A texture rectangle larger than its picture (the certificate's window-sized
// background) stretches the whole picture over it, also when it is drawn in tiles.
TEST(FullViewQuad, ARectanglePastThePictureStretchesItAcrossEveryTile) {
  TempDir dir;
  const Rgba bands[] = {kRed, kGreen, kBlue, kWhite};
  writePicture(dir / "bands.png", 512, 384, [&](int x, int) { return bands[x / 128]; });
  engine::FileUtils::getInstance().setSearchPaths({dir.path()});
  engine::Renderer renderer;
  ASSERT_TRUE(renderer.init(engine::RendererDef{.width = 1024, .height = 768, .headless = true}));
  engine::Sprite* sprite = engine::Sprite::create("bands.png");
  sprite->setTextureRect(engine::Rect(0, 0, 1024, 768));
  sprite->setPosition(512, 384);
  renderer.clear(0, 0, 0, 255);
  sprite->visit(renderer, engine::AffineTransform::identity());
  renderer.flush();
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(renderer.readPixels(1024, 768, pixels));
  for (int band = 0; band < 4; ++band) {
    const uint8_t* p = &pixels[(600 * 1024 + band * 256 + 128) * 4];
    EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), bands[band]) << "band " << band;
  }
  engine::drainAutoreleasePool();
  engine::TextureCache::getInstance().removeAllTextures();
  engine::FileUtils::getInstance().setSearchPaths({});
}

}  // namespace
}  // namespace engine_test
