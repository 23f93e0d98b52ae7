// JavaVM — the process's Java VM handle, kept for the host bridge.
//
// The desktop host sets it right after creating the VM; it stays null when the game
// runs without a host (--no-host, tests). Main thread only.
#pragma once

#include <jni.h>

namespace engine {

void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

}  // namespace engine
