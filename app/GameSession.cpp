#include "app/GameSession.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "app/GameApplication.h"
#include "app/SceneManager.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/JavaVM.h"
#include "engine/Log.h"
#include "engine/SceneRunner.h"
#include "engine/Settings.h"
#include "engine/Texture.h"

namespace app {

namespace {
constexpr Uint32 kSdlSystems = SDL_INIT_EVENTS | SDL_INIT_TIMER;
GameSession* openSession = nullptr;
}  // namespace

GameSession* GameSession::current() { return openSession; }

GameSession::~GameSession() { tearDown(); }

void GameSession::phase(const char* name) const {
  if (def_.onPhase) def_.onPhase(name);
}

void GameSession::configure(const GameSessionDef& def) {
  def_ = def;
  endRequested_ = false;
  lastError_.clear();
  const bool headless = def.view.headless;
  engine::setHeadless(headless);
  engine::setLogToStderr(def.logToStderr);
  // A headless run has no one to listen; SDL_AUDIODRIVER still picks another driver.
  if (headless && def.audioDevice && !std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setSearchPaths(def.assetFolders);
  if (!def.writableDir.empty()) files.setWritablePath(def.writableDir);
  engine::Settings::getInstance().setFilePath({});  // settings.xml in the writable folder
  engine::setJavaVM(nullptr);                       // a host is attached after open()
}

bool GameSession::open() {
  if (def_.registerScenes) def_.registerScenes();
  if (!SceneManager::hasAllFactories()) {
    lastError_ = "the scenes were not registered (GameSessionDef::registerScenes)";
    return false;
  }
  if (SDL_InitSubSystem(kSdlSystems) != 0) {
    lastError_ = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  openSession = this;
  photoHandOff_ = {};
  phase("SDL events and timer");

  engine::Audio& audio = engine::Audio::getInstance();
  if (def_.audioDevice)
    audio.init();  // no device: logged, the game plays silently
  else
    audio.initForTesting(false);
  phase("audio open");

  twinday_app_init(nullptr, nullptr);
  engine::Application* application = engine::Application::getInstance();
  application->initGLContextAttrs();
  engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
  phase("platform entry");

  view_ = std::make_unique<engine::Renderer>();
  if (!view_->init(def_.view)) {
    view_.reset();
    lastError_ = "cannot open the view; see the log above";
    return false;
  }
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  runner.reset();  // a session opened again starts from an empty runner
  runner.setRenderer(view_.get());
  runner.setDrawEveryFrame(def_.drawEveryFrame && !def_.view.headless);
  runner.setRealTimeClock(def_.realTimeClock && !def_.view.headless);
  // Scenes scale the 1024 x 768 design by the smaller of the view's two ratios to it;
  // from 1.5 screen pixels a design point on, the 1x pictures would be shown visibly
  // enlarged, so the 2x set is used (a browser's page fetches the set by the same rule).
  engine::Size viewSize = view_->getViewSize();
  float scaleMin = std::min(viewSize.width / 1024.0f, viewSize.height / 768.0f);
  engine::TextureCache::getInstance().setPictureScale(scaleMin * view_->getPixelsPerPoint() >= 1.5f ? 2 : 1);
  phase("view");

  deviceCheck = 0;  // the launch sequence classifies this view afresh
  GameApplication::setStartScene(def_.startScene);
  application->applicationDidFinishLaunching();
  phase("launch sequence (menu built)");
  return true;
}

bool GameSession::stepFrame() {
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  if (view_ && !view_->isHeadless() && !engine::pumpEvents(*view_)) return false;
  if (view_ && view_->isHeadless() && !engine::pumpQuitOnly()) return false;  // Ctrl-C, SIGTERM
  if (endRequested_) {
    runner.end();
    return false;
  }
  if (!runner.step()) return false;
  return def_.endAfterSeconds <= 0 || runner.getTotalTime() + 1e-9 < def_.endAfterSeconds;
}

void GameSession::tearDown() {
  if (!sdlStarted_) return;
  engine::Settings::getInstance().flush();
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  runner.reset();
  engine::Audio::getInstance().shutdown();
  runner.setRenderer(nullptr);
  engine::AnimationCache::getInstance().removeAll();
  engine::TextureCache::getInstance().removeAllTextures();
  view_.reset();
  SDL_QuitSubSystem(kSdlSystems);
  sdlStarted_ = false;
  photoHandOff_ = {};
  if (openSession == this) openSession = nullptr;
}

}  // namespace app
