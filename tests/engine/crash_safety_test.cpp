// A process killed in the middle of saving never leaves a broken file behind: the
// settings store and the picture writer replace files atomically, so after a SIGKILL
// at any moment the file on disk is either the previous one or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/Settings.h"
#include "engine/Texture.h"

namespace {

namespace fs = std::filesystem;

struct KilledWriter {
  const char* name;
  const char* file;
  void (*write)(const std::string& path, long times);  // the child runs it until killed
  bool (*isWhole)(const std::string& path);
};

void flushSettings(const std::string& path, long times) {
  auto& settings = engine::Settings::getInstance();
  settings.setFilePath(path);
  for (long i = 0; i < times; ++i) {
    settings.setIntegerForKey("IsFirstAttttttt", static_cast<int>(i));
    settings.setBoolForKey("SoundOn", i % 2 == 0);
    settings.flush();
  }
}

bool settingsAreWhole(const std::string& path) {
  auto& settings = engine::Settings::getInstance();
  settings.setFilePath(path);
  bool clean = settings.load();  // false only when the file was damaged
  return clean && settings.getIntegerForKey("IsFirstAttttttt", -1) >= 0;
}

void savePictures(const std::string& path, long times) {
  std::vector<uint8_t> pixels(512 * 384 * 4);
  for (long i = 0; i < times; ++i) {
    std::fill(pixels.begin(), pixels.end(), static_cast<uint8_t>(i));
    engine::savePNG(path, pixels.data(), 512, 384);
  }
}

bool pictureIsWhole(const std::string& path) {
  engine::Image image;
  return image.initWithFile(path) && image.getWidth() == 512 && image.getHeight() == 384;
}

TEST(CrashSafety, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  engine::setLogToStderr(false);
  const KilledWriter writers[] = {
      {"settings flush", "settings.xml", flushSettings, settingsAreWhole},
      {"capture save", "screeshot.png", savePictures, pictureIsWhole},
  };
  std::mt19937 random(2024);
  for (const KilledWriter& writer : writers) {
    fs::path dir = fs::temp_directory_path() / ("twinday-kill-" + std::to_string(getpid()) + "-" + writer.file);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string path = (dir / writer.file).string();
    writer.write(path, 1);  // the previous file, which a killed save must not damage
    for (int round = 0; round < 6; ++round) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        writer.write(path, 1L << 40);
        _exit(0);
      }
      // Let it write a few times, then kill it at a random moment.
      usleep(20000 + std::uniform_int_distribution<int>(0, 30000)(random));
      kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(fs::exists(path)) << writer.name << ", round " << round;
      EXPECT_TRUE(writer.isWhole(path)) << writer.name << ", round " << round;
    }
    fs::remove_all(dir);
  }
  engine::Settings::getInstance().setFilePath("/nonexistent-twinday-test/settings.xml");
  engine::setLogToStderr(true);
}

}  // namespace
