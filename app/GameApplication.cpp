#include "app/GameApplication.h"

#include <memory>

#include "app/GameLayer.h"
#include "app/Music.h"
#include "app/SceneManager.h"
#include "app/ScreenLayout.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SceneRunner.h"
#include "engine/ScriptPlayer.h"

int deviceCheck = 0;

namespace {
// The view made by the launch sequence when the host did not open one.
std::unique_ptr<engine::Renderer> ownView;
std::unique_ptr<GameApplication> application;
SceneId startScene = SceneId::MainMenu;
}  // namespace

void GameApplication::setStartScene(SceneId scene) { startScene = scene; }

void twinday_app_init(JNIEnv_*, _jobject*) {
  engine::platformLog('D', "main", "twinday_app_init");
  // The assignment below alone would construct the new object while the old one still lives.
  application.reset();  // a relaunch (tests) replaces the old object
  application = std::make_unique<GameApplication>();
}

void GameApplication::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.redBits = 8;
  attrs.greenBits = 8;
  attrs.blueBits = 8;
  attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  setGLContextAttrs(attrs);
}

// By shape: the 320 x 568 family and every other view as wide take the wide layout.
void GameApplication::classifyScreen(engine::Size size) {
  if (app::isWideShape(size)) deviceCheck = 5;
}

bool GameApplication::applicationDidFinishLaunching() {
  engine::SceneRunner& runner = engine::SceneRunner::getInstance();
  if (!runner.getRenderer()) {
    auto view = std::make_unique<engine::Renderer>();
    engine::RendererDef def;
    def.title = "My Game";
    def.headless = engine::isHeadless();
    if (view->init(def)) {
      ownView = std::move(view);
      runner.setRenderer(ownView.get());
    } else {
      engine::log("GameApplication: no view could be opened; running without drawing");
    }
  }
  classifyScreen(runner.getWinSize());
  // Scripts' design points land where the scenes place them (per axis, the default, on
  // the views the scenes were drawn for).
  const app::ScreenLayout layout = app::screenLayoutFor(runner.getWinSize());
  if (layout.exact)
    engine::setScriptCanvas(nullptr, nullptr);
  else
    engine::setScriptCanvas(
        [layout](engine::Vec2 p) {
          const GameLayer* scene = GameLayer::running();
          return scene ? scene->designToWindow(p) : layout.place(p);
        },
        [layout](engine::Vec2 v) {
          const GameLayer* scene = GameLayer::running();
          return scene ? scene->windowToDesign(v) : layout.designAt(v);
        });
  runner.setDisplayStats(false);
  runner.setAnimationInterval(1.0 / 60);
  engine::Scene* placeholder = engine::Scene::create();
  placeholder->addChild(engine::Layer::create());
  runner.runWithScene(placeholder);
  // The music belongs to the menu, which starts it; a game that opens past the menu has
  // it as it would have been playing.
  if (startScene != SceneId::MainMenu) startMusicAsSet();
  SceneManager::show(startScene);
  return true;
}

void GameApplication::applicationDidEnterBackground() { engine::SceneRunner::getInstance().stopAnimation(); }

void GameApplication::applicationWillEnterForeground() { engine::SceneRunner::getInstance().startAnimation(); }
