/*
 * Registers the newest Application and holds the GL attributes in file-level variables;
 * getInstance() is null when none is registered.
 */
#include "engine/Application.h"

#include "engine/Log.h"

namespace engine {
namespace {
Application* instance = nullptr;
GLContextAttrs contextAttrs;
}  // namespace

Application::Application() {
  if (instance) log("Application: a second application object was made; the newest one is used");
  instance = this;
}

Application::~Application() {
  // Destroying an older object must leave the newer one registered.
  if (instance == this) instance = nullptr;
}

Application* Application::getInstance() { return instance; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return contextAttrs; }

}  // namespace engine
