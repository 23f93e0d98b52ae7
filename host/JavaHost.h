// JavaHost — the desktop launcher's embedded Java VM holding the host activity class.
//
// What it is for: giving the game's bridge (InterfaceJNI) a real host to call. It loads
// OpenJDK's libjvm, creates the one VM of the process with our classes on its class
// path, binds the host's native report() method (each call becomes a `host-did`
// {method, detail} trace event and a "host did <method>: <detail>" log line) and its
// native answer() (the outcome of a request the game waits for, to app::hostAnswered)
// and hands the VM to engine::setJavaVM(). It is not for running arbitrary Java.
//
// API, for the launcher:
//   host::JavaHostDef def;              // defaults: the classes built with the game
//   def.writableDir = <engine writable dir>;   // where TakeCamera finds screeshot.png
//   def.photosDir   = picturesFolder(…); // Options.h: decided once by the game
//   if (!host::createJavaHost(def)) { /* already logged; the game runs without host */ }
//   ... run the game ...
//   host::destroyJavaHost();            // before exit; getJavaVM() is null again
//
// Failure: createJavaHost() returns false and logs one clear line when libjvm cannot be
// loaded (only a regular file is opened: a FIFO in its place is refused, not waited
// on), the VM does not start within startSeconds (it waits for a debugger, say: it is
// left waiting on a thread of its own), the VM cannot be created (also when HotSpot rejects an option by calling its
// exit or abort during the start: the VM's exit/abort hooks bring the call back, so a
// bad jvm.cfg never ends the game), or the host activity class (the first of
// reportClasses) is missing; engine::getJavaVM() then stays null and every bridge call
// logs and skips. A process can create a VM only once: after destroyJavaHost() (or a
// failed start) a later createJavaHost() fails with its own line; while the host runs
// it changes nothing and returns true. The VM runs with -Xrs: Ctrl-C and SIGTERM stay
// the game's, but the VM still owns SIGSEGV and friends (a crash handler must chain).
//
// Threads: create and destroy on the main thread (libjvm is loaded and the VM made on a
// thread of createJavaHost's own; the calling thread is attached to it afterwards). The VM's own messages (vmMessage)
// may arrive on any thread, one line at a time, never two at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/InterfaceJNI.h"  // AppActivityClassName

namespace host {

// Folder of the host classes this build compiled (host/classes in the build tree).
const char* builtHostClasses();
// The libjvm.so the build found.
const char* builtJvmLibrary();

struct JavaHostDef {
  std::string classPath = builtHostClasses();  // folders or jars, ':'-separated
  // The libjvm.so to load. Empty (the default): the one the build found, else
  // $JAVA_HOME's, else "libjvm.so" through the executable's rpath.
  std::string jvmLibrary;
  std::string writableDir;                     // -Dtwinday.writableDir (empty: not set)
  std::string photosDir;                       // -Dtwinday.photosDir (empty: no photo is stored)
  bool checkJni = false;                       // -Xcheck:jni: the VM warns about JNI misuse
  // Classes whose `static native void report(String, String)` is bound. The first is
  // the host activity and must exist; a missing later one is logged and skipped.
  std::vector<std::string> reportClasses = {AppActivityClassName};
  std::vector<std::string> extraOptions;       // more VM options ("-Dkey=value", "-X...")
  // The longest the VM may take to start (loading libjvm, JNI_CreateJavaVM); a start
  // that takes longer (an option that makes the VM wait) is abandoned and logged.
  double startSeconds = 10;
  // Asked every 50 ms while the VM starts; true (a quit was asked for) gives up at once.
  std::function<bool()> giveUp;
  // Receives the VM's own output (e.g. -Xcheck:jni warnings) line by line; when null it
  // goes to stderr as usual.
  void (*vmMessage)(const char* line) = nullptr;
};

// The subfolder of the pictures folder that holds the photos, and the names the host
// gives a photo while it is being copied (".twinday-<random>.tmp"); AppActivity uses
// the same.
inline constexpr const char* kPhotoFolderName = "Twin Day";
bool isPhotoTemporary(std::string_view fileName);

// Creates the VM, binds report() and sets engine::setJavaVM(). See above for failures.
bool createJavaHost(const JavaHostDef& def = JavaHostDef());
// Clears engine::setJavaVM() and destroys the VM. Does nothing when none is running.
void destroyJavaHost();
bool isJavaHostRunning();

// What starting the VM cost, measured by createJavaHost() (zero before).
struct JavaHostStartup {
  double milliseconds = 0;   // all of it: loading libjvm, the VM, loading our classes
  double vmMilliseconds = 0; // JNI_CreateJavaVM alone
  double residentMB = 0;     // growth of the process's resident memory over that time
};
JavaHostStartup javaHostStartup();

}  // namespace host
