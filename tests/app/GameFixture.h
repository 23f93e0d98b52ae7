// GameFixture — runs the real game in-process, headless, for scene and shell tests.
//
// Each test gets a fresh headless view of the size it asks for, the built assets, an
// empty writable directory, silent audio, no Java host, and a trace recorder. The game
// starts as every platform starts it (app::GameSession: platform entry, launch
// sequence; the main menu is on screen after the first frame); `automation` plays script commands against it on the
// virtual clock. Helpers read the recorded trace and find nodes by picture.
#pragma once

#include <SDL.h>  // the tests read pixels and surfaces through SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApplication.h"
#include "app/GameSession.h"
#include "scenes/Scenes.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Automation.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
#include "engine/Trace.h"

class GameFixture : public ::testing::Test {
 protected:
  // Opens the view and launches the game; call at the start of each test (or from
  // SetUp of a derived fixture). `settingsXml`, when given, is the settings file the
  // game finds on disk.
  void launch(int width = 1024, int height = 768, const std::string& settingsXml = {}) {
    namespace fs = std::filesystem;
    writable = fs::temp_directory_path() / ("twinday-test-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter()++));
    fs::remove_all(writable);
    fs::create_directories(writable);
    app::GameSessionDef def;
    def.view.headless = true;
    def.view.width = width;
    def.view.height = height;
    def.assetFolders = {std::string(TWINDAY_BUILD_DIR) + "/assets"};
    def.writableDir = writable.string();
    def.logToStderr = false;
    def.audioDevice = false;
    def.registerScenes = registerScenes;
    def.startScene = startScene;
    session.configure(def);
    if (!settingsXml.empty()) {
      std::FILE* f = std::fopen((writable / "settings.xml").c_str(), "w");
      std::fputs(settingsXml.c_str(), f);
      std::fclose(f);
    }
    engine::trace::setSink(&GameFixture::record, this);
    ASSERT_TRUE(session.open()) << session.lastError();
    view = session.view();
    ASSERT_TRUE(automation.step(1));
  }

  void TearDown() override {
    session.tearDown();
    view = nullptr;
    engine::trace::setSink(nullptr, nullptr);
    engine::Settings::getInstance().setFilePath("/nonexistent-twinday-test/settings.xml");
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
  }

  // Plays script lines (the automation language); fails the test on a bad line.
  void play(const std::string& script) {
    std::vector<engine::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(engine::parseScript(script, commands, error)) << error;
    ASSERT_TRUE(automation.run(commands, error)) << error;
  }

  // The running game layer (the scene's only child), cast to the scene class.
  template <typename T>
  T* scene() {
    engine::Scene* running = engine::SceneRunner::getInstance().getRunningScene();
    if (!running || running->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<T*>(running->getChildren().front());
  }

  // Trace lines of one kind, in order.
  std::vector<nlohmann::json> events(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : trace)
      if (line["kind"] == kind) out.push_back(line);
    return out;
  }
  // The `file` of every effect played, in order.
  std::vector<std::string> effects() const {
    std::vector<std::string> out;
    for (const auto& e : events("effect")) out.push_back(e["file"]);
    return out;
  }
  std::vector<std::string> scenes() const {
    std::vector<std::string> out;
    for (const auto& e : events("scene")) out.push_back(e["name"]);
    return out;
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    for (const auto& e : events("log")) out.push_back(e["text"]);
    return out;
  }
  void clearTrace() { trace.clear(); }

  std::filesystem::path writable;
  SceneId startScene = SceneId::MainMenu;  // what the next launch() opens at
  app::GameSession session;
  engine::Renderer* view = nullptr;  // the session's view while a test runs
  std::vector<nlohmann::json> trace;
  engine::Automation automation{[this] { return session.stepFrame(); }};

 private:
  static void record(const nlohmann::json& line, void* self) {
    static_cast<GameFixture*>(self)->trace.push_back(line);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

// ── helpers shared by the scene tests ───────────────────────────────────────────

// The text of a script file.
inline std::string readScriptFile(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "no script " << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
// The text of a script in tests/scripts/.
inline std::string readScript(const std::string& name) {
  return readScriptFile(std::string(TWINDAY_TEST_DATA) + "/../scripts/" + name);
}
// The walk of the day, as the game installs it (assets/whole-day.script).
inline std::string readDay() { return readScriptFile(TWINDAY_DAY_SCRIPT); }

// A script cut at its "#>" lines into named steps.
struct ScriptStep {
  std::string name;
  std::string lines;
};

inline std::vector<ScriptStep> readSteps(const std::string& script) {
  std::istringstream in(script);
  std::vector<ScriptStep> steps;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#>", 0) == 0)
      steps.push_back({line.substr(3), ""});
    else if (!steps.empty())
      steps.back().lines += line + "\n";
  }
  return steps;
}

// A button press's trace as steps: "stop", "click", other effect files, host methods.
inline std::vector<std::string> stepsOf(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> out;
  for (const auto& e : trace) {
    if (e["kind"] == "effects-stopped") out.push_back("stop");
    if (e["kind"] == "effect") out.push_back(e["file"] == "buttonclick12.mp3" ? "click" : std::string(e["file"]));
    if (e["kind"] == "host") out.push_back(e["method"]);
  }
  return out;
}

// Every node under `node` (itself included) showing `picture`, of `type` when given.
inline void collect(engine::Node* node, const std::string& picture, const std::string& type,
                    std::vector<engine::Node*>& out) {
  if (node->getPictureName() == picture && (type.empty() || node->getTypeName() == type)) out.push_back(node);
  for (engine::Node* child : node->getChildren()) collect(child, picture, type, out);
}

// How many repeat-forever pulses run on a node.
inline size_t pulses(engine::Node* node) {
  auto types = node->getRunningActionTypes();
  return static_cast<size_t>(std::count(types.begin(), types.end(), "RepeatForever"));
}

// A whole file as bytes (empty when it cannot be read).
inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// PNG signature, then IHDR: colour type 6 is RGBA.
inline bool isPngWithAlpha(const std::filesystem::path& path) {
  std::string bytes = readBytes(path);
  return bytes.size() > 25 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes[25] == 6;
}

// "1024x768" for tests run at several window sizes.
inline std::string sizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}
inline std::string sizeName(const ::testing::TestParamInfo<std::pair<int, int>>& info) {
  return sizeText(info.param.first, info.param.second);
}

// A script line that taps a design point.
inline std::string tapAt(engine::Vec2 design) {
  return "tap " + std::to_string(design.x) + " " + std::to_string(design.y);
}

// Effect files (the click by its name), stops and host calls in the order they happened.
inline std::vector<std::string> soundsAndHostCalls(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> out;
  for (const auto& e : trace) {
    if (e["kind"] == "effects-stopped") out.push_back("stop");
    if (e["kind"] == "effect") out.push_back(e["file"]);
    if (e["kind"] == "host") out.push_back(e["method"]);
  }
  return out;
}

// The first child of `parent` showing `picture`, or null.
inline engine::Node* childShowing(engine::Node* parent, const std::string& picture) {
  for (engine::Node* child : parent->getChildren())
    if (child->getPictureName() == picture) return child;
  return nullptr;
}

// A node's box in world (window) space.
inline engine::Rect worldBox(engine::Node* node) {
  return node->getParent()->getNodeToWorldTransform().applyToRect(node->getBoundingBox());
}

// A picture's size in points (read as a value: scene switches let go of cached pictures).
inline engine::Size pictureSize(const std::string& name) {
  engine::Texture* texture = engine::TextureCache::getInstance().addImage(name);
  return engine::Size(static_cast<float>(texture->getPointsWide()), static_cast<float>(texture->getPointsHigh()));
}

// A photo or save button's trace as steps: as stepsOf, plus "capture" / "capture
// failed", "scene NAME" and "message".
inline std::vector<std::string> captureSteps(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> out;
  for (const auto& e : trace) {
    const std::string kind = e["kind"];
    if (kind == "effects-stopped") out.push_back("stop");
    if (kind == "effect") out.push_back(e["file"] == "buttonclick12.mp3" ? "click" : std::string(e["file"]));
    if (kind == "host") out.push_back(e["method"]);
    if (kind == "capture") out.push_back(e["ok"] ? "capture" : "capture failed");
    if (kind == "scene") out.push_back("scene " + std::string(e["name"]));
    if (kind == "message") out.push_back("message");
  }
  return out;
}
