// Message box: always recorded; headless runs and screenless video drivers never wait.
#include <SDL.h>

#include "engine/Headless.h"
#include "engine/MessageBox.h"
#include "service_test_support.h"

namespace {

using twinday_test::TraceRecorder;

// Sends message box requests and reads back, through the trace recorder, what was recorded and
// logged. In a headless run the call returns true and leaves one record and one log line. On SDL's
// dummy driver it returns false and adds a second log line saying the box was not shown.
class MessageBoxTest : public ::testing::Test {
 protected:
  // The headless switch outlives a test, so it is put back here; the windowed test relies on it
  // being off.
  void TearDown() override { engine::setHeadless(false); }
  TraceRecorder trace;
};

TEST_F(MessageBoxTest, HeadlessOnlyRecords) {
  struct Case {
    const char* name;
    std::string text;
    std::string title;
  };
  const Case cases[] = {
      {"the certificate's save", "Photo saved SuccessFull", ""},
      {"with a title", "text", "Twin Day"},
      {"empty", "", ""},
      {"printf directives stay text", "100% %s %n", "%d"},
  };
  engine::setHeadless(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the counts below would include the records of earlier cases.
    trace.clear();
    EXPECT_TRUE(engine::showMessageBox(c.text, c.title));
    const std::vector<nlohmann::json> expected = {
        {{"kind", "message"}, {"title", c.title}, {"text", c.text}}};
    EXPECT_EQ(trace.ofKind("message"), expected);
    ASSERT_EQ(trace.logs().size(), 1u) << trace.logsText();
    EXPECT_NE(trace.logs()[0].find(c.text), std::string::npos) << trace.logs()[0];
  }
}

TEST_F(MessageBoxTest, WindowedOnTheDummyDriverRecordsAndReportsInsteadOfBlocking) {
  // Video that another test opened is left alone: only what is started here is shut down below.
  const bool ownVideo = !SDL_WasInit(SDL_INIT_VIDEO);
  if (ownVideo) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string driver = current ? current : "none";
  if (driver == "dummy") {
    EXPECT_FALSE(engine::showMessageBox("Photo saved SuccessFull", ""));
    EXPECT_EQ(trace.ofKind("message").size(), 1u);
    EXPECT_EQ(trace.logs().size(), 2u) << trace.logsText();
    if (trace.logs().size() == 2) {
      EXPECT_NE(trace.logs()[1].find("not shown"), std::string::npos) << trace.logs()[1];
    }
  }
  if (ownVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // GTEST_SKIP returns from the test, so it has to come after the shutdown.
  if (driver != "dummy") GTEST_SKIP() << "another test opened video on " << driver;
}

}  // namespace
