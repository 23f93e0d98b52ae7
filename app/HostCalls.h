// HostCalls — the game's host calls as rows of one table.
//
// What it is for: every request the game makes of its host activity is one row of
// app/host-calls.json; at build time tools/host_calls.py writes hostCalls() and
// InterfaceJNI's operations from it (each hands its row to callHost()), the desktop
// host's Java methods and the browser host's list of calls, so a call is named once.
// Each platform's bridge defines callHost(): app/InterfaceJNI.cpp through the Java VM,
// web/HostBridge.cpp through the page's JavaScript host.
//
// Main thread (see InterfaceJNI.h for what the desktop bridge allows).
#pragma once

#include <span>

namespace app {

struct HostCall {
  const char* method;     // the operation's name, also the host method's
  const char* signature;  // the host method's JNI signature: always "()V"
  bool waitsForAnswer;    // the game waits for the host's answer (app/HostAnswer.h)
  // The desktop bridge's lines besides the common ones, word for word as the phone
  // builds log them (null: no line).
  const char* opening[2];     // first lines of the call
  bool logsAttached;          // "Status isAttached: %d" after an attach
  const char* afterAttached;  // right after the attach lines
  const char* beforeStatus;   // right before "Status: %d", on both paths
  const char* afterClass[2];  // after the class look-up
  const char* afterMethodId;  // after "mID: %d"
  const char* closing;        // very last line, after the detach step
};

// The rows, in the table's order.
std::span<const HostCall> hostCalls();

// Makes the call of `call` through this platform's bridge.
void callHost(const HostCall& call);

}  // namespace app
