// SceneManager — every screen change of the game: show() of the scene wanted.
//
// show() builds a fresh scene layer through its factory and hands it to go(), which
// wraps it in a new engine scene and replaces the running scene (or starts the runner
// when nothing runs yet). No history: callers name their target. A factory that
// yields nothing, or a scene whose factory was never registered, leaves the current
// scene in place (logged). Main thread only.
//
// A platform whose files arrive while the game runs (the browser fetches the later
// scenes' pictures behind the first) gives a ready check: a scene whose files are not all
// there yet is held back, rather than built with placeholders, and shown by
// showWhenReady() once they are. The last scene asked for wins. Without a check every
// scene is ready.
//
// The scenes are the rows of app/SceneTable.h; their factories come from the scenes'
// side (scenes/Scenes.h registers them all), so app/ never includes a scene: the layers
// point one way, scenes → app → engine.
#pragma once

#include <optional>
#include <string>

#include "app/SceneTable.h"

namespace engine {
class Layer;
}

class SceneManager {
 public:
  SceneManager() = delete;

  using Factory = engine::Layer* (*)();
  // Sets the factory of one scene; a later call replaces it.
  static void setFactory(SceneId scene, Factory factory);
  // True once every scene has a factory.
  static bool hasAllFactories();

  // Builds the scene and shows it (held back while its files are not there).
  static void show(SceneId scene);
  static void go(engine::Layer* layer);
  // A scene's class name ("Bath"), as the trace and the asset manifest name it, and back
  // (nothing for a name that is no scene's).
  static const char* nameOf(SceneId scene);
  static std::optional<SceneId> sceneNamed(const std::string& name);

  using ReadyCheck = bool (*)(const char* sceneName);
  // Sets the ready check (nullptr: none); a scene held back is forgotten.
  static void setReadyCheck(ReadyCheck check);
  // Shows the scene held back for its files once they are there (the platform calls it
  // before each frame). True while a scene is still held back.
  static bool showWhenReady();
  // Where the platform has only the pictures the view shows (the browser: of those drawn
  // for each shape of view, the one for its own), the others are left out of a scene's
  // decoding; nullptr (the default): every picture of the scene is decoded.
  using ShownCheck = bool (*)(const std::string& picture);
  static void setShownCheck(ShownCheck check);
};
