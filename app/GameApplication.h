// GameApplication — the game's one application object, and the platform entry.
//
// twinday_app_init() is called once by the host when the game library starts: it logs
// its own name under the tag "main" and creates the GameApplication. The engine then
// calls the callbacks in this order: GL context attributes, launching finished (the
// launch sequence: view, screen class, statistics off, 1/60 s frames, placeholder
// scene, main menu — or the start scene set before, with the music started as the menu
// would have started it), entered background, will enter foreground.
// Main thread only.
//
// Names across the game that look misspelt are kept on purpose: the host methods
// (`IntertialCall`, `IntertialCall_Video`), the capture file "screeshot.png", the
// settings key "IsFirstAttttttt" and asset files such as "Shawer_1_1-ipad.png" are the
// names the host activity, the settings players already have on disk and the shipped
// pictures use. Renaming one would break a host call, forget a stored setting or miss
// a picture.
#pragma once

#include "app/SceneManager.h"
#include "engine/Application.h"
#include "engine/Geometry.h"

// Screen class of the window, set once at launch: 5 for the wide shapes (the 320 × 568
// family of phone sizes and every view as wide, app/ScreenLayout.h), otherwise 0.
extern int deviceCheck;

class GameApplication : public engine::Application {
 public:
  GameApplication() = default;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Sets deviceCheck to 5 for a wide window shape (either orientation).
  static void classifyScreen(engine::Size windowSize);
  // The scene the next launch sequence shows instead of the main menu (a page thrown
  // away by the system comes back where the child was). Default: the main menu.
  static void setStartScene(SceneId scene);
};

// The platform entry. A JNI host glue passes its environment and object, which the entry
// never uses; every other platform passes nulls. The two JNI types are only named here
// (as <jni.h> names them), so the game compiles where there is no Java at all.
struct JNIEnv_;
class _jobject;
void twinday_app_init(JNIEnv_* env, _jobject* thiz);
