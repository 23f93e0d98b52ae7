// InterfaceJNI — the game's bridge to its host activity.
//
// What it is for: asking the host for everything that needs the platform's own
// services (advertisements, the banner, more-games pages, posts, storing the photo).
// Each operation calls the static "()V" method of the same name on the class named by
// AppActivityClassName and is fire-and-forget: nothing comes back and no failure
// reaches the caller. The one exception is TakeCamera, whose outcome matters to the
// parent: a caller waiting through app::awaitHostAnswer (HostAnswer.h) hears the host's
// answer, given during the call, or "not done" once the call returns without one.
//
// Protocol, per call (nothing is cached between calls): fetch the VM, fetch or attach
// the thread's environment, look up the class, look up the method, call it, and
// detach again if this call attached. Every step logs its fixed diagnostic line through
// engine::log, word for word as the phone builds log them, with one exception: "mID: %d"
// logs 1 or 0 (method found or not) rather than the method ID, a pointer that differs
// on every run and would keep logs from comparing. A `host` {method} trace event is
// emitted just before the Java method is called.
//
// Failures: no VM (a run without a host) logs one line and returns. A failed attach
// logs "Status 2: %d" and returns. A missing class or method, or a host method that
// throws, logs a clear line, clears the pending Java exception and ends the call as
// usual ("Finish", then the detach), so later calls work.
//
// Threads: meant for the engine's main thread; any thread works, a thread the VM does
// not know is attached for the call and detached before returning.
//
// The operations are the rows of the host-call table (app/host-calls.json, HostCalls.h):
// the build writes their bodies from it and fails when this list differs from its rows.
#pragma once

// JNI class path of the host activity. Tests point it at stand-in classes.
extern const char* AppActivityClassName;

class InterfaceJNI {
 public:
  InterfaceJNI() = delete;

  static void IntertialCall();
  static void IntertialCall_Video();
  static void MoreGame1();
  static void MoreGame2();
  static void MoreGame3();
  static void MoreGame4();
  static void MoreGame();
  static void BannerHide();
  static void TakeCamera();
  static void PostOnFaceBook();
  static void PostOnTwitter();
  static void PostOnEmail();
};
