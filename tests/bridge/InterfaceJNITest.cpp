// The bridge's call protocol against the real JVM, for every operation: the log lines
// in order on a thread the VM knows and on a fresh native thread, and what happens
// with a missing method, a missing class, a throwing host, no VM and a failed attach.

#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/HostCalls.h"
#include "app/InterfaceJNI.h"
#include "bridge/BridgeHarness.h"
#include "engine/JavaVM.h"

namespace bridge_test {
namespace {

using Lines = std::vector<std::string>;

// Stands for the host method being called: the `host` event, the host's report and
// the log line that mirrors it.
const std::string CALL = "<call>";

struct Operation {
  const char* name;
  void (*run)();
  Lines known;     // on a thread the VM knows
  Lines attached;  // on a thread it does not know: attach, call, detach
};

const Operation kOperations[] = {
    {"IntertialCall", &InterfaceJNI::IntertialCall,
     {"Static IntertialCall", "Status: 0", "jClass Located?", "What---", "mID: 1", CALL, "Finish"},
     {"Static IntertialCall", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass Located?",
      "What---", "mID: 1", CALL, "Finish"}},
    {"IntertialCall_Video", &InterfaceJNI::IntertialCall_Video,
     {"Static IntertialCall_Video", "complete1", "complete3", "Status: 0", "complete4", "mID: 1",
      "complete5", CALL, "Finish", "complete6"},
     {"Static IntertialCall_Video", "complete1", "Status 2: 0", "Status isAttached: 1", "complete3",
      "complete3", "Status: 0", "complete4", "mID: 1", "complete5", CALL, "Finish", "complete6"}},
    {"MoreGame1", &InterfaceJNI::MoreGame1,
     {"Static postMessageEMail", "Status: 0", "jClass Located?", "mID: 1", CALL, "Finish"},
     {"Static postMessageEMail", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass Located?",
      "mID: 1", CALL, "Finish"}},
    {"MoreGame2", &InterfaceJNI::MoreGame2,
     {"Static postMessageEMail", "Status: 0", "jClass Located?", "mID: 1", CALL, "Finish"},
     {"Static postMessageEMail", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass Located?",
      "mID: 1", CALL, "Finish"}},
    {"MoreGame3", &InterfaceJNI::MoreGame3,
     {"Static postMessageEMail", "Status: 0", "jClass Located?", "mID: 1", CALL, "Finish"},
     {"Static postMessageEMail", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass Located?",
      "mID: 1", CALL, "Finish"}},
    {"MoreGame4", &InterfaceJNI::MoreGame4,
     {"Static postMessageEMail", "Status: 0", "jClass Located?", "mID: 1", CALL, "Finish"},
     {"Static postMessageEMail", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass Located?",
      "mID: 1", CALL, "Finish"}},
    {"MoreGame", &InterfaceJNI::MoreGame,
     {"Static postMessageEMail", "Status: 0", "jClass Located?", "mID: 1", CALL, "Finish"},
     {"Static postMessageEMail", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass Located?",
      "mID: 1", CALL, "Finish"}},
    {"BannerHide", &InterfaceJNI::BannerHide,
     {"Static AdsCall", "Status: 0", "jClass Located?", "What---", "mID: 1", CALL, "Finish"},
     {"Static AdsCall", "Status 2: 0", "Status: 0", "jClass Located?", "What---", "mID: 1", CALL,
      "Finish"}},
    {"TakeCamera", &InterfaceJNI::TakeCamera,
     {"Static AdsCall", "Status: 0", "jClass Located?", "What---", "mID: 1", CALL, "Finish"},
     {"Static AdsCall", "Status 2: 0", "Status: 0", "jClass Located?", "What---", "mID: 1", CALL,
      "Finish"}},
    {"PostOnFaceBook", &InterfaceJNI::PostOnFaceBook,
     {"Static postMessageToFB", "Status: 0", "jClass Located?", "What---", "mID: 1", CALL, "Finish"},
     {"Static postMessageToFB", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass Located?",
      "What---", "mID: 1", CALL, "Finish"}},
    {"PostOnTwitter", &InterfaceJNI::PostOnTwitter,
     {"Static postMessageToTweet", "Status: 0", "jClass ", "mID: 1", CALL, "Finish"},
     {"Static postMessageToTweet", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass ",
      "mID: 1", CALL, "Finish"}},
    {"PostOnEmail", &InterfaceJNI::PostOnEmail,
     {"Static postMessageEMail", "Status: 0", "jClass Located?", "mID: 1", CALL, "Finish"},
     {"Static postMessageEMail", "Status 2: 0", "Status isAttached: 1", "Status: 0", "jClass Located?",
      "mID: 1", CALL, "Finish"}},
};

void PrintTo(const Operation& op, std::ostream* out) { *out << op.name; }

// Replaces CALL with what a successful host call leaves in the record, plus `after`.
Lines expand(const Lines& lines, const std::string& method, const Lines& after = {}) {
  Lines out;
  for (const std::string& line : lines) {
    if (line != CALL) {
      out.push_back(line);
      continue;
    }
    out.insert(out.end(), {"[host " + method + "]", "[host-did " + method + "]", "host did " + method});
    out.insert(out.end(), after.begin(), after.end());
  }
  return out;
}

// The same call when the method is not found: the ID logs 0 and nothing is called.
Lines withoutMethod(const Lines& lines) {
  Lines out;
  for (const std::string& line : lines)
    if (line != CALL) out.push_back(line == "mID: 1" ? "mID: 0" : line);
  return out;
}

// The same call when the class is not found: from the method look-up up to "Finish"
// everything gives way to one line naming the class and the skipped call.
Lines withoutClass(const Lines& lines, const std::string& method) {
  auto lookUp = std::find(lines.begin(), lines.end(), "mID: 1");
  auto finish = std::find(lines.begin(), lines.end(), "Finish");
  Lines out(lines.begin(), lookUp);
  out.push_back(std::string("Host class ") + kNoSuchClass + " not found (java.lang.NoClassDefFoundError: " +
                kNoSuchClass + "); " + method + " skipped");
  out.insert(out.end(), finish, lines.end());
  return out;
}

// The attach path cut short: nothing after "Status 2: %d".
Lines attachFailed(const Lines& attached, jint status) {
  auto line = std::find(attached.begin(), attached.end(), "Status 2: 0");
  Lines out(attached.begin(), line);
  out.push_back("Status 2: " + std::to_string(status));
  return out;
}

jint threadStatus() {
  JNIEnv* env = nullptr;
  return engine::getJavaVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
}

class EachOperation : public testing::TestWithParam<Operation> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensureJavaHost()) << "the test VM did not start";
    takeVmWarnings();
  }
  // Every case also holds the bridge to JNI's rules: -Xcheck:jni must stay silent and
  // no exception may be left pending on the main thread.
  void TearDown() override {
    EXPECT_EQ(takeVmWarnings(), Lines{});
    EXPECT_FALSE(mainEnv()->ExceptionCheck());
  }
  const Operation& op() const { return GetParam(); }
};

TEST_P(EachOperation, OnTheThreadThatCreatedTheVm) {
  EXPECT_EQ(record(op().run), expand(op().known, op().name));
  EXPECT_EQ(threadStatus(), JNI_OK) << "a thread the VM knows must stay attached";
}

TEST_P(EachOperation, OnAFreshNativeThreadAttachesCallsAndDetaches) {
  Lines lines;
  jint after = JNI_OK;
  onFreshThread([&] {
    lines = record(op().run);
    after = threadStatus();
  });
  EXPECT_EQ(lines, expand(op().attached, op().name));
  EXPECT_EQ(after, JNI_EDETACHED) << "the thread must be detached as it was found";
}

TEST_P(EachOperation, OnANativeThreadAttachedBeforehandStaysAttached) {
  Lines lines;
  jint after = JNI_EDETACHED;
  onFreshThread([&] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(engine::getJavaVM()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
    lines = record(op().run);
    after = threadStatus();
    engine::getJavaVM()->DetachCurrentThread();
  });
  EXPECT_EQ(lines, expand(op().known, op().name));
  EXPECT_EQ(after, JNI_OK);
}

TEST_P(EachOperation, MissingMethodLogsIdZeroCallsNothingAndFinishes) {
  HostClassScope scope(kMissingMethodClass);
  EXPECT_EQ(record(op().run), withoutMethod(op().known));
  onFreshThread([&] { EXPECT_EQ(record(op().run), withoutMethod(op().attached)); });
}

TEST_P(EachOperation, MissingClassSkipsTheLookUpAndCallButFinishes) {
  HostClassScope scope(kNoSuchClass);
  EXPECT_EQ(record(op().run), withoutClass(op().known, op().name));
  jint after = JNI_OK;
  onFreshThread([&] {
    EXPECT_EQ(record(op().run), withoutClass(op().attached, op().name));
    after = threadStatus();
  });
  EXPECT_EQ(after, JNI_EDETACHED);
}

TEST_P(EachOperation, ThrowingHostIsLoggedAndTheNextCallWorks) {
  const std::string name = op().name;
  const Lines thrown = {"Host method " + name + " threw java.lang.IllegalStateException: " + name + " broke"};
  {
    HostClassScope scope(kThrowingClass);
    EXPECT_EQ(record(op().run), expand(op().known, name, thrown));
    onFreshThread([&] { EXPECT_EQ(record(op().run), expand(op().attached, name, thrown)); });
  }
  EXPECT_EQ(record(op().run), expand(op().known, name));
}

TEST_P(EachOperation, WithoutAVmLogsOneLineAndReturns) {
  JavaVMScope scope(nullptr);
  // The request still reaches the trace, so runs without a host show what was asked.
  EXPECT_EQ(record(op().run), (Lines{"[host " + std::string(op().name) + "]",
                                     "No Java host: " + std::string(op().name) + " skipped"}));
}

// A VM whose attach always fails, as when the VM is shutting down.
jint JNICALL refuseGetEnv(JavaVM*, void** env, jint) {
  *env = nullptr;
  return JNI_EDETACHED;
}
jint JNICALL refuseAttach(JavaVM*, void** env, void*) {
  *env = nullptr;
  return JNI_ERR;
}

TEST_P(EachOperation, FailedAttachLogsItsStatusAndStops) {
  JNIInvokeInterface_ functions{};
  functions.GetEnv = &refuseGetEnv;
  functions.AttachCurrentThread = &refuseAttach;  // anything else called would crash
  JavaVM refusing{&functions};
  JavaVMScope scope(&refusing);
  EXPECT_EQ(record(op().run), attachFailed(op().attached, JNI_ERR));
}

TEST_P(EachOperation, HostReportsWhatItDid) {
  record(op().run);
  ASSERT_EQ(lastHostDid().size(), 1u);
  EXPECT_EQ(lastHostDid()[0].value("method", ""), op().name);
  EXPECT_FALSE(lastHostDid()[0].value("detail", "").empty());
}

INSTANTIATE_TEST_SUITE_P(Bridge, EachOperation, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<Operation>& test) { return test.param.name; });

// The cases above stand for every row of the host-call table (app/host-calls.json), in
// its order: a call added there fails here until it has its cases.
TEST(BridgeCases, AreTheHostCallTablesRows) {
  std::vector<std::string> rows;
  for (const app::HostCall& call : app::hostCalls()) rows.emplace_back(call.method);
  std::vector<std::string> cases;
  for (const Operation& op : kOperations) cases.emplace_back(op.name);
  EXPECT_EQ(cases, rows);
}

// Calls from the main thread never return to Java, so local references made there live
// until they are deleted; -Xcheck:jni warns once more than its 32 are alive (OpenJDK
// 17.0.15 did; 17.0.21 is silent here, so on it this case guards less).
TEST(BridgeOnTheMainThread, ManyCallsLeaveNoLocalReferencesBehind) {
  ASSERT_TRUE(ensureJavaHost());
  takeVmWarnings();
  record([] {
    for (int i = 0; i < 100; ++i) InterfaceJNI::IntertialCall();
    HostClassScope missing(kMissingMethodClass);
    for (int i = 0; i < 100; ++i) InterfaceJNI::MoreGame();
    HostClassScope throwing(kThrowingClass);
    for (int i = 0; i < 100; ++i) InterfaceJNI::PostOnEmail();
  });
  EXPECT_EQ(takeVmWarnings(), Lines{});
}

// The cases above lean on -Xcheck:jni's warnings reaching takeVmWarnings(); a harness
// that lost them would pass everything. A JNI call made while a call that may throw is
// still unchecked must be heard (OpenJDK 17.0.21 no longer warns about too many local
// references outside a native method, so that case cannot provoke it any more).
TEST(BridgeHarness, HearsTheVmsJniWarnings) {
  ASSERT_TRUE(ensureJavaHost());
  takeVmWarnings();
  JNIEnv* env = mainEnv();
  jclass system = env->FindClass("java/lang/System");
  jmethodID separator = env->GetStaticMethodID(system, "lineSeparator", "()Ljava/lang/String;");
  jobject line = env->CallStaticObjectMethod(system, separator);
  jstring unchecked = env->NewStringUTF("made before the exception check");
  EXPECT_FALSE(env->ExceptionCheck());
  env->DeleteLocalRef(unchecked);
  env->DeleteLocalRef(line);
  env->DeleteLocalRef(system);
  EXPECT_NE(takeVmWarnings(), Lines{});
}

}  // namespace
}  // namespace bridge_test
