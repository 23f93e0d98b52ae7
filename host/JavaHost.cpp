// JavaHost — loading libjvm, creating the VM, binding the host's report() and answer()
// natives.
//
// libjvm is opened with dlopen rather than linked, so that a machine without the JDK
// still runs the game (without a host) instead of failing to start.

#include "host/JavaHost.h"

#include <dlfcn.h>
#include <jni.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/HostAnswer.h"
#include "engine/JavaVM.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace host {

const char* builtHostClasses() { return TWINDAY_HOST_CLASSES; }
const char* builtJvmLibrary() { return TWINDAY_JVM_LIBRARY; }

bool isPhotoTemporary(std::string_view name) {
  constexpr std::string_view kPrefix = ".twinday-", kSuffix = ".tmp";
  return name.size() > kPrefix.size() + kSuffix.size() && name.substr(0, kPrefix.size()) == kPrefix &&
         name.substr(name.size() - kSuffix.size()) == kSuffix;
}

namespace {

using CreateJavaVMFn = jint(JNICALL*)(JavaVM**, void**, void*);
using GetCreatedJavaVMsFn = jint(JNICALL*)(JavaVM**, jsize, jsize*);

JavaVM* runningVM = nullptr;
bool vmWasMade = false;  // HotSpot forgets a destroyed VM but still refuses a second one
JavaHostStartup startup;

// -- The VM's own output -------------------------------------------------------------
// HotSpot hands its messages over in pieces; they are joined into lines here.
void (*messageSink)(const char*) = nullptr;
std::mutex messageMutex;
std::string messageLine;

jint JNICALL vmPrintf(FILE* stream, const char* format, va_list args) {
  char piece[4096];
  int length = vsnprintf(piece, sizeof piece, format, args);
  std::lock_guard<std::mutex> lock(messageMutex);
  for (const char* c = piece; *c; ++c) {
    if (*c != '\n') {
      messageLine += *c;
    } else {
      if (messageSink) messageSink(messageLine.c_str());
      messageLine.clear();
    }
  }
  return length;
}

// -- The VM's exit and abort while it starts -----------------------------------------
// HotSpot ends the whole process when it rejects an option late in its start (a heap
// too small to start with, say): it calls exit(1) inside JNI_CreateJavaVM. Its `exit`
// and `abort` hooks are called first; while the VM is being created they jump back
// into createJavaHost(), which then reports a failed start and the game goes on
// without a host. The half-made VM is abandoned (a process gets one VM anyway). After
// the start the hooks return at once and the VM's own exit goes ahead as before.
std::jmp_buf startEscape;
std::atomic<bool> starting{false};
std::atomic<int> startExitCode{0};
std::atomic<bool> startAborted{false};

void JNICALL vmExit(jint code) {
  if (starting.exchange(false)) {
    startExitCode = code;
    std::longjmp(startEscape, 1);
  }
}

void JNICALL vmAbort() {
  if (starting.exchange(false)) {
    startAborted = true;
    std::longjmp(startEscape, 1);
  }
}

// -- report() ------------------------------------------------------------------------
std::string javaString(JNIEnv* env, jstring text) {
  if (!text) return "(null)";
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (!chars) {
    env->ExceptionClear();
    return "(unreadable)";
  }
  std::string result = chars;
  env->ReleaseStringUTFChars(text, chars);
  return result;
}

void JNICALL report(JNIEnv* env, jclass, jstring method, jstring detail) {
  std::string name = javaString(env, method);
  std::string what = javaString(env, detail);
  engine::trace::event("host-did", {{"method", name}, {"detail", what}});
  engine::log("host did %s: %s", name.c_str(), what.c_str());
}

// The host's answer about a request the game waits for (HostAnswer.h).
void JNICALL answer(JNIEnv* env, jclass, jstring method, jboolean done) {
  app::hostAnswered(javaString(env, method), done == JNI_TRUE);
}

enum class Binding { bound, noClass, noNative };

// Binds report() on one class and logs when it cannot.
Binding bindReport(JNIEnv* env, const std::string& className) {
  jclass hostClass = env->FindClass(className.c_str());
  if (!hostClass) {
    env->ExceptionClear();
    engine::log("Java host: class %s not found on the class path", className.c_str());
    return Binding::noClass;
  }
  static const JNINativeMethod natives[] = {
      {const_cast<char*>("report"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&report)},
  };
  Binding result = Binding::bound;
  if (env->RegisterNatives(hostClass, natives, 1) != JNI_OK) {
    env->ExceptionClear();
    engine::log("Java host: %s declares no native report(String, String); its reports go to stderr",
                className.c_str());
    result = Binding::noNative;
  }
  // Optional: a class without it leaves the game's waits unanswered ("not done").
  static const JNINativeMethod answers[] = {
      {const_cast<char*>("answer"), const_cast<char*>("(Ljava/lang/String;Z)V"), reinterpret_cast<void*>(&answer)},
  };
  if (env->RegisterNatives(hostClass, answers, 1) != JNI_OK) {
    env->ExceptionClear();
    engine::log("Java host: %s declares no native answer(String, boolean); its photo copies count as unconfirmed",
                className.c_str());
  }
  env->DeleteLocalRef(hostClass);
  return result;
}

// -- Loading libjvm ------------------------------------------------------------------
void* openJvmLibrary(const std::string& preferred, std::string& tried) {
  std::vector<std::string> candidates;
  if (!preferred.empty()) {
    candidates.push_back(preferred);
  } else {
    candidates.push_back(builtJvmLibrary());
    if (const char* javaHome = std::getenv("JAVA_HOME"); javaHome && *javaHome)
      candidates.push_back(std::string(javaHome) + "/lib/server/libjvm.so");
    candidates.push_back("libjvm.so");  // through the rpath and the loader's search
  }
  for (const std::string& path : candidates) {
    if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return library;
    const char* why = dlerror();
    tried += "\n  " + path + ": " + (why ? why : "cannot be opened");
  }
  return nullptr;
}

double residentMB() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

bool createJavaHost(const JavaHostDef& def) {
  if (runningVM) {
    engine::log("Java host: already running");
    return true;
  }
  auto started = std::chrono::steady_clock::now();
  double residentBefore = residentMB();

  std::string tried;
  void* library = openJvmLibrary(def.jvmLibrary, tried);
  if (!library) {
    engine::log("Java host: libjvm not found, running without a host; tried:%s", tried.c_str());
    return false;
  }
  auto createVM = reinterpret_cast<CreateJavaVMFn>(dlsym(library, "JNI_CreateJavaVM"));
  auto createdVMs = reinterpret_cast<GetCreatedJavaVMsFn>(dlsym(library, "JNI_GetCreatedJavaVMs"));
  if (!createVM || !createdVMs) {
    engine::log("Java host: the libjvm found has no JNI_CreateJavaVM, running without a host");
    return false;
  }
  jsize existing = 0;
  if (vmWasMade || (createdVMs(nullptr, 0, &existing) == JNI_OK && existing > 0)) {
    engine::log("Java host: this process already made its one Java VM, running without a host");
    return false;
  }

  // -Xrs leaves SIGINT and SIGTERM to the game, so Ctrl-C quits through the game's own
  // path (settings flushed) instead of the VM's shutdown calling exit().
  // The default collector stays: the JDK's class-data archive maps only with it, and
  // a smaller collector saved 2 MB but cost 10 ms of start-up.
  std::vector<std::string> texts = {"-Djava.class.path=" + def.classPath, "-Xrs"};
  if (!def.writableDir.empty()) texts.push_back("-Dtwinday.writableDir=" + def.writableDir);
  if (!def.photosDir.empty()) texts.push_back("-Dtwinday.photosDir=" + def.photosDir);
  if (def.checkJni) texts.push_back("-Xcheck:jni");
  texts.insert(texts.end(), def.extraOptions.begin(), def.extraOptions.end());

  std::vector<JavaVMOption> options;
  for (std::string& text : texts) options.push_back({text.data(), nullptr});
  if (def.vmMessage) {
    messageSink = def.vmMessage;
    options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&vmPrintf)});
  }
  options.push_back({const_cast<char*>("exit"), reinterpret_cast<void*>(&vmExit)});
  options.push_back({const_cast<char*>("abort"), reinterpret_cast<void*>(&vmAbort)});
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_10;
  args.nOptions = jint(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;

  // Kept outside the stack frame that the escape below leaves.
  static JavaVM* vm;
  static JNIEnv* env;
  vm = nullptr;
  env = nullptr;
  auto creating = std::chrono::steady_clock::now();
  vmWasMade = true;
  if (setjmp(startEscape) != 0) {
    std::string how = startAborted ? "abort()" : "exit(" + std::to_string(startExitCode.load()) + ")";
    engine::log("Java host: the Java VM refused its settings and wanted to end the game (it called %s); "
                "running without a host (check the option lines of jvm.cfg)",
                how.c_str());
    return false;
  }
  starting = true;
  jint status = createVM(&vm, reinterpret_cast<void**>(&env), &args);
  starting = false;
  double createMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - creating).count();
  if (status != JNI_OK) {
    engine::log("Java host: JNI_CreateJavaVM failed (%d), running without a host", status);
    return false;
  }

  bool hostClassFound = true;
  for (size_t i = 0; i < def.reportClasses.size(); ++i)
    if (bindReport(env, def.reportClasses[i]) == Binding::noClass && i == 0) hostClassFound = false;
  if (def.reportClasses.empty() || !hostClassFound) {
    engine::log("Java host: no host activity class %s in %s, running without a host",
                def.reportClasses.empty() ? "(none given)" : def.reportClasses[0].c_str(),
                def.classPath.c_str());
    vm->DestroyJavaVM();
    return false;
  }

  runningVM = vm;
  engine::setJavaVM(vm);
  startup.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  startup.vmMilliseconds = createMs;
  startup.residentMB = residentMB() - residentBefore;
  engine::log("Java host ready in %.1f ms (VM %.1f ms), %.1f MB more resident (class path %s)",
              startup.milliseconds, startup.vmMilliseconds, startup.residentMB, def.classPath.c_str());
  return true;
}

void destroyJavaHost() {
  if (!runningVM) return;
  engine::setJavaVM(nullptr);
  jint status = runningVM->DestroyJavaVM();
  runningVM = nullptr;
  if (status != JNI_OK) engine::log("Java host: DestroyJavaVM returned %d", status);
}

bool isJavaHostRunning() { return runningVM != nullptr; }

JavaHostStartup javaHostStartup() { return startup; }

}  // namespace host
