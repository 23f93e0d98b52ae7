// twinday — the desktop launcher.
//
// Parses the command line, then runs in four steps around app::GameSession (the game's
// one start-up path): configure (display check, folders, trace, parents' file, script),
// open (SDL with the kiosk's event filter, the session: platform entry, view, launch
// sequence), play (the first frame, the Java host, then the frame loop: SDL events →
// touches → timers → actions → draw → captures → present, sixty times a second, paced
// here), tear down. Without a display it plays the built-in walk of the day headless and says
// where the trace and the pictures went.
//
// Parents' options (host/Options.h) come from the command line, then from parents.conf
// in the writable folder. Kiosk mode keeps the window fullscreen and deaf to F11 and the
// window manager's close; Ctrl+Alt+Q quits in every mode. The installed game finds its
// data relative to the executable (build tree, else <exe>/../share/twinday).
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/GameSession.h"
#include "app/PhotoHandOff.h"
#include "engine/Automation.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Monkey.h"
#include "engine/Renderer.h"
#include "engine/SceneRunner.h"
#include "engine/Trace.h"
#include "host/JavaHost.h"
#include "host/KioskWindow.h"
#include "host/Options.h"
#include "scenes/Scenes.h"

namespace {

namespace fs = std::filesystem;

fs::path executableDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// The running game, ended by the event filter when Ctrl+Alt+Q is pressed.
std::atomic<app::GameSession*> activeSession{nullptr};
std::atomic<bool> kioskMode{false};

// SDL calls this as events are queued, before engine::pumpEvents sees them: the only
// place to refuse the window manager's close and F11 without touching the engine.
int SDLCALL filterEvent(void*, SDL_Event* event) {
  switch (host::judgeEvent(*event, kioskMode)) {
    case host::EventVerdict::keep:
      return 1;
    case host::EventVerdict::quit:
      if (app::GameSession* session = activeSession) session->requestEnd();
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

// The longest a display server may take to answer the probe below.
constexpr int kDisplayAnswerSeconds = 5;

// Whether SDL's `driver` starts, tried in a child process: a display server that is
// stopped (or hung) takes the connection and never answers, and SDL would wait with it
// for ever. False with SDL's reason, or "no answer", in `why`.
bool videoStarts(const char* driver, std::string& why) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    why = std::string("cannot probe it: ") + std::strerror(errno);
    return false;
  }
  pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::string answer = SDL_VideoInit(driver) == 0 ? "ok" : std::string("no: ") + SDL_GetError();
    ssize_t ignored = write(pipeFds[1], answer.data(), answer.size());
    (void)ignored;
    _exit(0);  // nothing of the parent's (exit handlers, buffers) runs in the copy
  }
  close(pipeFds[1]);
  if (child < 0) {
    close(pipeFds[0]);
    why = std::string("cannot probe it: ") + std::strerror(errno);
    return false;
  }
  std::string answer;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDisplayAnswerSeconds);
  bool over = false;
  while (!over) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{pipeFds[0], POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0)
      answer.append(buffer, static_cast<size_t>(n));
    else
      over = n == 0 || errno != EINTR;
  }
  close(pipeFds[0]);
  if (!over) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
  if (!over) {
    why = "no answer within " + std::to_string(kDisplayAnswerSeconds) + " s";
    return false;
  }
  if (answer == "ok") return true;
  why = answer.rfind("no: ", 0) == 0 ? answer.substr(4) : "the probe ended without a word";
  return false;
}

// Whether SDL reaches the display the environment names. With DISPLAY set but no X
// server there, SDL falls back to its offscreen driver by itself and the game would run
// with no window and no word. A driver the caller chose (SDL_VIDEODRIVER) is theirs.
// The probe names the driver, so that SDL cannot fall back.
bool displayOpens(std::string& why) {
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) return true;
  for (const char* driver : {"x11", "wayland"}) {
    const char* variable = std::string_view(driver) == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY";
    const char* named = std::getenv(variable);
    if (!named || !*named) continue;
    std::string reason;
    if (videoStarts(driver, reason)) return true;
    why += std::string(why.empty() ? "" : "; ") + variable + "=" + named + ": " + reason;
  }
  return false;
}

// The launcher's own part of a frame around GameSession::stepFrame(): the session
// pumps the window's events and steps the runner; the desktop paces it in real time.
class FrameLoop {
 public:
  // `kiosk`: the window to hold over its display (null outside kiosk mode).
  FrameLoop(app::GameSession& session, host::KioskWindow* kiosk) : session_(session), kiosk_(kiosk) {}

  bool operator()() {
    if (!session_.stepFrame()) return false;
    if (kiosk_) kiosk_->hold();
    engine::Renderer* view = session_.view();
    if (view && !view->isHeadless()) pace(engine::SceneRunner::getInstance().getAnimationInterval());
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
  app::GameSession& session_;
  host::KioskWindow* kiosk_;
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
  // A VM that waits (for a debugger, say) is given up after its deadline; a quit asked
  // for meanwhile (SIGTERM, Ctrl+Alt+Q) ends the wait at once.
  def.giveUp = [] {
    app::GameSession* session = activeSession;
    return SDL_QuitRequested() || (session && session->endRequested());
  };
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

// A temporary file older than this was left by a write that was killed; a younger one
// may belong to another copy of the game writing right now.
constexpr double kStaleTemporarySeconds = 60;

// What configure() settled for the run, read by the later steps.
struct Launch {
  host::Options options;
  fs::path exeDir;
  host::DataLayout layout;
  bool demo = false;   // no display: the walk of the day, headless
  bool kiosk = false;
  std::string parentsPath;
  host::ParentsSettings parents;
  std::string picturesDir;  // whose "Twin Day" subfolder gets the photos (picturesFolder())
  std::vector<engine::ScriptCommand> script;
};

// The run's settings: the display check, the engine's folders (through the session), the
// trace, the parents' file, the script. Returns 0, or the exit status of a failure
// already reported.
int configure(host::Options options, app::GameSession& session, Launch& launch) {
  launch.exeDir = executableDir();
  launch.layout = host::findDataLayout(launch.exeDir);
  // No display, or one that cannot be opened: the same headless walk of the day, said
  // plainly.
  std::string why;
  if (!options.headless && (!hasDisplay() || !displayOpens(why))) {
    if (!hasDisplay())
      std::fprintf(stderr, "twinday: no display found; playing the walk of the day without a window\n");
    else
      std::fprintf(stderr, "twinday: the display cannot be opened (%s); playing the walk of the day without a window\n",
                   engine::escapeBytes(why).c_str());
    options.headless = true;
    launch.demo = options.script.empty() && !options.monkey;
  }
  // Our files go only where nothing but a regular file is (a link leads to one): a
  // FIFO or a device there is the caller's mistake, like a bad option.
  if (!options.trace.empty()) {
    int code = 0;
    std::string reason;
    if (engine::FileUtils::writeTarget(options.trace, code, reason).empty()) {
      std::fprintf(stderr, "twinday: refusing to write the trace %s\n", engine::escapeBytes(reason).c_str());
      return 2;
    }
  }
  if (!options.assetsDir.empty() && !engine::FileUtils::isDirectoryExist(options.assetsDir)) {
    std::fprintf(stderr, "twinday: --assets %s is not a folder\n", engine::escapeBytes(options.assetsDir).c_str());
    return 2;
  }
  app::GameSessionDef def;
  def.view.title = "Twin Day";
  def.view.width = options.width;
  def.view.height = options.height;
  def.view.headless = options.headless;
  def.assetFolders = {options.assetsDir, launch.layout.assetsDir};
  def.writableDir = options.writableDir;
  def.registerScenes = registerScenes;
  session.configure(def);  // the folders; the rest of the session's settings follow below

  engine::FileUtils& files = engine::FileUtils::getInstance();
  if (launch.demo) {
    if (options.trace.empty()) options.trace = files.getWritablePath() + "demo-trace.jsonl";
    options.script = launch.layout.demoScript;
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
  launch.parentsPath = files.getWritablePath() + host::kParentsFileName;
  host::loadParentsFile(launch.parentsPath, launch.parents);  // a bad file is logged; defaults stand in
  if (options.fullscreen && *options.fullscreen != launch.parents.fullscreen && !options.headless) {
    if (host::saveParentsFullscreen(launch.parentsPath, *options.fullscreen))
      launch.parents.fullscreen = *options.fullscreen;
  }
  host::applyParents(launch.parents, options);
  launch.picturesDir = host::picturesFolder(options.photosDir);
  // What writes killed in an earlier run left behind, by our own names in our own
  // folders: the settings' and the capture's temporary files, the kept photos' ones, and
  // photos half copied by the host.
  for (const std::string& folder : {files.getWritablePath(), files.getWritablePath() + app::kKeptPhotosFolder})
    engine::FileUtils::removeStaleFiles(folder, engine::FileUtils::isAtomicWriteTemporary, kStaleTemporarySeconds);
  if (!launch.picturesDir.empty())
    engine::FileUtils::removeStaleFiles(launch.picturesDir + "/" + host::kPhotoFolderName, host::isPhotoTemporary,
                                        kStaleTemporarySeconds);
  launch.kiosk = *options.kiosk && !options.headless;
  def.view.fullscreen = launch.kiosk || *options.fullscreen;
  // A headless run with nothing to play shows ten seconds of the menu.
  def.endAfterSeconds = options.seconds;
  // A child plays in real time; scripts and the monkey keep the frame-exact clock.
  def.realTimeClock = !options.headless && options.script.empty() && !options.monkey;
  if (options.headless && options.script.empty() && !options.monkey && options.seconds <= 0)
    def.endAfterSeconds = 10.0;
  session.configure(def);

  if (!options.script.empty()) {
    std::string source, error;
    if (!files.readFile(options.script, source, engine::kMaxScriptBytes)) {
      std::fprintf(stderr, "twinday: cannot read the script %s\n", engine::escapeBytes(files.getLastError()).c_str());
      return 1;
    }
    // A bad line is the script's fault, as a bad command line is the caller's: status 2.
    if (!engine::parseScript(source, launch.script, error)) {
      std::fprintf(stderr, "twinday: %s: %s\n", engine::escapeBytes(options.script).c_str(), error.c_str());
      return 2;
    }
  }
  launch.options = options;
  return 0;
}

// SDL with the kiosk's hints and the launcher's event filter, then the game through the
// session, the keyboard grab and the first frame (the menu), then the Java host.
// Returns 0, or the exit status of a failure already reported.
int open(const Launch& launch, app::GameSession& session) {
  // Kiosk: the last window closing must not quit (that is the window manager's close
  // button and Alt+F4); SDL_QUIT from SIGTERM at log-out still does. A window that
  // loses the focus stays up instead of minimising behind a notification.
  if (launch.kiosk) {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
  }
  // SDL starts here rather than in the session so that the filter sees every event.
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "twinday: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  kioskMode = launch.kiosk;
  activeSession = &session;
  SDL_SetEventFilter(filterEvent, nullptr);
  if (!session.open()) {
    std::fprintf(stderr, "twinday: %s\n", session.lastError().c_str());
    return 1;
  }
  // Keys go to the game alone, so the desktop's shortcuts cannot take the child away.
  SDL_Window* window = session.view()->getWindow();
  if (launch.kiosk && SDL_GetWindowKeyboardGrab(window) == SDL_FALSE) SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
  return 0;
}

// The frames: the first one shows the menu, then the monkey, the script or the child
// plays until the run ends. Returns the exit status.
int play(const Launch& launch, FrameLoop& frame) {
  const host::Options& options = launch.options;
  // Scripts and the monkey start from the menu's frame. The Java host starts after it:
  // nothing on the menu calls the host before a button is pressed, and the child sees
  // the menu some 70 ms sooner.
  if (!frame()) return 0;
  if (!options.noHost)
    startJavaHost(launch.layout, launch.exeDir, engine::FileUtils::getInstance().getWritablePath(), launch.picturesDir);
  if (options.monkey) {
    engine::MonkeyReport report = engine::runMonkey(options.monkeySeed, options.monkeyEvents, frame);
    std::printf("%s", report.text.c_str());
    return 0;
  }
  // An empty script (or one of comments only) is played like any other: it is over at
  // once.
  if (options.script.empty()) {
    while (frame()) {}
    return 0;
  }
  engine::Automation automation(std::ref(frame));
  std::string error;
  int status = 0;
  if (!automation.run(launch.script, error) && !error.empty()) {
    std::fprintf(stderr, "twinday: %s: %s\n", engine::escapeBytes(options.script).c_str(), error.c_str());
    status = 2;
  }
  // A window stays open for the child after the script; headless runs end here
  // unless --seconds asks for more.
  bool more = !automation.quitRequested() && status == 0 &&
              (!options.headless || engine::SceneRunner::getInstance().getTotalTime() < options.seconds);
  while (more && frame()) {}
  return status;
}

// What the run leaves behind (F11 remembered, settings written), then everything closed
// in the reverse order of opening. Returns 1 when the trace lost lines, else `status`.
int tearDown(const Launch& launch, app::GameSession& session, int status) {
  const host::Options& options = launch.options;
  if (launch.demo)
    std::fprintf(stderr, "twinday: the walk of the day is done; trace: %s, pictures: %s\n", options.trace.c_str(),
                 engine::FileUtils::getInstance().getWritablePath().c_str());
  // F11 during the run is remembered like --fullscreen / --windowed.
  engine::Renderer* view = session.view();
  if (view && !options.headless && !launch.kiosk && isFullscreen(*view) != launch.parents.fullscreen)
    host::saveParentsFullscreen(launch.parentsPath, isFullscreen(*view));
  session.tearDown();
  host::destroyJavaHost();
  std::string traceError;
  if (!engine::trace::close(&traceError)) {
    std::fprintf(stderr, "twinday: the trace %s is incomplete: %s\n", engine::escapeBytes(options.trace).c_str(),
                 traceError.c_str());
    status = 1;
  }
  SDL_SetEventFilter(nullptr, nullptr);
  activeSession = nullptr;
  SDL_Quit();
  return status;
}

int run(const host::Options& options) {
  app::GameSession session;
  Launch launch;
  if (int status = configure(options, session, launch)) return status;
  if (int status = open(launch, session)) return status;
  std::unique_ptr<host::KioskWindow> kiosk;
  if (launch.kiosk && session.view()) kiosk = std::make_unique<host::KioskWindow>(session.view()->getWindow());
  FrameLoop frame(session, kiosk.get());
  return tearDown(launch, session, play(launch, frame));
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
