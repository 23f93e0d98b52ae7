// Starting the Java host when it cannot work: each case runs in a fresh child process
// (a process gets one VM), must say why on stderr, and leave the game without a VM so
// that bridge calls log and skip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/InterfaceJNI.h"
#include "engine/JavaVM.h"
#include "host/JavaHost.h"

namespace {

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
    {"InitialHeapOverTheMaximum", [](host::JavaHostDef& def) { def.extraOptions = {"-Xms64m", "-Xmx16m"}; },
     "the Java VM refused its settings and wanted to end the game"},
    {"TwoCollectors", [](host::JavaHostDef& def) { def.extraOptions = {"-XX:+UseSerialGC", "-XX:+UseG1GC"}; },
     "the Java VM refused its settings and wanted to end the game"},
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
