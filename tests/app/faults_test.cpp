// Faults the game meets on real machines, injected one at a time into the real game:
// missing or broken asset files, a writable folder that cannot be written, a full disk,
// a bad settings file, no audio device. Each case names the fault, walks the game
// through at least the scene the fault touches, and expects the sound behaviour: one
// clear log line naming what went wrong, the scene switches of an undisturbed run, and
// nothing the player had is lost.
//
// Asset faults use a folder of symbolic links to the built assets, minus one file or
// with one file replaced; the game's search path points there. The menu is built again
// from that folder after launch (the launch itself is GameFixture's), so every scene of
// the walk reads the broken folder.
//
// Elsewhere: settings-file parsing in detail (tests/engine/settings_test.cpp), a kill
// during a settings flush or a capture save (tests/engine/crash_safety_test.cpp), the
// Java VM missing, a host class or method missing, a host method throwing
// (tests/bridge/), no display (tests/sanitizer/, the launcher's headless fallback).
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "GameFixture.h"
#include "app/SceneManager.h"
#include "engine/Settings.h"

namespace {

namespace fs = std::filesystem;

// A folder of links to every built asset; single files can be taken out or replaced.
class AssetFolder {
 public:
  explicit AssetFolder(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(fs::path(TWINDAY_BUILD_DIR) / "assets"))
      if (entry.is_regular_file()) fs::create_symlink(entry.path(), dir_ / entry.path().filename());
  }
  void remove(const std::string& name) {
    ASSERT_TRUE(fs::remove(dir_ / name)) << name << " is not among the built assets";
  }
  void replace(const std::string& name, const std::string& bytes) {
    ASSERT_NO_FATAL_FAILURE(remove(name));
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // The first `count` bytes of the built file.
  static std::string head(const std::string& name, size_t count) {
    return readBytes(fs::path(TWINDAY_BUILD_DIR) / "assets" / name).substr(0, count);
  }
  // A fixture of tests/data/pictures/ in place of a built file.
  void replaceWithFixture(const std::string& name, const std::string& fixture) {
    replace(name, readBytes(fs::path(TWINDAY_TEST_DATA) / "pictures" / fixture));
  }
  // A FIFO in place of a built file: opening it for reading waits for a writer forever.
  void replaceWithFifo(const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(remove(name));
    ASSERT_EQ(mkfifo((dir_ / name).c_str(), 0644), 0) << name;
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

const std::vector<std::string> kWholeDay = {"Bath", "Dressup", "Eat", "Play", "Sleep", "Lose", "Certificate",
                                            "MainMenu"};
const std::vector<std::string> kIntoTheBathAndOn = {"Bath", "Dressup"};

class Faults : public GameFixture {
 protected:
  // Plays the first `steps` named steps of the whole-day script (all when 0) without
  // its screenshots (whole_day_test's business); `beforeStep` runs before each step.
  void walk(size_t steps, const std::function<void(const std::string&)>& beforeStep = {}) {
    std::vector<ScriptStep> day = readSteps(readDay());
    ASSERT_GT(day.size(), 7u);
    if (steps == 0) steps = day.size();
    for (size_t i = 0; i < steps && i < day.size(); ++i) {
      SCOPED_TRACE(day[i].name);
      if (beforeStep) beforeStep(day[i].name);
      std::istringstream in(day[i].lines);
      std::string lines;
      for (std::string line; std::getline(in, line);)
        if (line.rfind("shot ", 0) != 0) lines += line + "\n";
      play(lines);
      if (::testing::Test::HasFatalFailure()) {
        std::vector<std::string> log = logLines();
        std::string last;
        for (size_t k = log.size() > 8 ? log.size() - 8 : 0; k < log.size(); ++k) last += "\n  " + log[k];
        ADD_FAILURE() << "the log before the failure:" << last;
        return;
      }
    }
  }

  // The scene switches since the menu was rebuilt (the rebuilt menu itself left out).
  std::vector<std::string> switches() const {
    std::vector<std::string> all = scenes();
    if (!all.empty() && all.front() == "MainMenu") all.erase(all.begin());
    return all;
  }

  // How many log lines contain `text`.
  size_t logged(const std::string& text) const {
    size_t n = 0;
    for (const std::string& line : logLines()) n += line.find(text) != std::string::npos;
    return n;
  }

  // The texts of the message boxes shown, in order.
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& e : events("message")) texts.push_back(e["text"]);
    return texts;
  }

  // Builds the main menu again and starts the trace afresh, so what follows meets the
  // fault from the first picture on.
  void restartAtMenu() {
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AnimationCache::getInstance().removeAll();
    clearTrace();
    SceneManager::show(SceneId::MainMenu);
    ASSERT_TRUE(automation.step(2));
  }

  fs::path settingsFile() const { return writable / "settings.xml"; }

  void TearDown() override {
    engine::FileUtils::getInstance().setWriteFailureForTesting(false);  // also after a failed assertion
    GameFixture::TearDown();
  }
};

// ---- Files the game reads -------------------------------------------------------

struct AssetCase {
  const char* name;
  std::function<void(AssetFolder&)> breakIt;  // nothing: the folder is not there at all
  size_t steps;                               // whole-day steps to play (0: all)
  std::vector<std::string> logLines;          // each appears in some log line
  std::vector<std::string> scenes;
};
void PrintTo(const AssetCase& c, std::ostream* os) { *os << c.name; }

class AssetFaults : public Faults, public ::testing::WithParamInterface<AssetCase> {};

TEST_P(AssetFaults, AreLoggedAndTheDayGoesOn) {
  const AssetCase& c = GetParam();
  launch();
  fs::path folder = writable / "assets";
  if (c.breakIt) {
    AssetFolder assets(folder);
    ASSERT_NO_FATAL_FAILURE(c.breakIt(assets));
  }
  engine::FileUtils::getInstance().setSearchPaths({folder.string()});
  ASSERT_NO_FATAL_FAILURE(restartAtMenu());
  ASSERT_NO_FATAL_FAILURE(walk(c.steps));
  for (const std::string& text : c.logLines) EXPECT_GE(logged(text), 1u) << "no log line with: " << text;
  EXPECT_EQ(switches(), c.scenes);
  // Each broken file is reported once, not once a frame.
  for (const std::string& text : c.logLines) EXPECT_LE(logged(text), 2u) << text;
}

const AssetCase kAssetCases[] = {
    {"AssetsFolderMissing", nullptr, 0,
     {"file not found: BG_Splash_1_1-ipad.jpg", "picture BG_Splash_1_1-ipad.jpg is missing; showing a placeholder",
      "picture Pg_3_Background_1_1-ipad.jpg is missing", "ParticleSystem: Shawer.plist"},
     kWholeDay},
    {"BathBackgroundZeroBytes", [](AssetFolder& a) { a.replace("Pg_3_Background_1_1-ipad.jpg", ""); }, 2,
     {"cannot decode picture Pg_3_Background_1_1-ipad.jpg"},
     kIntoTheBathAndOn},
    {"TowelPictureGarbage",
     [](AssetFolder& a) { a.replace("Towel_1_1-ipad.png", "this is not a picture\n"); }, 2,
     {"cannot decode picture Towel_1_1-ipad.png"},
     kIntoTheBathAndOn},
    {"TubPictureTruncated",
     [](AssetFolder& a) { a.replace("Bath_Tubs_1_1-ipad.png", AssetFolder::head("Bath_Tubs_1_1-ipad.png", 200)); },
     2,
     {"cannot decode picture Bath_Tubs_1_1-ipad.png"},
     kIntoTheBathAndOn},
    {"WaterSoundMissing", [](AssetFolder& a) { a.remove("Water_1.mp3"); }, 2,
     {"file not found: Water_1.mp3"},
     kIntoTheBathAndOn},
    {"ShowerParticlesMalformed",
     [](AssetFolder& a) { a.replace("Shawer.plist", AssetFolder::head("Shawer.plist", 300)); }, 2,
     {"ParticleSystem: Shawer.plist", "the emitter stays empty"},
     kIntoTheBathAndOn},
    {"ShowerParticlesZeroBytes", [](AssetFolder& a) { a.replace("Shawer.plist", ""); }, 2,
     {"ParticleSystem: Shawer.plist"},
     kIntoTheBathAndOn},
    {"StarParticlesMissing", [](AssetFolder& a) { a.remove("Star.plist"); }, 0,
     {"file not found: Star.plist"},
     kWholeDay},
    // Picture bombs: a few bytes whose header claims more pixels than any screen, and a
    // real picture over the limit. Each is refused from its header, before a pixel
    // buffer is made (they used to take gigabytes, or abort under ASan).
    {"MenuBackgroundClaims65500Square",
     [](AssetFolder& a) { a.replaceWithFixture("BG_Splash_1_1-ipad.jpg", "claims-65500x65500.jpg"); }, 1,
     {"cannot decode picture BG_Splash_1_1-ipad.jpg (65500x65500 pixels, more than the 4096 a side"},
     {"Bath"}},
    {"TowelClaims65535Square",
     [](AssetFolder& a) { a.replaceWithFixture("Towel_1_1-ipad.png", "claims-65535x65535.png"); }, 2,
     {"cannot decode picture Towel_1_1-ipad.png (65535x65535 pixels, more than the 4096 a side"},
     kIntoTheBathAndOn},
    {"TubClaimsAMillionSquare",
     [](AssetFolder& a) { a.replaceWithFixture("Bath_Tubs_1_1-ipad.png", "claims-1000000x1000000.png"); }, 2,
     {"cannot decode picture Bath_Tubs_1_1-ipad.png (1000000x1000000 pixels"},
     kIntoTheBathAndOn},
    {"BathBackgroundOverNineMillionPixels",
     [](AssetFolder& a) { a.replaceWithFixture("Pg_3_Background_1_1-ipad.jpg", "real-3000x3000.png"); }, 2,
     {"cannot decode picture Pg_3_Background_1_1-ipad.jpg (3000x3000 pixels, more than the 8388608 pixels"},
     kIntoTheBathAndOn},
    {"ShowerDropletTextureClaims65535Square",
     [](AssetFolder& a) { a.replaceWithFixture("particle_droplet.png", "claims-65535x65535.png"); }, 2,
     {"cannot decode picture particle_droplet.png (65535x65535 pixels"},
     kIntoTheBathAndOn},
    // A FIFO where a picture or a particle file was: skipped at once, never opened.
    {"TowelPictureIsAFifo", [](AssetFolder& a) { a.replaceWithFifo("Towel_1_1-ipad.png"); }, 2,
     {"file not found: Towel_1_1-ipad.png"},
     kIntoTheBathAndOn},
    {"ShowerParticlesAreAFifo", [](AssetFolder& a) { a.replaceWithFifo("Shawer.plist"); }, 2,
     {"file not found: Shawer.plist"},
     kIntoTheBathAndOn},
};

INSTANTIATE_TEST_SUITE_P(Faults, AssetFaults, ::testing::ValuesIn(kAssetCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Files the game writes ------------------------------------------------------

TEST_F(Faults, UnwritableFolderLosesNoSceneAndSavesNothingFalse) {
  launch();
  // Running as root, permissions stop nothing: a folder under a regular file cannot be
  // made by anyone.
  std::ofstream(writable / "a-file") << "x";
  engine::FileUtils::getInstance().setWritablePath((writable / "a-file" / "twinday").string());
  engine::Settings::getInstance().setFilePath({});
  ASSERT_NO_FATAL_FAILURE(restartAtMenu());
  ASSERT_NO_FATAL_FAILURE(walk(0));
  EXPECT_EQ(switches(), kWholeDay);
  EXPECT_GE(logged("cannot create the writable directory"), 1u);
  EXPECT_EQ(logged("Lose: the photo"), 1u);
  EXPECT_EQ(logged("Certificate: nothing was saved; no picture for the host"), 1u);
  auto captures = events("capture");
  ASSERT_EQ(captures.size(), 2u);
  for (const auto& capture : captures) EXPECT_FALSE(capture["ok"]);
  // Nothing claimed success: no host call to keep a picture, and the parent is told
  // each time, in few words.
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Photo not taken", "Photo not saved"}));
  for (const auto& call : events("host")) EXPECT_NE(call["method"], "TakeCamera");
  // The sound choice cannot reach the disk but stays in force for the run.
  engine::Settings& settings = engine::Settings::getInstance();
  settings.setBoolForKey("SoundOn", false);
  EXPECT_FALSE(settings.flush());
  EXPECT_FALSE(settings.getBoolForKey("SoundOn", true));
}

TEST_F(Faults, DiskFullWhileSavingTheCertificateKeepsThePhoto) {
  launch();
  ASSERT_NO_FATAL_FAILURE(restartAtMenu());
  std::string photo;
  ASSERT_NO_FATAL_FAILURE(walk(0, [&](const std::string& step) {
    if (step.rfind("Certificate", 0) == 0) {
      photo = readBytes(writable / "screeshot.png");  // the photo of the twins, saved by Lose
      engine::FileUtils::getInstance().setWriteFailureForTesting(true);
    }
  }));
  engine::FileUtils::getInstance().setWriteFailureForTesting(false);
  EXPECT_EQ(switches(), kWholeDay);
  ASSERT_FALSE(photo.empty());
  auto captures = events("capture");
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_TRUE(captures[0]["ok"]);
  EXPECT_FALSE(captures[1]["ok"]);
  EXPECT_EQ(logged("No space left on device"), 1u);
  EXPECT_EQ(logged("Certificate: the certificate"), 1u);
  EXPECT_EQ(logged("Certificate: nothing was saved"), 1u);
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Photo not saved"});
  // The photo on disk is whole and unchanged, and no temporary file is left beside it.
  EXPECT_EQ(readBytes(writable / "screeshot.png"), photo);
  for (const auto& entry : fs::directory_iterator(writable))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(Faults, DiskFullWhileSavingThePhotoStillReachesTheCertificate) {
  launch();
  ASSERT_NO_FATAL_FAILURE(restartAtMenu());
  ASSERT_NO_FATAL_FAILURE(walk(0, [&](const std::string& step) {
    engine::FileUtils::getInstance().setWriteFailureForTesting(step.rfind("Lose", 0) == 0);
  }));
  engine::FileUtils::getInstance().setWriteFailureForTesting(false);
  EXPECT_EQ(switches(), kWholeDay);
  auto captures = events("capture");
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_FALSE(captures[0]["ok"]);
  EXPECT_TRUE(captures[1]["ok"]);
  EXPECT_EQ(logged("Lose: no photo was written; the host is not asked to keep one"), 1u);
  // The parent hears that the photo was not taken; the certificate was saved and
  // handed over as usual (with no host to confirm it, it stays in the game's folder).
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Photo not taken", "Photo not saved"}));
  EXPECT_TRUE(fs::exists(writable / "photos" / "TwinDay-1.png"));
}

TEST_F(Faults, DiskFullWhileSavingTheSoundChoiceKeepsItForTheNextFlush) {
  launch();
  ASSERT_TRUE(engine::Settings::getInstance().flush());  // the first-run values, on disk
  const std::string before = readBytes(settingsFile());
  ASSERT_FALSE(before.empty());
  engine::FileUtils::getInstance().setWriteFailureForTesting(true);
  play("tap @BT_Sound_On_1_1-ipad.png\nwait 0.5\n");
  engine::FileUtils::getInstance().setWriteFailureForTesting(false);
  EXPECT_EQ(logged("settings: not saved; the values stay in memory for the next flush"), 1u);
  EXPECT_EQ(readBytes(settingsFile()), before);  // the old file, whole
  // The menu goes on with the new choice, and the next flush writes it.
  engine::Vec2 at;
  EXPECT_TRUE(engine::findPicture("BT_Sound_Off_1_2-ipad.png", 1, at));
  EXPECT_FALSE(engine::Settings::getInstance().getBoolForKey("SoundOn", true));
  ASSERT_TRUE(engine::Settings::getInstance().flush());
  EXPECT_NE(readBytes(settingsFile()).find("key=\"SoundOn\" value=\"false\""), std::string::npos);
  play("tap @BT_Play_1_1-ipad.png\nwait 0.5\n");
  EXPECT_EQ(scenes().back(), "Bath");
}

// ---- A settings file the game cannot fully use ----------------------------------
// The file's own rules are settings_test's; here: the menu still works, the player's
// choices in the file survive, and the first-run defaults do not overwrite them.

struct SettingsCase {
  const char* name;
  const char* file;
  const char* logText;
  std::vector<std::string> keptAfterFlush;  // substrings of the file after a flush
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class BadSettings : public Faults, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(BadSettings, TheMenuWorksAndNoKeyIsLost) {
  const SettingsCase& c = GetParam();
  launch(1024, 768, c.file);
  EXPECT_EQ(logged(c.logText), 1u);
  // Sound was off in the file and stays off: this is not a first run.
  EXPECT_FALSE(engine::Settings::getInstance().getBoolForKey("SoundOn", true));
  EXPECT_EQ(engine::Settings::getInstance().getIntegerForKey("IsFirstAttttttt", 0), 1);
  play("wait 2.5\ntap @BT_Play_1_1-ipad.png\nwait 0.5\ntap @BT_Back_2_1-ipad.png\nwait 0.5\n");
  EXPECT_EQ(scenes(), (std::vector<std::string>{"MainMenu", "Bath", "MainMenu"}));
  // Sound on, from the menu; the flush keeps every key the file still had.
  play("tap @BT_Sound_Off_1_2-ipad.png\nwait 0.2\n");
  EXPECT_TRUE(engine::Settings::getInstance().getBoolForKey("SoundOn", false));
  std::string after = readBytes(settingsFile());
  EXPECT_NE(after.find("key=\"SoundOn\" value=\"true\""), std::string::npos) << after;
  for (const std::string& kept : c.keptAfterFlush) EXPECT_NE(after.find(kept), std::string::npos) << after;
}

const SettingsCase kSettingsCases[] = {
    {"Corrupt",
     "<?xml version=\"1.0\"?>\n<settings version=\"1\"><int key=\"IsFirstAttttttt\" value=\"1\"/>"
     "<bool key=\"SoundOn\" value=\"false\"/><int key=\"Stars\" value=\"7\"/><bool key=\x01\xff</settings>",
     "settings:", {"key=\"IsFirstAttttttt\" value=\"1\"", "key=\"Stars\" value=\"7\""}},
    {"Truncated",
     "<?xml version=\"1.0\"?>\n<settings version=\"1\"><int key=\"IsFirstAttttttt\" value=\"1\"/>"
     "<bool key=\"SoundOn\" value=\"false\"/><int key=\"Stars\" value=\"7\"/><int ke",
     "settings:", {"key=\"IsFirstAttttttt\" value=\"1\"", "key=\"Stars\" value=\"7\""}},
    {"FutureVersion",
     "<?xml version=\"1.0\"?>\n<settings version=\"9\"><int key=\"IsFirstAttttttt\" value=\"1\"/>"
     "<bool key=\"SoundOn\" value=\"false\"/><text key=\"Name\" value=\"Ada\"/></settings>\n",
     "newer than ours", {"version=\"9\"", "<text key=\"Name\" value=\"Ada\"", "key=\"IsFirstAttttttt\" value=\"1\""}},
};

INSTANTIATE_TEST_SUITE_P(Faults, BadSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- No audio device --------------------------------------------------------------

TEST_F(Faults, NoAudioDevicePlaysTheDaySilently) {
  launch();
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  std::string driver = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "twinday-no-such-device", 1);
  bool opened = engine::Audio::getInstance().initForTesting(true);
  if (saved)
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(opened);
  EXPECT_EQ(logged("audio: no audio"), 1u);
  ASSERT_NO_FATAL_FAILURE(restartAtMenu());
  ASSERT_NO_FATAL_FAILURE(walk(0));
  EXPECT_EQ(switches(), kWholeDay);
  // Said once, at start-up; after that every sound is asked for as usual, silently.
  // The music keeps the state it would have with a device (the menu plays it).
  EXPECT_FALSE(events("music").empty());
  EXPECT_GT(effects().size(), 20u);
  EXPECT_EQ(logged("audio: cannot play"), 0u);
  engine::Audio::getInstance().initForTesting(false);
}

}  // namespace
