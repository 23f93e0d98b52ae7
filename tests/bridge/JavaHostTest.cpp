// Starting the Java host when it cannot work: each case runs in a fresh child process
// (a process gets one VM), must say why on stderr, and leave the game without a VM so
// that bridge calls log and skip.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/InterfaceJNI.h"
#include "engine/JavaVM.h"
#include "host/JavaHost.h"

namespace {

// A folder of the child process's own for what a case makes (a FIFO, the VM's pause
// file), removed when the case is done.
std::filesystem::path scratch() {
  static const std::filesystem::path dir = [] {
    auto path = std::filesystem::temp_directory_path() / ("twinday-host-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

struct BadStart {
  const char* name;
  void (*arrange)(host::JavaHostDef& def);
  const char* says;  // expected on stderr (extended regex)
};

void PrintTo(const BadStart& start, std::ostream* out) { *out << start.name; }

const BadStart kBadStarts[] = {
    {"NoJvmLibrary", [](host::JavaHostDef& def) { def.jvmLibrary = "/nonexistent/libjvm.so"; },
     "libjvm not found, running without a host"},
    {"NotAJvmLibrary", [](host::JavaHostDef& def) { def.jvmLibrary = "libm.so.6"; },
     "has no JNI_CreateJavaVM, running without a host"},
    {"NoHostClassOnTheClassPath",
     [](host::JavaHostDef& def) { def.classPath = std::filesystem::temp_directory_path().string(); },
     "no host activity class com/vorlent/plumtikabloom/AppActivity in .*running without a host"},
    {"UnknownVmOption", [](host::JavaHostDef& def) { def.extraOptions = {"-XX:NoSuchOption"}; },
     "JNI_CreateJavaVM failed"},
    // Options HotSpot accepts at first and rejects later in its start, by calling exit(1)
    // inside JNI_CreateJavaVM: the game used to end with status 1.
    {"HeapTooSmall", [](host::JavaHostDef& def) { def.extraOptions = {"-Xmx1k"}; },
     "the Java VM refused its settings and wanted to end the game"},
    {"InitialHeapOverTheMaximum",
     [](host::JavaHostDef& def) {
       def.extraOptions = {"-Xms64m", "-Xmx16m"};
     },
     "the Java VM refused its settings and wanted to end the game"},
    {"TwoCollectors",
     [](host::JavaHostDef& def) {
       def.extraOptions = {"-XX:+UseSerialGC", "-XX:+UseG1GC"};
     },
     "the Java VM refused its settings and wanted to end the game"},
    // Options that make the VM wait for ever, and a FIFO where libjvm should be (opening
    // one waits for a writer): the start is given up after its deadline, or refused.
    {"WaitsForADebugger",
     [](host::JavaHostDef& def) {
       def.startSeconds = 2;
       def.extraOptions = {"-agentlib:jdwp=transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0"};
     },
     "the Java VM did not start within 2 s"},
    {"PausesAtStartup",
     [](host::JavaHostDef& def) {
       def.startSeconds = 2;
       def.extraOptions = {"-XX:+UnlockDiagnosticVMOptions", "-XX:+PauseAtStartup",
                           "-XX:PauseAtStartupFile=" + (scratch() / "paused").string()};
     },
     "the Java VM did not start within 2 s"},
    {"JvmLibraryIsAFifo",
     [](host::JavaHostDef& def) {
       def.jvmLibrary = (scratch() / "libjvm.so").string();
       mkfifo(def.jvmLibrary.c_str(), 0644);
     },
     "libjvm not found, running without a host; tried:\n  .*/libjvm.so: not a regular file"},
    {"CodeCacheTooSmall", [](host::JavaHostDef& def) { def.extraOptions = {"-XX:ReservedCodeCacheSize=1k"}; },
     "the Java VM refused its settings|JNI_CreateJavaVM failed"},
};

class JavaHostStart : public testing::TestWithParam<BadStart> {};

TEST_P(JavaHostStart, FailsClearlyAndTheGameRunsWithoutAHost) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork
  EXPECT_EXIT(
      {
        host::JavaHostDef def;
        GetParam().arrange(def);
        bool started = host::createJavaHost(def);
        std::error_code ignored;
        std::filesystem::remove_all(scratch(), ignored);
        bool withoutVm = engine::getJavaVM() == nullptr && !host::isJavaHostRunning();
        InterfaceJNI::IntertialCall();  // logs and skips
        std::_Exit(!started && withoutVm ? 0 : 1);
      },
      testing::ExitedWithCode(0), std::string(GetParam().says) + "(.|\n)*No Java host: IntertialCall skipped");
}

INSTANTIATE_TEST_SUITE_P(Host, JavaHostStart, testing::ValuesIn(kBadStarts),
                         [](const testing::TestParamInfo<BadStart>& test) { return test.param.name; });

// After the VM is gone a second one cannot be made; the host says so instead of failing
// inside the JVM.
TEST(JavaHostRestart, SecondVmIsRefusedWithAClearLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool first = host::createJavaHost();
        host::destroyJavaHost();
        bool second = host::createJavaHost();
        std::_Exit(first && !second && engine::getJavaVM() == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "already made its one Java VM");
}

}  // namespace
