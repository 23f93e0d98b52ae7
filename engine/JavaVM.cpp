#include "engine/JavaVM.h"

namespace engine {
namespace {
JavaVM* javaVM = nullptr;
}
void setJavaVM(JavaVM* vm) { javaVM = vm; }
JavaVM* getJavaVM() { return javaVM; }
}  // namespace engine
