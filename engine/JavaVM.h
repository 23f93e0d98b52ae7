// JavaVM — the process's Java VM handle, kept for the host bridge.
//
// The desktop host sets it right after creating the VM; it stays null when the game
// runs without a host (--no-host, tests). Main thread only.
#pragma once

// The VM's type is only named here (as <jni.h> names it: JavaVM is JavaVM_), so the
// engine builds without a Java kit; the bridge and the host include <jni.h>.
struct JavaVM_;

namespace engine {

void setJavaVM(JavaVM_* vm);
JavaVM_* getJavaVM();

}  // namespace engine
