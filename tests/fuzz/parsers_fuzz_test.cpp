// Seeded mutation fuzzing of every parser that reads files from disk or the command
// line: particle descriptions, the settings file and automation scripts. Each input
// must give either a result or a clear error — never a crash, hang or sanitizer report
// (run under the asan preset in CI). Findings are kept as regression cases below.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/Automation.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Settings.h"
#include "fuzz/Mutator.h"

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kScript =
    "# a walk\nwait 1.5\ntap 300 400\ndown 10 20\nmove 30 40\nup 30 40\n"
    "drag 1 2 3 4 0.5\ntap @BT_Next_1_1-ipad.png#2\ndrag @Towel_1_1-ipad.png 300 300 1\n"
    "shot a.png\ndump b.json\nquit\n";

const char* kSettings =
    "<?xml version=\"1.0\"?>\n<settings version=\"1\"><int key=\"IsFirstAttttttt\" value=\"1\"/>"
    "<bool key=\"SoundOn\" value=\"true\"/></settings>\n";

class ParserFuzz : public ::testing::Test {
 protected:
  void SetUp() override { engine::setLogToStderr(false); }
  void TearDown() override { engine::setLogToStderr(true); }
};

TEST_F(ParserFuzz, ScriptsParseOrSayWhichLine) {
  Mutator mutator(1234, {"@", "#", "tap", "drag", "wait", " -1", " 1e308", " nan", "\n", "@x.png#0", " 9e9"});
  for (int i = 0; i < fuzzIterations(); ++i) {
    std::string input = mutator.mutate(kScript);
    std::vector<engine::ScriptCommand> commands;
    std::string error;
    if (!engine::parseScript(input, commands, error)) {
      ASSERT_EQ(error.rfind("line ", 0), 0u) << "iteration " << i << ": " << error;
    } else {
      for (const auto& c : commands) ASSERT_FALSE(c.verb.empty()) << "iteration " << i;
    }
  }
}

TEST_F(ParserFuzz, ParticleDescriptionsParseOrExplain) {
  std::string seed = readText(std::string(TWINDAY_TEST_DATA) + "/particles/spray.plist");
  ASSERT_FALSE(seed.empty());
  Mutator mutator(99, {"<real>", "</real>", "<integer>", "-1", "1e39", "nan", "<key>maxParticles</key>",
                       "<dict>", "</dict>", "<array>", "&amp;", "<!--", "999999999"});
  for (int i = 0; i < fuzzIterations(); ++i) {
    std::string input = mutator.mutate(seed);
    engine::EmitterDef def;
    std::string error;
    std::vector<std::string> warnings;
    if (!engine::parseEmitterDef(input, def, error, &warnings)) {
      ASSERT_FALSE(error.empty()) << "iteration " << i;
    }
  }
}

TEST_F(ParserFuzz, SettingsFilesLoadOrFallBack) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("twinday-fuzz-settings-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "settings.xml";
  auto& settings = engine::Settings::getInstance();
  Mutator mutator(7, {"<int", "<bool", "key=", "value=", "\"true\"", "\"-2147483649\"", "version=\"99\"",
                      "</settings>", "<settings>", "\xff\xfe"});
  int fuzzRounds = std::min(fuzzIterations(), 600);  // each round touches the disk
  for (int i = 0; i < fuzzRounds; ++i) {
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << mutator.mutate(kSettings);
    }
    settings.setFilePath(file.string());
    settings.load();
    int first = settings.getIntegerForKey("IsFirstAttttttt", 0);
    (void)first;
    settings.getBoolForKey("SoundOn", false);
    settings.setBoolForKey("SoundOn", true);
    ASSERT_TRUE(settings.flush()) << "iteration " << i;
    // What was flushed reads back.
    settings.setFilePath(file.string());
    ASSERT_TRUE(settings.getBoolForKey("SoundOn", false)) << "iteration " << i;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path() != file) fs::remove(entry.path());
  }
  settings.setFilePath("/nonexistent-twinday-test/settings.xml");
  fs::remove_all(dir);
}

// Findings, kept. Scripts that parsed but could not be played as written: a wait whose
// frame count wrapped round the int to no frames at all, and points that do not fit a
// float (converting them is undefined).
struct ScriptFinding {
  const char* name;
  std::string script;
  const char* error;  // empty: the script is accepted
};

TEST_F(ParserFuzz, ScriptFindingsStayFixed) {
  const ScriptFinding cases[] = {
      {"wait that wrapped round to no frames", "wait 4e7\n", "line 1: wait takes 0 to 86400 seconds"},
      {"wait of 1e300 seconds", "tap 1 2\nwait 1e300\n", "line 2: wait takes 0 to 86400 seconds"},
      {"drag lasting 1e300 seconds", "drag 1 1 2 2 1e300\n", "line 1: a drag takes 0 to 86400 seconds"},
      {"tap beyond a float", "tap 1e300 5\n", "line 1: '1e300' is too far off the canvas (at most 1000000)"},
      {"picture drag beyond a float", "drag @a.png -1e39 0 1\n", "line 1: '-1e39' is too far off the canvas"},
      // strtod stops at a NUL, so "1\0junk" used to be taken for 1; messages quote the
      // script's bytes escaped.
      {"NUL inside a number", std::string("wait 1\0junk\n", 12), "line 1: '1\\x00junk' is not a number"},
      {"NUL ending a number", std::string("tap 1 2\0\n", 9), "line 1: '2\\x00' is not a number"},
      {"escape sequence in a word", "tap 1 \x1b[2J\n", "line 1: '\\x1b[2J' is not a number"},
      {"bytes outside ASCII in a verb", "\xff\xfe 1\n", "line 1: unknown command '\\xff\\xfe'"},
      {"longest wait", "wait 86400\n", ""},
      {"farthest points", "down -1000000 1000000\ndrag @a.png 1000000 0 86400\n", ""},
  };
  for (const ScriptFinding& c : cases) {
    std::vector<engine::ScriptCommand> commands;
    std::string error;
    bool ok = engine::parseScript(c.script, commands, error);
    if (*c.error) {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    } else {
      EXPECT_TRUE(ok) << c.name << ": " << error;
    }
  }
}

}  // namespace
