/*
 * Registers the current application object and merges the hide and show reports of two sources
 * into one state, which drives the sound hold first and the application's callback after it.
 */
#include "engine/Application.h"

#include "engine/Audio.h"
#include "engine/Log.h"

namespace engine {
namespace {
Application* instance = nullptr;
GLContextAttrs contextAttrs;
bool hiddenNow = false;
bool hiddenBy[2] = {false, false};  // by the window, by the host
}  // namespace

Application::Application() {
  if (instance) log("Application: a second application object was made; the newest one is used");
  instance = this;
}

Application::~Application() {
  // An older object that goes away after a newer one registered leaves the newer in place.
  if (instance == this) instance = nullptr;
}

Application* Application::getInstance() { return instance; }

void Application::setHidden(bool said, HiddenBy by) {
  hiddenBy[static_cast<int>(by)] = said;
  // If both sources said hidden, the window showing again changes nothing until the host does too.
  const bool hidden = hiddenBy[0] || hiddenBy[1];
  if (hidden == hiddenNow) return;
  hiddenNow = hidden;
  Audio::getInstance().setOutputHeld(hidden);
  if (!instance) return;
  if (hidden)
    instance->applicationDidEnterBackground();
  else
    instance->applicationWillEnterForeground();
}

bool Application::isHidden() { return hiddenNow; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return contextAttrs; }

}  // namespace engine
