// Decoding on several threads while the calling thread uploads: every image reaches the
// caller on the caller's own thread, in the order of the list, whatever thread decoded
// it, and before the files after it are all decoded; the pool is joined also when the
// caller's callback throws; a platform's decoded pictures come before the file's; and a
// preloaded cache holds exactly what picture-by-picture loading gives (textures,
// placeholders, the 2x set with its 1x fallback, log lines).
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/ImageLoader.h"

namespace {

using namespace engine;
using engine_test::EngineTest;
using engine_test::Picture;
using engine_test::Rgba;
using engine_test::TraceRecorder;

// What a file in the tables is.
enum class Kind { good, corrupt, missing, odd };

// Writes the file of `kind` at `path` (nothing for a missing one); `seed` varies sizes
// and colours so that files take different times to decode.
void writeKind(const std::filesystem::path& path, Kind kind, int seed, int scale = 1) {
  const int w = (8 + 6 * (seed % 7)) * scale, h = (6 + 4 * (seed % 5)) * scale;
  switch (kind) {
    case Kind::good:
      engine_test::writePicture(path.string(), w, h, [seed](int x, int y) {
        return Rgba{uint8_t(40 * seed + x), uint8_t(y * 3), uint8_t(seed * 17), 255};
      });
      break;
    case Kind::odd:
      engine_test::writePicture(path.string(), w + 1, h + 1, [](int, int) { return engine_test::kGreen; });
      break;
    case Kind::corrupt: twinday_test::writeBytes(path, "\x89PNG\r\n\x1a\n cut short"); break;
    case Kind::missing: break;
  }
}

class PreloadTest : public EngineTest {};

// How many images had reached the caller when each file's decoding began (one thread:
// nothing else is running), through the hook every decode asks first.
struct DecodeStarts {
  static inline size_t handedOver = 0;
  static inline std::vector<size_t> atStart;
  static bool find(const std::string&, int&, int&, std::string&) {
    atStart.push_back(handedOver);
    return false;  // no ready pixels: the file is decoded as usual
  }
  static void take(const std::string&, uint8_t*) {}
};

// Every image, in order, on the calling thread, as decodeImages() gives it, for any
// number of threads; on one thread each image is handed over before the next file is
// decoded, not after the last.
TEST_F(PreloadTest, DecodeEachHandsEveryImageToTheCallingThreadInOrder) {
  const Kind kinds[] = {Kind::good,    Kind::corrupt, Kind::good, Kind::missing, Kind::good, Kind::good,
                        Kind::corrupt, Kind::good,    Kind::good, Kind::missing, Kind::good, Kind::good};
  std::vector<std::string> paths;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    paths.push_back(pictures / ("file_" + std::to_string(i) + ".png"));
    writeKind(paths.back(), kinds[i], static_cast<int>(i));
  }
  const std::vector<std::unique_ptr<Image>> alone = decodeImages(paths, 1);
  const unsigned threadCounts[] = {1, 2, 4, 0};
  for (unsigned threads : threadCounts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::vector<size_t> order;
    std::vector<std::thread::id> callers;
    DecodeStarts::handedOver = 0;
    DecodeStarts::atStart.clear();
    if (threads == 1) Image::setDecodedPictures({DecodeStarts::find, DecodeStarts::take});
    decodeEach(
        paths,
        [&](size_t i, std::unique_ptr<Image> image) {
          ++DecodeStarts::handedOver;
          order.push_back(i);
          callers.push_back(std::this_thread::get_id());
          ASSERT_NE(image, nullptr);
          EXPECT_EQ(image->isValid(), kinds[i] == Kind::good) << i;
          EXPECT_EQ(image->getWidth(), alone[i]->getWidth()) << i;
          EXPECT_EQ(image->getHeight(), alone[i]->getHeight()) << i;
          EXPECT_EQ(image->getError(), alone[i]->getError()) << i;
        },
        threads);
    Image::setDecodedPictures({});
    std::vector<size_t> expected(paths.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    EXPECT_EQ(order, expected) << "images out of the list's order";
    if (threads == 1) {
      EXPECT_EQ(DecodeStarts::atStart, expected) << "the images waited for the last decode";
    }
    for (const std::thread::id& caller : callers)
      EXPECT_EQ(caller, std::this_thread::get_id()) << "a worker ran the callback";
  }
}

// A callback that throws leaves the call with no worker still running; the next call
// works as usual.
TEST_F(PreloadTest, AThrowingCallbackLeavesNoWorkerBehind) {
  std::vector<std::string> paths;
  for (int i = 0; i < 16; ++i) {
    paths.push_back(pictures / ("throw_" + std::to_string(i) + ".png"));
    writeKind(paths.back(), Kind::good, i);
  }
  size_t seen = 0;
  EXPECT_THROW(decodeEach(
                   paths,
                   [&](size_t i, std::unique_ptr<Image>) {
                     ++seen;
                     if (i == 1) throw std::runtime_error("upload refused");
                   },
                   4),
               std::runtime_error);
  EXPECT_EQ(seen, 2u);
  size_t valid = 0;
  decodeEach(
      paths, [&](size_t, std::unique_ptr<Image> image) { valid += image->isValid(); }, 4);
  EXPECT_EQ(valid, paths.size());
}

// Pictures a platform decodes itself (the browser's page): a file it has pixels for
// takes them, not the file's; one it could not decode is refused with its reason, though
// the file would decode. Either way the platform lets go of what it held.
struct PlatformPictures {
  static inline const char* refusal = nullptr;  // the platform's reason, or none
  static inline std::vector<bool> taken;        // each take: pixels wanted
  static bool find(const std::string&, int& width, int& height, std::string& error) {
    if (refusal) {
      error = refusal;
      return false;
    }
    width = 3;
    height = 2;
    return true;
  }
  static void take(const std::string&, uint8_t* pixels) {
    taken.push_back(pixels != nullptr);
    if (pixels) std::fill(pixels, pixels + 3 * 2 * 4, uint8_t{200});
  }
};

TEST_F(PreloadTest, APlatformsDecodedPicturesComeFirst) {
  const std::string path = pictures / "decoded_elsewhere.png";
  writeKind(path, Kind::good, 1);
  for (const char* refusal : {static_cast<const char*>(nullptr), "the browser cannot decode it: broken"}) {
    SCOPED_TRACE(refusal ? refusal : "pixels");
    PlatformPictures::refusal = refusal;
    PlatformPictures::taken.clear();
    Image::setDecodedPictures({PlatformPictures::find, PlatformPictures::take});
    Image image;
    const bool ok = image.initWithFile(path);
    Image::setDecodedPictures({});
    EXPECT_EQ(ok, refusal == nullptr);
    EXPECT_EQ(PlatformPictures::taken, std::vector<bool>{ok});
    if (ok) {
      EXPECT_EQ(image.getWidth(), 3);
      EXPECT_EQ(image.getHeight(), 2);
    } else {
      EXPECT_EQ(image.getError(), refusal);
    }
  }
}

struct PreloadCase {
  Kind plain;  // the 1x file
  Kind sharp;  // its 2x twin (missing: none in the 2x folder)
};

// What the cache holds for each name, and the frame that shows them all.
struct CacheState {
  std::vector<std::string> textures;  // name, size, pixels per point, placeholder
  std::vector<std::string> logs;
  Picture frame;
};

// preload() and addImage() one by one give the same textures, placeholders, 2x
// pictures with their 1x fallback, pixels and log lines; two preloads log in the same
// order (the list's, not the order decoding finished in).
TEST_F(PreloadTest, PreloadedPicturesAreThoseLoadedOneByOne) {
  const PreloadCase cases[] = {
      {Kind::good, Kind::good},    {Kind::good, Kind::missing},    {Kind::good, Kind::corrupt},
      {Kind::good, Kind::odd},     {Kind::corrupt, Kind::missing}, {Kind::missing, Kind::missing},
      {Kind::missing, Kind::good}, {Kind::corrupt, Kind::good},    {Kind::good, Kind::good},
      {Kind::good, Kind::good},    {Kind::missing, Kind::corrupt}, {Kind::good, Kind::missing},
      {Kind::good, Kind::good},    {Kind::corrupt, Kind::corrupt}, {Kind::good, Kind::good},
  };
  const std::filesystem::path sharpDir = std::filesystem::path(pictures.path()) / "2x";
  std::filesystem::create_directories(sharpDir);
  std::vector<std::string> names;
  for (size_t i = 0; i < std::size(cases); ++i) {
    names.push_back("pic_" + std::to_string(i) + ".png");
    writeKind(pictures / names.back(), cases[i].plain, static_cast<int>(i));
    writeKind(sharpDir / names.back(), cases[i].sharp, static_cast<int>(i), 2);
  }
  TextureCache& cache = TextureCache::getInstance();
  cache.setPictureScale(2);
  engine::setLogToStderr(false);
  auto load = [&](bool preload) {
    CacheState state;
    FileUtils::getInstance().setSearchPaths({pictures.path()});  // missing files are reported anew
    TraceRecorder trace;
    if (preload) {
      EXPECT_EQ(cache.preload(names), names.size());
    }
    Scene* scene = Scene::create();
    for (size_t i = 0; i < names.size(); ++i) {
      Texture* texture = cache.addImage(names[i]);
      state.textures.push_back(
          names[i] + " " + std::to_string(texture->getPixelsWide()) + "x" + std::to_string(texture->getPixelsHigh()) +
          " /" + std::to_string(texture->getPixelsPerPoint()) + (texture->isPlaceholder() ? " placeholder" : ""));
      Sprite* sprite = Sprite::create(names[i]);
      sprite->setAnchorPoint(Vec2(0, 0));
      sprite->setPosition(Vec2(static_cast<float>(i % 5) * 50, static_cast<float>(i / 5) * 60));
      scene->addChild(sprite);
    }
    state.logs = trace.logs();
    runner().runWithScene(scene);
    state.frame = drawFrame();
    runner().reset();
    cache.removeAllTextures();
    engine::drainAutoreleasePool();
    return state;
  };
  const CacheState oneByOne = load(false);
  const CacheState preloaded = load(true);
  const CacheState again = load(true);
  engine::setLogToStderr(true);

  EXPECT_EQ(preloaded.textures, oneByOne.textures);
  if (preloaded.frame.rgba != oneByOne.frame.rgba) {
    std::filesystem::create_directories(TWINDAY_BUILD_DIR "/test-output");
    ADD_FAILURE() << "the preloaded pictures draw differently; preloaded | one by one in "
                  << engine_test::saveSideBySide(preloaded.frame, oneByOne.frame,
                                                 TWINDAY_BUILD_DIR "/test-output/preload_vs_one_by_one.png");
  }
  std::vector<std::string> sortedPreloaded = preloaded.logs, sortedOneByOne = oneByOne.logs;
  std::sort(sortedPreloaded.begin(), sortedPreloaded.end());
  std::sort(sortedOneByOne.begin(), sortedOneByOne.end());
  EXPECT_EQ(sortedPreloaded, sortedOneByOne) << "the same faults, each reported once";
  EXPECT_EQ(again.logs, preloaded.logs) << "the log lines follow the order decoding finished in";
  EXPECT_FALSE(oneByOne.logs.empty()) << "the bad files went unreported";
}

}  // namespace
