// InterfaceJNI on the desktop — one call protocol for every host call.
//
// The operations differ only in a handful of diagnostic lines, so each is a row of the
// host-call table (app/HostCalls.h) and all of them run through callHost(). The odd
// lines ("Static AdsCall" for TakeCamera, "jClass " with its trailing blank, the
// "complete…" marks) are kept exactly: logs from the phone builds are read and compared
// against them.

#include "app/InterfaceJNI.h"

#include <jni.h>

#include <string>

#include "app/HostAnswer.h"
#include "app/HostCalls.h"
#include "engine/JavaVM.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace {

using app::HostCall;

void logLine(const char* line) {
  if (line) engine::log("%s", line);
}

// Takes the pending Java exception off the thread and describes it ("java.lang.X: msg").
// Must be called with an exception pending; leaves none pending.
std::string takeException(JNIEnv* env) {
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  if (!thrown) return "an unknown Java exception";
  std::string text = "a Java exception that cannot describe itself";
  jclass throwable = env->GetObjectClass(thrown);
  jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
  if (toString) {
    auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
    } else if (description) {
      if (const char* chars = env->GetStringUTFChars(description, nullptr)) {
        text = chars;
        env->ReleaseStringUTFChars(description, chars);
      } else {
        env->ExceptionClear();  // out of memory copying the text
      }
      env->DeleteLocalRef(description);
    }
  } else {
    env->ExceptionClear();
  }
  env->DeleteLocalRef(throwable);
  env->DeleteLocalRef(thrown);
  return text;
}

// Looks up the class and the method and calls it. Local references are deleted on the
// way out: on a thread that was not called from Java (the engine's main thread) they
// would otherwise pile up for the life of the process.
void lookUpAndCall(JNIEnv* env, const HostCall& call) {
  jclass hostClass = nullptr;
  std::string classError;  // taken at once: nothing may talk to the VM with it pending
  if (!AppActivityClassName)
    classError = "no class name set";
  else if (!(hostClass = env->FindClass(AppActivityClassName)))
    classError = env->ExceptionCheck() ? takeException(env) : "no reason given";
  logLine(call.afterClass[0]);
  logLine(call.afterClass[1]);
  if (!hostClass) {
    engine::log("Host class %s not found (%s); %s skipped",
                AppActivityClassName ? AppActivityClassName : "(none)", classError.c_str(),
                call.method);
    return;
  }

  jmethodID method = env->GetStaticMethodID(hostClass, call.method, call.signature);
  if (!method && env->ExceptionCheck()) env->ExceptionClear();  // NoSuchMethodError
  engine::log("mID: %d", method ? 1 : 0);
  logLine(call.afterMethodId);
  if (method) {
    engine::trace::event("host", {{"method", call.method}});
    env->CallStaticVoidMethod(hostClass, method);
    if (env->ExceptionCheck()) {
      std::string error = takeException(env);
      engine::log("Host method %s threw %s", call.method, error.c_str());
    }
  }
  env->DeleteLocalRef(hostClass);
}

void callJava(const HostCall& call) {
  JavaVM* vm = engine::getJavaVM();
  if (!vm) {
    // The game still asked: the trace shows the request even without a host.
    engine::trace::event("host", {{"method", call.method}});
    engine::log("No Java host: %s skipped", call.method);
    return;
  }
  bool attachedHere = false;
  logLine(call.opening[0]);
  logLine(call.opening[1]);

  JNIEnv* env = nullptr;
  jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (status < 0) {
    status = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    engine::log("Status 2: %d", status);
    if (status < 0) return;
    attachedHere = true;
    if (call.logsAttached) engine::log("Status isAttached: %d", attachedHere ? 1 : 0);
    logLine(call.afterAttached);
  }
  logLine(call.beforeStatus);
  engine::log("Status: %d", status);

  lookUpAndCall(env, call);

  engine::log("Finish");
  if (attachedHere) vm->DetachCurrentThread();
  logLine(call.closing);
}

}  // namespace

// A host that answers does so during the call (its answer() native) or not at all.
void app::callHost(const HostCall& call) {
  callJava(call);
  if (call.waitsForAnswer) app::endHostCall(call.method);
}
