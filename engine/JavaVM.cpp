/*
 * Stores a bare pointer; nothing here manages the VM's lifetime.
 */
#include "engine/JavaVM.h"

namespace engine {
namespace {
JavaVM_* javaVM = nullptr;
}
void setJavaVM(JavaVM_* vm) { javaVM = vm; }
JavaVM_* getJavaVM() { return javaVM; }
}  // namespace engine
