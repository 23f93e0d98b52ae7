/*
 * Starts one Java VM for the whole test process and turns what the bridge does into lists a test
 * can compare. While record() runs, the trace sink appends short strings to one shared list and
 * full host reports to another, and both stay until the next record(). Messages from the VM take a
 * separate, locked route and are kept until takeVmWarnings() empties them. ensureJavaHost() must
 * have succeeded before Java properties are set.
 */
#include "bridge/BridgeHarness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/InterfaceJNI.h"
#include "engine/JavaVM.h"
#include "engine/Log.h"
#include "engine/Trace.h"
#include "host/JavaHost.h"

namespace bridge_test {
namespace {

// Neither list has a lock, so only one thread at a time may produce events; onFreshThread() keeps
// to this by joining before it returns.
std::vector<std::string> events;
std::vector<nlohmann::json> hostDid;

void sink(const nlohmann::json& line, void*) {
  const std::string kind = line.value("kind", "");
  if (kind == "log") {
    std::string text = line.value("text", "");
    // "host did MoreGame: details" becomes "host did MoreGame". Without a colon, find() gives npos
    // and substr() keeps the whole text.
    if (text.rfind("host did ", 0) == 0) text = text.substr(0, text.find(':'));
    events.push_back(text);
  } else if (kind == "host") {
    events.push_back("[host " + line.value("method", "") + "]");
  } else if (kind == "host-did") {
    events.push_back("[host-did " + line.value("method", "") + "]");
    hostDid.push_back(line);
  }
}

std::mutex vmMutex;
std::vector<std::string> vmWarnings;

void onVmMessage(const char* line) {
  std::string text = line;
  if (text.find("WARNING") == std::string::npos && text.find("ERROR") == std::string::npos) return;
  std::lock_guard<std::mutex> lock(vmMutex);
  vmWarnings.push_back(text);
}

}  // namespace

std::filesystem::path scratchDir();

namespace {
// At the end of the run: the VM goes, and so does the scratch directory.
class HostTeardown : public testing::Environment {
 public:
  void TearDown() override {
    // The VM goes first because its writable and photos folders lie inside the directory removed
    // next.
    host::destroyJavaHost();
    std::error_code ignored;
    std::filesystem::remove_all(scratchDir(), ignored);
  }
};
[[maybe_unused]] testing::Environment* const teardown =
    testing::AddGlobalTestEnvironment(new HostTeardown);
}  // namespace

std::filesystem::path scratchDir() {
  static const std::filesystem::path dir = [] {
    auto path = std::filesystem::temp_directory_path() / ("twinday-bridge-" + std::to_string(getpid()));
    // Process ids get reused, so a directory left under the same name is emptied before use.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path / "writable");
    std::filesystem::create_directories(path / "pictures");
    return path;
  }();
  return dir;
}

bool ensureJavaHost() {
  // The result is kept, failure included: a start that failed is not tried again.
  static const bool ok = [] {
    engine::setLogToStderr(false);
    host::JavaHostDef def;
    def.classPath = std::string(host::builtHostClasses()) + ":" + TWINDAY_TEST_CLASSES;
    def.writableDir = (scratchDir() / "writable").string();
    def.photosDir = (scratchDir() / "pictures").string();
    def.checkJni = true;
    // AppActivityClassName is read once, here, so a HostClassScope alive during the first call
    // would change this list.
    def.reportClasses = {AppActivityClassName, kMissingMethodClass, kThrowingClass};
    def.vmMessage = &onVmMessage;
    return host::createJavaHost(def);
  }();
  return ok;
}

// GetEnv answers for the calling thread: the result is null without a VM or on a thread it does
// not know.
JNIEnv* mainEnv() {
  JNIEnv* env = nullptr;
  if (JavaVM* vm = engine::getJavaVM()) vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  return env;
}

// Calls must not nest: an inner one would clear the outer one's events and remove its sink.
std::vector<std::string> record(const std::function<void()>& work) {
  events.clear();
  hostDid.clear();
  engine::trace::setSink(&sink, nullptr);
  work();
  engine::trace::setSink(nullptr, nullptr);
  return events;
}

const std::vector<nlohmann::json>& lastHostDid() { return hostDid; }

void onFreshThread(const std::function<void()>& work) {
  std::thread thread(work);
  thread.join();
}

namespace {
// A null `value` selects the one-argument call, so `signature` has to match that choice.
void callSystem(const char* name, const char* signature, const std::string& key,
                const std::string* value) {
  JNIEnv* env = mainEnv();
  jclass system = env->FindClass("java/lang/System");
  jmethodID method = env->GetStaticMethodID(system, name, signature);
  jstring jkey = env->NewStringUTF(key.c_str());
  jstring jvalue = value ? env->NewStringUTF(value->c_str()) : nullptr;
  jobject old = value ? env->CallStaticObjectMethod(system, method, jkey, jvalue)
                      : env->CallStaticObjectMethod(system, method, jkey);
  // ExceptionDescribe also clears the exception, so none stays pending for the next JNI call.
  if (env->ExceptionCheck()) env->ExceptionDescribe();
  if (old) env->DeleteLocalRef(old);
  if (jvalue) env->DeleteLocalRef(jvalue);
  env->DeleteLocalRef(jkey);
  env->DeleteLocalRef(system);
}
}  // namespace

void setJavaProperty(const std::string& key, const std::string& value) {
  callSystem("setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", key, &value);
}

void clearJavaProperty(const std::string& key) {
  callSystem("clearProperty", "(Ljava/lang/String;)Ljava/lang/String;", key, nullptr);
}

std::vector<std::string> takeVmWarnings() {
  std::lock_guard<std::mutex> lock(vmMutex);
  std::vector<std::string> taken;
  taken.swap(vmWarnings);
  return taken;
}

// Only the pointer is stored, so `className` must outlive the scope.
HostClassScope::HostClassScope(const char* className) : saved(AppActivityClassName) {
  AppActivityClassName = className;
}
HostClassScope::~HostClassScope() { AppActivityClassName = saved; }

// `saved` is read before the body replaces the VM, so nested scopes unwind correctly.
JavaVMScope::JavaVMScope(JavaVM* vm) : saved(engine::getJavaVM()) { engine::setJavaVM(vm); }
JavaVMScope::~JavaVMScope() { engine::setJavaVM(saved); }

}  // namespace bridge_test

// The JVM keeps what it allocates until the process ends, so a leak checker would list
// all of it; its threads also keep pointers in thread-local storage that the checker
// cannot scan safely at exit. Read only by LeakSanitizer builds (the asan preset).
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjvm.so\nleak:libglib-2.0.so\nleak:add_to_global_resize\nleak:_dl_map_object_deps\n";
}
