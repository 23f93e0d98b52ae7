// ScriptPlayer: the frames, touches, files and errors each command gives, the same
// whether a blocking loop (Automation::run) or a caller asking frame by frame drives it,
// and a driver outside the game that delivers the touches and takes the pictures.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Automation.h"
#include "engine/ScriptPlayer.h"

namespace {

using namespace engine;
using engine_test::EngineTest;

// What each frame delivered to the scene: "-" for none, else the phase's letter and the
// GL point ("b25,50").
class ScriptPlayerTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    scene = startScene();
    auto* red = Sprite::create(solidPicture("red.png", 8, 8, engine_test::kRed));
    red->setPosition(100, 100);  // GL points: design (400, 400) on the 256 × 192 view
    scene->addChild(red);
    listener = EventListenerTouchAllAtOnce::create();
    auto note = [this](char phase) {
      return [this, phase](const std::vector<Touch*>& touches, Event*) {
        char text[48];
        std::snprintf(text, sizeof text, "%c%.0f,%.0f", phase, touches[0]->getLocation().x,
                      touches[0]->getLocation().y);
        frameText = text;
      };
    };
    listener->onTouchesBegan = note('b');
    listener->onTouchesMoved = note('m');
    listener->onTouchesEnded = note('e');
    listener->onTouchesCancelled = note('c');
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, scene);
  }

  bool frame() {
    frameText = "-";
    runner().step();
    frames += (frames.empty() ? "" : " ") + frameText;
    return true;
  }

  Scene* scene = nullptr;
  EventListenerTouchAllAtOnce* listener = nullptr;
  std::string frameText, frames;
  engine_test::TempDir files;
};

struct PlayCase {
  const char* script;  // "$" stands for a temporary folder
  const char* frames;
  const char* error;  // the start of the error; "" when the script plays through
  const char* file;   // a file the script leaves in the folder, or ""
  bool quits = false;
};

const PlayCase kCases[] = {
    {"wait 0.05", "- - -", "", ""},
    {"# a comment\n\nwait 0", "", "", ""},
    {"tap 100 200", "b25,50 e25,50", "", ""},
    {"down 4 4\nmove 8 8\ncancel 8 8", "b1,1 m2,2 c2,2", "", ""},
    {"down 4 4\nup 8 8", "b1,1 e2,2", "", ""},
    {"drag 0 0 400 0 0.05", "b0,0 m33,0 m67,0 m100,0 e100,0", "", ""},
    {"drag 0 0 400 0 0", "b0,0 m100,0 e100,0", "", ""},
    {"tap @red.png", "b100,100 e100,100", "", ""},
    {"drag @red.png 0 400 0.02", "b100,100 m0,100 e0,100", "", ""},
    {"wait 0.02\ntap @red.png#2\ntap 1 1", "-", "line 2: no visible node shows red.png #2", ""},
    {"tap @n\xffo.png", "", "line 1: no visible node shows n\\xffo.png", ""},
    {"wait 0.02\nquit\ntap 1 1", "-", "", "", true},
    {"shot $/a.png\nwait 0.02", "- -", "", "a.png"},
    {"shot $", "", "line 1: refusing to write", ""},
    {"shot $/no/a.png\nwait 1", "-", "line 1: cannot save the picture", ""},
    {"dump $/graph.json", "", "", "graph.json"},
    {"dump $/no/such/folder/graph.json", "", "line 1: cannot write", ""},
};

TEST_F(ScriptPlayerTest, EachCommandGivesItsFramesTouchesFilesAndErrors) {
  for (const PlayCase& c : kCases) {
    std::string script = c.script;
    for (size_t at; (at = script.find('$')) != std::string::npos;) script.replace(at, 1, files.path());
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(script, commands, error)) << c.script << ": " << error;
    for (bool blocking : {false, true}) {
      SCOPED_TRACE(std::string(c.script) + (blocking ? " (Automation::run)" : " (frame by frame)"));
      std::filesystem::remove_all(files.path() + "/");
      std::filesystem::create_directories(files.path());
      frames.clear();
      bool quits = false;
      if (blocking) {
        Automation automation([this] { return frame(); });
        EXPECT_EQ(automation.run(commands, error), *c.error == '\0');
        quits = automation.quitRequested();
      } else {
        ScriptPlayer player(commands);
        while (player.beforeFrame() == ScriptPlayer::Next::frame) frame();
        EXPECT_TRUE(player.isFinished());
        EXPECT_EQ(player.beforeFrame(), ScriptPlayer::Next::end) << "the end stays the end";
        error = player.getError();
        quits = player.quitRequested();
      }
      EXPECT_EQ(frames, c.frames);
      EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
      if (*c.error == '\0') {
        EXPECT_EQ(error, "");
      }
      EXPECT_EQ(quits, c.quits);
      if (*c.file) {
        EXPECT_TRUE(std::filesystem::is_regular_file(files / c.file)) << c.file;
      }
    }
  }
}

TEST_F(ScriptPlayerTest, ADriverOutsideDeliversTheTouchesAndTakesThePictures) {
  std::vector<ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(parseScript("tap 100 200\nshot a.png", commands, error)) << error;
  ScriptPlayer player(commands, true);
  // The press is asked for, in view points (origin top-left), and held until it comes.
  EXPECT_EQ(player.beforeFrame(0), ScriptPlayer::Next::hold);
  EXPECT_EQ(player.wanted().kind, Wanted::Kind::touch);
  EXPECT_EQ(player.wanted().phase, 0);
  EXPECT_EQ(player.wanted().point, Vec2(25, kViewHeight - 50));
  EXPECT_EQ(player.wanted().line, 1);
  EXPECT_EQ(player.beforeFrame(0), ScriptPlayer::Next::hold);
  EXPECT_EQ(player.beforeFrame(1), ScriptPlayer::Next::frame);
  frame();
  EXPECT_EQ(frames, "-") << "the driver's touch is not made up by the player";
  EXPECT_EQ(player.beforeFrame(0), ScriptPlayer::Next::hold);
  EXPECT_EQ(player.wanted().phase, 2);
  EXPECT_EQ(player.beforeFrame(1), ScriptPlayer::Next::frame);
  // The picture: asked for by its file name, the frame held until the driver has it.
  EXPECT_EQ(player.beforeFrame(0), ScriptPlayer::Next::hold);
  EXPECT_EQ(player.wanted().kind, Wanted::Kind::shot);
  EXPECT_EQ(player.wanted().file, "a.png");
  EXPECT_EQ(player.wanted().line, 2);
  EXPECT_EQ(player.beforeFrame(0), ScriptPlayer::Next::hold);
  player.release();
  EXPECT_EQ(player.beforeFrame(0), ScriptPlayer::Next::frame);
  EXPECT_EQ(player.beforeFrame(0), ScriptPlayer::Next::end);
  EXPECT_EQ(player.getError(), "");
  EXPECT_FALSE(std::filesystem::exists("a.png")) << "the driver's picture is the driver's";
}

}  // namespace
