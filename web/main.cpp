// twinday.js — the browser's platform entry.
//
// The page (page.js) sizes the canvas, mounts the browser's storage at the game's folder,
// fetches the first scene's assets into the assets folder (web/PageContract.h names
// both) and then starts this program with:
//   --size WxH             the canvas in CSS pixels, taken as a desktop takes its window
//                          (a portrait one shows the landscape game letterboxed)
//   --script FILE          an automation script to play (engine::ScriptPlayer, a frame
//                          at a time, as the desktop plays it)
//   --touches-from-page    the script's touches come from a driver through the page
//   --start-scene NAME     open at the beginning of this scene (a class name, "Bath")
//                          instead of the main menu; a name that is no scene's is logged
//                          and the menu opens
// Pictures come decoded by the browser (page.js): the game has no decoder of its own
// here, and a picture the page did not decode shows as the placeholder; the menu's music
// comes after the first frame and plays once here (twinday_music_arrived); pictures the
// game saves are encoded by the page (twinday_picture_saved), and with WebGL 2 read from
// the GPU without waiting for it.
// The game starts as on every platform (app::GameSession); from then on the browser's
// animation frame drives it: one call of frame() is one GameSession::stepFrame() — SDL
// events → touches → the runner's step — with no loop of our own.
// Everything the page hears and is asked goes through web/PageContract.h: trace events
// as JSON lines, as the desktop's --trace file has them, with the typed events they
// stand for. Main thread only.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/SceneManager.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PictureSaver.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "engine/Script.h"
#include "engine/ScriptPlayer.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
#include "engine/Trace.h"
#include "scenes/Scenes.h"
#include "web/PageContract.h"

namespace {

// The scene to come's pictures become textures while the child plays this one, a few
// milliseconds of each frame, so that opening it uploads little; then its sound effects
// are decoded, so that their first play decodes nothing. The textures are held here
// until another scene runs (which then holds those it shows), so that the cache's
// clearing of unused pictures does not take them before. A scene asked for while some
// are still to be made waits for them, a larger share of each frame going to them
// (sceneReady), rather than open in one long frame that uploads them all.
constexpr double kAheadMs = 4.0;     // of each frame while the child plays
constexpr double kWaitingMs = 16.0;  // of each frame while a scene asked for waits
constexpr int kBandRows = 16;        // rows uploaded at once: ~1 ms of a 1024-pixel-wide picture on a slow device
std::vector<engine::RefPtr<engine::Texture>> madeAhead;
const engine::Scene* madeDuring = nullptr;
// Whether there was any picture to make.
bool texturesAhead(double budgetMs) {
  const engine::Scene* running = engine::SceneRunner::getInstance().getRunningScene();
  if (running != madeDuring) {
    madeAhead.clear();
    madeDuring = running;
  }
  // A large picture is uploaded a band of rows at a time, so that no frame takes much
  // longer than its share; the texture is cached only once complete.
  engine::TextureCache& cache = engine::TextureCache::getInstance();
  char name[256];
  const double start = emscripten_get_now();
  bool any = false;
  while (emscripten_get_now() - start < budgetMs) {
    engine::Texture* made = nullptr;
    if (cache.isMakingInBands())
      made = cache.uploadBands(kBandRows);
    else if (web::page::nextPictureAhead(name, sizeof name))
      made = cache.addImageInBands(name, kBandRows);
    else
      break;
    any = true;
    if (made) madeAhead.emplace_back(made);
  }
  return any;
}

// A sound is decoded in one piece (the bath's water: 35 ms with the CPU slowed four
// times), so one a frame, and only in a frame that made no texture; it stays decoded.
void soundAhead() {
  char name[256];
  if (web::page::nextSoundAhead(name, sizeof name)) engine::Audio::getInstance().preloadEffect(name);
}

// The game's ready check: the scene's files are here and its pictures decoded (the
// page's word), and none of them is still to be made ahead, nor half made.
bool sceneReady(const char* scene) {
  const auto left = [scene] {
    return web::page::picturesAheadLeft(scene) || engine::TextureCache::getInstance().isMakingInBands();
  };
  if (left()) texturesAhead(kWaitingMs);
  return !left() && web::page::sceneFilesHere(scene);
}

bool findDecoded(const std::string& path, int& width, int& height, std::string& error) {
  return web::page::decodedPictureSize(path.c_str(), &width, &height, error);
}
void takeDecoded(const std::string& path, uint8_t* pixels) { web::page::takeDecodedPicture(path.c_str(), pixels); }

struct WebOptions {
  int width = 1024;
  int height = 768;
  std::string script;
  bool touchesFromPage = false;
  std::string startScene;
};

app::GameSession session;
std::optional<engine::ScriptPlayer> player;
std::string wantedText = "{}";
bool running = false;  // main() has started the frames
bool settingsChanged = false;

void toPage(const nlohmann::json& line, void*) {
  if (line["kind"] == "setting") settingsChanged = true;
  web::page::traceEvent(line);
}

bool parseOptions(int argc, char** argv, WebOptions& out) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &out.width, &out.height) != 2) return false;
    } else if (arg == "--script" && hasValue) {
      out.script = argv[++i];
    } else if (arg == "--start-scene" && hasValue) {
      out.startScene = argv[++i];
    } else if (arg == "--touches-from-page") {
      out.touchesFromPage = true;
    } else {
      return false;
    }
  }
  return true;
}

void stop(int status) {
  running = false;
  emscripten_cancel_main_loop();
  session.tearDown();  // the settings are flushed; the page keeps them
  web::page::ended(status);
}

// Finger events waiting in SDL's queue: the touches the page delivered for this frame.
int queuedFingerEvents() {
  SDL_Event events[64];
  int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION);
  return count > 0 ? count : 0;
}

void frame() {
  // A picture the page is saving: the game waits for its file, as a desktop frame waits
  // for its encoder, while the page's thread stays free.
  if (engine::picturesSavingElsewhere()) return;
  // A script's shot, saved by the page too, has its outcome before the script goes on.
  engine::collectPictureSaves();
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  // The script starts once the first frame has shown the menu, as on the desktop.
  if (player && runner.getFrameCount() > 0) {
    const engine::ScriptPlayer::Next next = player->beforeFrame(queuedFingerEvents());
    if (next == engine::ScriptPlayer::Next::hold) return;  // waiting for the page
    if (next == engine::ScriptPlayer::Next::end && !player->getError().empty()) {
      engine::log("script: %s", player->getError().c_str());
      return stop(2);
    }
    if (next == engine::ScriptPlayer::Next::end && player->quitRequested()) session.requestEnd();
  }
  SceneManager::showWhenReady();  // a scene that waited for its files, once they are here
  if (!session.stepFrame()) return stop(0);
  if (!texturesAhead(kAheadMs)) soundAhead();
  // A page is closed, not ended: nothing would flush at exit, so what a frame set is
  // written at once (the page then copies the folder into the browser's storage).
  if (settingsChanged) {
    settingsChanged = false;
    engine::Settings::getInstance().flush();
  }
}

// One animation frame, timed for the page's figures.
void timedFrame() {
  double start = emscripten_get_now();
  frame();
  web::page::frameWork(engine::SceneRunner::getInstance().getFrameCount(), start, emscripten_get_now() - start);
}

}  // namespace

// What the script waits for from the page, as JSON: {"kind": "nothing" | "touch" |
// "shot" | "finished", ...}. The pointer stays valid until the next call.
const char* twinday_wanted() {
  nlohmann::json out;
  if (!running) {
    out = {{"kind", "loading"}};
  } else if (!player || player->isFinished()) {
    out = {{"kind", "finished"}, {"error", player ? player->getError() : ""}};
  } else {
    const engine::Wanted& w = player->wanted();
    static const char* kinds[] = {"nothing", "touch", "shot"};
    out = {{"kind", kinds[static_cast<int>(w.kind)]}, {"line", w.line}};
    if (w.kind == engine::Wanted::Kind::touch) out.update({{"phase", w.phase}, {"x", w.point.x}, {"y", w.point.y}});
    if (w.kind == engine::Wanted::Kind::shot) out["file"] = w.file;
  }
  out["frame"] = engine::SceneRunner::getInstance().getFrameCount();
  wantedText = out.dump();
  return wantedText.c_str();
}

// The picture set the game took: 2 for the 2x set, 1 for the plain one (the page fetched
// the same set: page.js's choosePictureSet).
int twinday_picture_scale() { return engine::TextureCache::getInstance().getPictureScale(); }

// The page has fetched a file that was on its way (or failed to): the music the game
// asked for meanwhile starts as the game left it.
void twinday_music_arrived(const char* name) { engine::Audio::getInstance().musicArrived(name); }

// The page has replaced the file of the oldest picture it was given (ok 1) or failed to.
void twinday_picture_saved(int ok) { engine::pictureSavedElsewhere(ok != 0); }

// The driver has taken the picture a script's `shot` asked for.
void twinday_release() {
  if (player) player->release();
}

// The page is hidden (1: another app in front, the screen locked, the page left, or an
// upright phone waiting to be turned) or shown again (0): the game's clock and its sound output stop and go on, as a
// minimised window's do. The page suspends its audio context as well.
void twinday_set_hidden(int hidden) {
  if (running) engine::Application::setHidden(hidden != 0, engine::Application::HiddenBy::host);
}

// The colour of the bars around the view (0xRRGGBB): the page gives the scene's own
// when the page is upright, so that the letterbox looks part of the picture.
void twinday_set_bar_colour(int rgb) {
  engine::SceneRunner::getInstance().setClearColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

int main(int argc, char** argv) {
  WebOptions options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr, "twinday: bad arguments from the page\n");
    web::page::ended(2);
    return 2;
  }
  app::GameSessionDef def;
  def.view.title = "Twin Day";
  def.view.width = options.width;
  def.view.height = options.height;
  // The view in CSS pixels, drawn in the screen's; the pictures decoded by the browser.
  def.view.devicePixels = true;
  // WebGL 2 where the browser has it: the saved pictures are read back without waiting.
  def.view.preferGLES3 = true;
  engine::Image::setDecodedPictures({findDecoded, takeDecoded});
  engine::setSaveElsewhere(web::page::savePicture);
  engine::setReadBackElsewhere(web::page::savePictureFromTarget);
  def.assetFolders = {web::page::kAssetsFolder};
  def.writableDir = web::page::kGameFolder;  // the page keeps this folder in the browser's storage
  def.onPictureHandedOver = web::page::pictureKept;
  def.registerScenes = registerScenes;
  std::optional<SceneId> start =
      options.startScene.empty() ? SceneId::MainMenu : SceneManager::sceneNamed(options.startScene);
  def.startScene = start.value_or(SceneId::MainMenu);
  // The page's frames come at the screen's rate (60, 90, 120 Hz, or fewer on a slow
  // tablet): a child plays in real time; a script keeps the frame-exact clock.
  def.realTimeClock = options.script.empty();
  session.configure(def);
  engine::trace::setSink(toPage, nullptr);
  if (!start) engine::log("start scene: no scene is called \"%s\"; the main menu opens", options.startScene.c_str());
  // The menu's music follows the first frame; asked for before, it plays once here.
  engine::Audio::getInstance().setArrivingCheck(web::page::fileOnItsWay);
  // The later scenes' files are fetched while the child plays: one asked for too early
  // waits for them instead of opening with placeholders.
  SceneManager::setReadyCheck(sceneReady);
  // Of the pictures drawn for each shape of view, the page has only the one the view shows.
  SceneManager::setShownCheck(web::page::viewShows);

  std::vector<engine::ScriptCommand> script;
  if (!options.script.empty()) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string source, error;
    if (!files.readFile(options.script, source) || !engine::parseScript(source, script, error)) {
      std::fprintf(stderr, "twinday: %s: %s\n", options.script.c_str(),
                   error.empty() ? files.getLastError().c_str() : error.c_str());
      web::page::ended(2);
      return 2;
    }
  }

  // A mouse is one finger by the engine's own mapping; SDL's made-up mouse events from
  // touches, and touches made up from the mouse, would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The browser refuses sound before the first touch; the page resumes the audio then.
  if (!session.open()) {
    std::fprintf(stderr, "twinday: %s\n", session.lastError().c_str());
    web::page::ended(1);
    return 1;
  }
  if (!options.script.empty()) player.emplace(std::move(script), options.touchesFromPage);

  // 0: at the browser's animation frame rate (the runner's clock makes it real time).
  // Returning leaves the runtime alive for the frames to come.
  running = true;
  emscripten_set_main_loop(web::page::timesFrames() ? timedFrame : frame, 0, 0);
  return 0;
}
