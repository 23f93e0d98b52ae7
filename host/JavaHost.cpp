// JavaHost — loading libjvm, creating the VM, binding the host's report() and answer()
// natives.
//
// libjvm is opened with dlopen rather than linked, so that a machine without the JDK
// still runs the game (without a host) instead of failing to start.

#include "host/JavaHost.h"

#include <dlfcn.h>
#include <jni.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
// dlopen() of a FIFO waits for a writer for ever, so only a regular file is handed to
// it. A bare name is looked up first along the loader's own search path for the game
// (LD_LIBRARY_PATH, the executable's run path, the default folders): what it would open
// there is checked the same way; a name found only through the loader's cache is the
// system's own and opened as it is.
std::string libraryFile(const std::string& name, std::string& why) {
  auto regular = [&](const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      why = std::strerror(errno);
      return false;
    }
    if (!S_ISREG(st.st_mode)) why = "not a regular file";
    return S_ISREG(st.st_mode);
  };
  if (name.find('/') != std::string::npos) return regular(name) ? name : std::string();
  void* self = dlopen(nullptr, RTLD_NOW);
  Dl_serinfo size;
  if (!self || dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) return name;
  std::vector<char> buffer(size.dls_size);
  auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
  if (dlinfo(self, RTLD_DI_SERINFOSIZE, info) != 0 || dlinfo(self, RTLD_DI_SERINFO, info) != 0) return name;
  for (unsigned i = 0; i < info->dls_cnt; ++i) {
    std::string path = std::string(info->dls_serpath[i].dls_name) + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return regular(path) ? path : std::string();
  }
  return name;
}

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
  for (const std::string& candidate : candidates) {
    std::string why;
    std::string path = libraryFile(candidate, why);
    if (!path.empty()) {
      if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return library;
      const char* error = dlerror();
      why = error ? error : "cannot be opened";
    }
    tried += "\n  ";
    tried += candidate;
    tried += ": ";
    tried += why;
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

namespace {

// -- Starting the VM against a deadline ----------------------------------------------
// Loading libjvm and JNI_CreateJavaVM run on a thread of their own: an option that makes
// the VM wait (for a debugger, -XX:+PauseAtStartup) would otherwise hold the game at
// the menu, deaf to SIGTERM. The launcher waits for it up to def.startSeconds; a start
// that is late is abandoned (its thread is left waiting, the process gets one VM
// anyway) and the game goes on without a host. The thread logs nothing; what it found
// is logged by the caller. It leaves the VM detached from itself, for the caller to
// attach.
struct VmStart {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  JavaVM* vm = nullptr;  // set when the VM was made
  std::string failure;   // the line to log when it was not
  double vmMilliseconds = 0;
};

void startVm(const std::shared_ptr<VmStart>& result, const std::string& jvmLibrary, std::vector<std::string> texts,
             bool withMessages) {
  std::string failure;
  double createMs = 0;
  // Kept outside the stack frame that the escape below leaves.
  static JavaVM* vm;
  static JNIEnv* env;
  static std::vector<JavaVMOption> options;
  static std::vector<std::string> optionTexts;
  vm = nullptr;
  env = nullptr;
  optionTexts = std::move(texts);
  std::string tried;
  void* library = openJvmLibrary(jvmLibrary, tried);
  auto createVM = library ? reinterpret_cast<CreateJavaVMFn>(dlsym(library, "JNI_CreateJavaVM")) : nullptr;
  auto createdVMs = library ? reinterpret_cast<GetCreatedJavaVMsFn>(dlsym(library, "JNI_GetCreatedJavaVMs")) : nullptr;
  jsize existing = 0;
  if (!library) {
    failure = "Java host: libjvm not found, running without a host; tried:" + tried;
  } else if (!createVM || !createdVMs) {
    failure = "Java host: the libjvm found has no JNI_CreateJavaVM, running without a host";
  } else if (createdVMs(nullptr, 0, &existing) == JNI_OK && existing > 0) {
    failure = "Java host: this process already made its one Java VM, running without a host";
  } else {
    options.clear();
    for (std::string& text : optionTexts) options.push_back({text.data(), nullptr});
    if (withMessages) options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&vmPrintf)});
    options.push_back({const_cast<char*>("exit"), reinterpret_cast<void*>(&vmExit)});
    options.push_back({const_cast<char*>("abort"), reinterpret_cast<void*>(&vmAbort)});
    static JavaVMInitArgs args;
    args = JavaVMInitArgs{};
    args.version = JNI_VERSION_10;
    args.nOptions = jint(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    static std::chrono::steady_clock::time_point creating;
    creating = std::chrono::steady_clock::now();
    if (setjmp(startEscape) != 0) {
      std::string how = startAborted ? "abort()" : "exit(" + std::to_string(startExitCode.load()) + ")";
      failure = "Java host: the Java VM refused its settings and wanted to end the game (it called " + how +
                "); running without a host (check the option lines of jvm.cfg)";
      vm = nullptr;
    } else {
      starting = true;
      jint status = createVM(&vm, reinterpret_cast<void**>(&env), &args);
      starting = false;
      if (status != JNI_OK) {
        failure = "Java host: JNI_CreateJavaVM failed (" + std::to_string(status) + "), running without a host";
        vm = nullptr;
      } else {
        vm->DetachCurrentThread();  // the caller's thread is the one that calls the host
      }
    }
    createMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - creating).count();
  }
  std::lock_guard<std::mutex> lock(result->mutex);
  if (result->abandoned) return;  // too late: the game went on without it
  result->done = true;
  result->vm = vm;
  result->failure = failure;
  result->vmMilliseconds = createMs;
  result->finished.notify_all();
}

}  // namespace

bool createJavaHost(const JavaHostDef& def) {
  if (runningVM) {
    engine::log("Java host: already running");
    return true;
  }
  if (vmWasMade) {
    engine::log("Java host: this process already made its one Java VM, running without a host");
    return false;
  }
  auto started = std::chrono::steady_clock::now();
  double residentBefore = residentMB();

  // -Xrs leaves SIGINT and SIGTERM to the game, so Ctrl-C quits through the game's own
  // path (settings flushed) instead of the VM's shutdown calling exit().
  // The default collector stays: the JDK's class-data archive maps only with it, and
  // a smaller collector saved 2 MB but cost 10 ms of start-up.
  std::vector<std::string> texts = {"-Djava.class.path=" + def.classPath, "-Xrs"};
  if (!def.writableDir.empty()) texts.push_back("-Dtwinday.writableDir=" + def.writableDir);
  if (!def.photosDir.empty()) texts.push_back("-Dtwinday.photosDir=" + def.photosDir);
  if (def.checkJni) texts.push_back("-Xcheck:jni");
  texts.insert(texts.end(), def.extraOptions.begin(), def.extraOptions.end());
  if (def.vmMessage) messageSink = def.vmMessage;

  vmWasMade = true;
  auto start = std::make_shared<VmStart>();
  try {
    std::thread(startVm, start, def.jvmLibrary, std::move(texts), def.vmMessage != nullptr).detach();
  } catch (const std::system_error& error) {
    engine::log("Java host: cannot start a thread for the VM (%s), running without a host", error.what());
    return false;
  }
  {
    std::unique_lock<std::mutex> lock(start->mutex);
    auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(def.startSeconds));
    // In slices, so that a quit asked for meanwhile (SIGTERM) ends the wait at once.
    bool quit = false;
    while (!start->done && std::chrono::steady_clock::now() < deadline && !(quit = def.giveUp && def.giveUp()))
      start->finished.wait_for(lock, std::chrono::milliseconds(50));
    if (!start->done) {
      start->abandoned = true;
      if (quit)
        engine::log("Java host: the game ends before the Java VM started; running without a host");
      else
        engine::log(
            "Java host: the Java VM did not start within %.0f s (an option that makes it wait, such as "
            "suspend=y or -XX:+PauseAtStartup?); running without a host",
            def.startSeconds);
      return false;
    }
  }
  if (!start->vm) {
    engine::log("%s", start->failure.c_str());
    return false;
  }
  JavaVM* vm = start->vm;
  JNIEnv* env = nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    engine::log("Java host: cannot attach the game's thread to the Java VM, running without a host");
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
  startup.vmMilliseconds = start->vmMilliseconds;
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
