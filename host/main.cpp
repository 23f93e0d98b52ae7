// twinday — the desktop launcher.
//
// Parses the command line, opens the window (or the headless surface), hands over to the
// game's platform entry, draws the first frame, starts the Java host, then runs the frame
// loop: SDL events → touches → timers → actions → draw → captures → present, sixty
// times a second. Without a display it plays the built-in walk of the day headless and says
// where the trace and the pictures went.
//
// Parents' options (host/Options.h) come from the command line, then from parents.conf
// in the writable folder. Kiosk mode keeps the window fullscreen and deaf to F11 and the
// window manager's close; Ctrl+Alt+Q quits in every mode. The installed game finds its
// data relative to the executable (build tree, else <exe>/../share/twinday).
#include <SDL.h>

#include <atomic>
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

// Set by the event filter when Ctrl+Alt+Q is pressed; the frame loop ends the run.
std::atomic<bool> quitChordPressed{false};
std::atomic<bool> kioskMode{false};

// SDL calls this as events are queued, before engine::pumpEvents sees them: the only
// place to refuse the window manager's close and F11 without touching the engine.
int SDLCALL filterEvent(void*, SDL_Event* event) {
  switch (host::judgeEvent(*event, kioskMode)) {
    case host::EventVerdict::keep:
      return 1;
    case host::EventVerdict::quit:
      quitChordPressed = true;
      return 0;
    case host::EventVerdict::drop:
      return 0;
  }
  return 1;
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
    if (quitChordPressed) {
      runner.end();
      return false;
    }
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

bool isFullscreen(const engine::Renderer& renderer) {
  SDL_Window* window = renderer.getWindow();
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Starts the embedded Java host with the classes and VM settings found beside the game.
// Every failure is logged; the game then runs without a host.
void startJavaHost(const host::DataLayout& layout, const fs::path& exeDir, const std::string& writableDir,
                   const std::string& photosDir) {
  if (layout.classesDir.empty()) {
    engine::log("Java host: no class folder beside the game (%s/host/classes or "
                "%s/../share/twinday/classes), running without a host",
                exeDir.c_str(), exeDir.c_str());
    return;
  }
  host::JavaHostDef def;
  def.classPath = layout.classesDir;
  def.writableDir = writableDir;
  def.photosDir = photosDir;
  if (!layout.jvmConfig.empty()) {
    host::JvmConfig vm;
    host::loadJvmConfig(layout.jvmConfig, vm);  // bad lines are logged and skipped
    def.jvmLibrary = vm.library;
    def.extraOptions = vm.options;
  }
  host::createJavaHost(def);  // logs its class path
}

int run(host::Options options) {
  fs::path exeDir = executableDir();
  const host::DataLayout layout = host::findDataLayout(exeDir);
  bool demo = false;
  if (!options.headless && !hasDisplay()) {
    std::fprintf(stderr, "twinday: no display found; playing the walk of the day without a window\n");
    options.headless = true;
    demo = options.script.empty() && !options.monkey;
  }
  engine::setHeadless(options.headless);
  if (options.headless && !std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);

  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setSearchPaths({options.assetsDir, layout.assetsDir});
  if (!options.writableDir.empty()) files.setWritablePath(options.writableDir);
  if (demo) {
    if (options.trace.empty()) options.trace = files.getWritablePath() + "demo-trace.jsonl";
    options.script = layout.demoScript;
    if (options.script.empty()) {
      std::fprintf(stderr, "twinday: the walk of the day (demo-day.script) is not beside the game\n");
      return 1;
    }
    std::error_code ec;
    fs::current_path(files.getWritablePath(), ec);  // the demo's pictures go there
  }
  if (!options.trace.empty() && !engine::trace::open(options.trace)) return 1;

  // Parents' options: what the command line left open comes from their file. Asking for
  // fullscreen or a window on the command line is remembered there.
  const std::string parentsPath = files.getWritablePath() + host::kParentsFileName;
  host::ParentsSettings parents;
  host::loadParentsFile(parentsPath, parents);  // a bad file is logged; defaults stand in
  if (options.fullscreen && *options.fullscreen != parents.fullscreen && !options.headless) {
    if (host::saveParentsFullscreen(parentsPath, *options.fullscreen)) parents.fullscreen = *options.fullscreen;
  }
  host::applyParents(parents, options);
  const bool kiosk = *options.kiosk && !options.headless;

  // Kiosk: the last window closing must not quit (that is the window manager's close
  // button and Alt+F4); SDL_QUIT from SIGTERM at log-out still does. A window that
  // loses the focus stays up instead of minimising behind a notification.
  if (kiosk) {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
  }
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "twinday: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  kioskMode = kiosk;
  SDL_SetEventFilter(filterEvent, nullptr);

  std::vector<engine::ScriptCommand> script;
  if (!options.script.empty()) {
    std::string source, error;
    if (!files.readFile(options.script, source)) {
      std::fprintf(stderr, "twinday: cannot read the script %s\n", engine::escapeBytes(files.getLastError()).c_str());
      return 1;
    }
    // A bad line is the script's fault, as a bad command line is the caller's: status 2.
    if (!engine::parseScript(source, script, error)) {
      std::fprintf(stderr, "twinday: %s: %s\n", engine::escapeBytes(options.script).c_str(), error.c_str());
      return 2;
    }
  }

  engine::Audio::getInstance().init();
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
  view.fullscreen = kiosk || *options.fullscreen;
  if (!renderer->init(view)) {
    std::fprintf(stderr, "twinday: cannot open the view; see the log above\n");
    return 1;
  }
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  runner.setRenderer(renderer.get());
  runner.setDrawEveryFrame(!options.headless);
  // Keys go to the game alone, so the desktop's shortcuts cannot take the child away.
  if (kiosk && SDL_GetWindowKeyboardGrab(renderer->getWindow()) == SDL_FALSE)
    SDL_SetWindowKeyboardGrab(renderer->getWindow(), SDL_TRUE);
  app->applicationDidFinishLaunching();

  // A headless run with nothing to play shows ten seconds of the menu.
  double limit = options.seconds;
  if (options.headless && script.empty() && !options.monkey && limit <= 0) limit = 10.0;
  FrameLoop frame(*renderer, limit);
  // The first frame shows the menu; scripts and the monkey start from there. The Java
  // host starts after it: nothing on the menu calls the host before a button is
  // pressed, and the child sees the menu some 70 ms sooner.
  bool launched = frame();
  if (launched && !options.noHost) startJavaHost(layout, exeDir, files.getWritablePath(), options.photosDir);
  int status = 0;
  if (launched && options.monkey) {
    engine::MonkeyReport report = engine::runMonkey(options.monkeySeed, options.monkeyEvents, frame);
    std::printf("%s", report.text.c_str());
  } else if (launched && !script.empty()) {
    engine::Automation automation(std::ref(frame));
    std::string error;
    if (!automation.run(script, error) && !error.empty()) {
      std::fprintf(stderr, "twinday: %s: %s\n", engine::escapeBytes(options.script).c_str(), error.c_str());
      status = 2;
    }
    // A window stays open for the child after the script; headless runs end here
    // unless --seconds asks for more.
    bool more = !automation.quitRequested() && status == 0 &&
                (!options.headless || runner.getTotalTime() < options.seconds);
    while (more && frame()) {}
  } else if (launched) {
    while (frame()) {}
  }
  if (demo)
    std::fprintf(stderr, "twinday: the walk of the day is done; trace: %s, pictures: %s\n",
                 options.trace.c_str(), files.getWritablePath().c_str());

  // F11 during the run is remembered like --fullscreen / --windowed.
  if (!options.headless && !kiosk && isFullscreen(*renderer) != parents.fullscreen)
    host::saveParentsFullscreen(parentsPath, isFullscreen(*renderer));

  engine::Settings::getInstance().flush();
  runner.reset();
  engine::Audio::getInstance().shutdown();
  host::destroyJavaHost();
  engine::trace::close();
  runner.setRenderer(nullptr);
  renderer.reset();
  SDL_SetEventFilter(nullptr, nullptr);
  SDL_Quit();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  host::Options options;
  std::string error;
  if (!host::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "twinday: %s\nRun 'twinday --help' for the options.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", host::usageText().c_str());
    return 0;
  }
  if (options.man) {
    std::printf("%s", host::manPage(TWINDAY_VERSION).c_str());
    return 0;
  }
  if (options.version) {
    std::printf("twinday %s\n", TWINDAY_VERSION);
    return 0;
  }
  return run(options);
}
