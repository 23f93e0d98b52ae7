// BridgeHarness — the one Java VM of the bridge test process and what the tests see.
//
// The VM is created on first use (a process can make only one) with -Xcheck:jni, the
// game's host classes and the test's stand-in classes on its class path, its photos
// and writable folders in a scratch directory, and its own messages collected so a
// test can insist on "no JNI warnings". Events are recorded through the trace sink as
// short strings:
//   log line               its text ("host did X: ..." shortened to "host did X")
//   host {method}          "[host X]"
//   host-did {method}      "[host-did X]"
// Main thread, except what runs inside onFreshThread().
#pragma once

#include <jni.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bridge_test {

inline constexpr const char* kMissingMethodClass = "com/vorlent/plumtikabloom/test/MissingMethodActivity";
inline constexpr const char* kThrowingClass = "com/vorlent/plumtikabloom/test/ThrowingActivity";
inline constexpr const char* kNoSuchClass = "com/vorlent/plumtikabloom/test/NoSuchActivity";

// Creates the VM the first time; false when that failed (the log says why).
bool ensureJavaHost();
JNIEnv* mainEnv();
// Scratch directory of this process, set as twinday.writableDir / twinday.photosDir.
std::filesystem::path scratchDir();

// Runs `work` and returns the events it produced, in order.
std::vector<std::string> record(const std::function<void()>& work);
// The host-did events (full objects) seen by the last record().
const std::vector<nlohmann::json>& lastHostDid();

// Runs `work` on a new native thread and waits for it.
void onFreshThread(const std::function<void()>& work);

// Sets a Java system property in the running VM (the host reads them on every call).
void setJavaProperty(const std::string& key, const std::string& value);
void clearJavaProperty(const std::string& key);

// VM output lines that mention a warning or error, collected since the last call.
std::vector<std::string> takeVmWarnings();

// Points AppActivityClassName elsewhere for one scope.
class HostClassScope {
 public:
  explicit HostClassScope(const char* className);
  ~HostClassScope();
 private:
  const char* saved;
};

// Hands the bridge another VM (or none) for one scope.
class JavaVMScope {
 public:
  explicit JavaVMScope(JavaVM* vm);
  ~JavaVMScope();
 private:
  JavaVM* saved;
};

}  // namespace bridge_test
