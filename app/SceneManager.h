// SceneManager — every screen change of the game, one static operation per scene.
//
// Each On… builds a fresh scene layer through its factory and hands it to go(), which
// wraps it in a new engine scene and replaces the running scene (or starts the runner
// when nothing runs yet). No history: callers name their target. A factory that
// yields nothing leaves the current scene in place (logged). Main thread only.
#pragma once

namespace engine {
class Layer;
}

class SceneManager {
 public:
  SceneManager() = delete;

  static void OnMainMenu();
  static void OnBath();
  static void OnDressup();
  static void OnEat();
  static void OnPlay();
  static void OnSleep();
  static void OnLose();
  static void OnCertificate();
  static void go(engine::Layer* layer);
};
