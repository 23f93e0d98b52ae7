// Headless — the process-wide "no one is watching" switch.
//
// For: services that would otherwise wait for a person (the message box) or show
// something on screen; the runner turns it on for --headless runs and tests.
// Not for: choosing the renderer (Renderer has its own RendererDef::headless).
// Threading: set once at start-up on the main thread, read anywhere after that.
// Default: off (windowed).
#pragma once

namespace engine {

void setHeadless(bool headless);
bool isHeadless();

}  // namespace engine
