// JavaVM — the process's Java VM handle, kept for the host bridge.
//
// The desktop host sets it right after creating the VM; it stays null when the game
// runs without a host (--no-host, tests). Main thread only.
#pragma once

#ifdef __EMSCRIPTEN__
// The browser build has no Java at all: the handle's type is only named, as <jni.h>
// names it for C++, and the handle stays null.
struct JavaVM_;
typedef JavaVM_ JavaVM;
#else
#include <jni.h>
#endif

namespace engine {

void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

}  // namespace engine
