// InterfaceJNI in the browser: there is no Java VM, so each host call (a row of the
// host-call table, app/HostCalls.h) asks the page's JavaScript host (host.js,
// `TwinDayHost.call`, whose list of calls the build writes from the same table, reached
// through the page contract: web/PageContract.h) by the same method name.
// The trace gets the same `host` {method} event as on the desktop just before the call,
// and what the host did comes back through twinday_host_did() as the same `host-did`
// {method, detail} event and log line the desktop's Java host gives. The call returns
// at once. Storing the photo is the one request the game waits on: the host answers it
// later (IndexedDB takes a moment) through twinday_host_answered(), which hands the word
// to app::hostAnswered. A page without the host, or a host that throws, is logged, the
// one waiting hears "not done" at once, and the game carries on.
#include "app/HostAnswer.h"
#include "app/HostCalls.h"
#include "engine/Log.h"
#include "engine/Trace.h"
#include "web/PageContract.h"

void app::callHost(const HostCall& call) {
  engine::trace::event("host", {{"method", call.method}});
  int answer = web::page::askHost(call.method);
  if (answer == 0) engine::log("No JavaScript host: %s skipped", call.method);
  if (answer < 0) engine::log("Host method %s threw; see the browser's console", call.method);
  if (answer <= 0) app::endHostCall(call.method);  // no answer will come
}

// What the page's host did, for the trace and the log (the desktop host's report()).
void twinday_host_did(const char* method, const char* detail) {
  engine::trace::event("host-did", {{"method", method}, {"detail", detail}});
  engine::log("host did %s: %s", method, detail);
}

// The host's answer about a request the game waits for: done (1) or not (0).
void twinday_host_answered(const char* method, int done) { app::hostAnswered(method, done != 0); }
