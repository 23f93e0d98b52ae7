#include "engine/Ref.h"

namespace engine {
namespace {
std::vector<Ref*>& pool() {
  static std::vector<Ref*> objects;
  return objects;
}
}  // namespace

Ref* Ref::autorelease() {
  pool().push_back(this);
  return this;
}

void drainAutoreleasePool() {
  // Releasing may destroy objects whose destructors autorelease others: loop until empty.
  std::vector<Ref*> batch;
  while (!pool().empty()) {
    batch.swap(pool());
    for (Ref* object : batch) object->release();
    batch.clear();
  }
}

}  // namespace engine
