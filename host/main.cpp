// twinday — the desktop launcher.
//
// Parses the command line, opens the window (or the headless surface), starts the Java
// host, then hands over to the game's platform entry and runs the frame loop: SDL
// events → touches → timers → actions → draw → captures → present, sixty times a
// second. Without a display it plays the built-in walk of the day headless and says
// where the trace and the pictures went.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/GameApplication.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Automation.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/Monkey.h"
#include "engine/Renderer.h"
#include "engine/SceneRunner.h"
#include "engine/Settings.h"
#include "engine/Trace.h"
#include "host/JavaHost.h"
#include "host/Options.h"

namespace {

namespace fs = std::filesystem;

fs::path executableDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// The built pictures and sounds: beside the executable in the build tree, or in
// share/twinday of an installed prefix.
std::string builtAssetsDir(const fs::path& exeDir) {
  for (const fs::path& candidate : {exeDir / "assets", exeDir / ".." / "share" / "twinday" / "assets"})
    if (fs::is_directory(candidate)) return fs::weakly_canonical(candidate).string();
  return (exeDir / "assets").string();
}

std::string dataFile(const fs::path& exeDir, const std::string& name) {
  for (const fs::path& candidate : {exeDir / name, exeDir / ".." / "share" / "twinday" / name})
    if (fs::is_regular_file(candidate)) return candidate.string();
  return {};
}

bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// One frame: window events (when windowed), the runner's step, and real-time pacing.
class FrameLoop {
 public:
  FrameLoop(engine::Renderer& renderer, double seconds) : renderer_(renderer), seconds_(seconds) {}

  bool operator()() {
    engine::SceneRunner& runner = engine::SceneRunner::getInstance();
    if (!renderer_.isHeadless() && !engine::pumpEvents(renderer_)) return false;
    if (!runner.step()) return false;
    if (seconds_ > 0 && runner.getTotalTime() + 1e-9 >= seconds_) return false;
    if (!renderer_.isHeadless()) pace(runner.getAnimationInterval());
    return true;
  }

 private:
  void pace(double interval) {
    using clock = std::chrono::steady_clock;
    auto now = clock::now();
    if (next_ == clock::time_point{} || now - next_ > std::chrono::milliseconds(250)) next_ = now;
    next_ += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(interval));
    if (next_ > now) std::this_thread::sleep_until(next_);
  }
  engine::Renderer& renderer_;
  double seconds_;
  std::chrono::steady_clock::time_point next_{};
};

int run(host::Options options) {
  fs::path exeDir = executableDir();
  bool demo = false;
  if (!options.headless && !hasDisplay()) {
    std::fprintf(stderr, "twinday: no display found; playing the walk of the day without a window\n");
    options.headless = true;
    demo = options.script.empty() && !options.monkey;
  }
  engine::setHeadless(options.headless);
  if (options.headless && !std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "twinday: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }

  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setSearchPaths({options.assetsDir, builtAssetsDir(exeDir)});
  if (!options.writableDir.empty()) files.setWritablePath(options.writableDir);
  if (demo) {
    if (options.trace.empty()) options.trace = files.getWritablePath() + "demo-trace.jsonl";
    options.script = dataFile(exeDir, "demo-day.script");
    std::error_code ec;
    fs::current_path(files.getWritablePath(), ec);  // the demo's pictures go there
  }
  if (!options.trace.empty() && !engine::trace::open(options.trace)) return 1;

  std::vector<engine::ScriptCommand> script;
  if (!options.script.empty()) {
    std::string source, error;
    if (!files.readFile(options.script, source)) {
      std::fprintf(stderr, "twinday: cannot read the script %s: %s\n", options.script.c_str(),
                   files.getLastError().c_str());
      return 1;
    }
    if (!engine::parseScript(source, script, error)) {
      std::fprintf(stderr, "twinday: %s: %s\n", options.script.c_str(), error.c_str());
      return 1;
    }
  }

  engine::Audio::getInstance().init();
  if (!options.noHost) {
    host::JavaHostDef def;
    def.writableDir = files.getWritablePath();
    host::createJavaHost(def);  // on failure the game runs without a host (logged)
  }

  twinday_app_init(nullptr, nullptr);
  engine::Application* app = engine::Application::getInstance();
  app->initGLContextAttrs();
  engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);

  auto renderer = std::make_unique<engine::Renderer>();
  engine::RendererDef view;
  view.title = "Twin Day";
  view.width = options.width;
  view.height = options.height;
  view.headless = options.headless;
  if (!renderer->init(view)) {
    std::fprintf(stderr, "twinday: cannot open the view; see the log above\n");
    return 1;
  }
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  runner.setRenderer(renderer.get());
  runner.setDrawEveryFrame(!options.headless);
  app->applicationDidFinishLaunching();

  // A headless run with nothing to play shows ten seconds of the menu.
  double limit = options.seconds;
  if (options.headless && script.empty() && !options.monkey && limit <= 0) limit = 10.0;
  FrameLoop frame(*renderer, limit);
  int status = 0;
  if (options.monkey) {
    engine::MonkeyReport report = engine::runMonkey(options.monkeySeed, options.monkeyEvents, frame);
    std::printf("%s", report.text.c_str());
  } else if (!script.empty()) {
    engine::Automation automation(std::ref(frame));
    std::string error;
    if (!automation.run(script, error) && !error.empty()) {
      std::fprintf(stderr, "twinday: %s: %s\n", options.script.c_str(), error.c_str());
      status = 2;
    }
    // A window stays open for the child after the script; headless runs end here
    // unless --seconds asks for more.
    bool more = !automation.quitRequested() && status == 0 &&
                (!options.headless || runner.getTotalTime() < options.seconds);
    while (more && frame()) {}
  } else {
    while (frame()) {}
  }
  if (demo)
    std::fprintf(stderr, "twinday: the walk of the day is done; trace: %s, pictures: %s\n",
                 options.trace.c_str(), files.getWritablePath().c_str());

  engine::Settings::getInstance().flush();
  runner.reset();
  engine::Audio::getInstance().shutdown();
  host::destroyJavaHost();
  engine::trace::close();
  runner.setRenderer(nullptr);
  renderer.reset();
  SDL_Quit();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  host::Options options;
  std::string error;
  if (!host::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "twinday: %s\n%s", error.c_str(), host::usageText().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", host::usageText().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("twinday %s\n", TWINDAY_VERSION);
    return 0;
  }
  return run(options);
}
