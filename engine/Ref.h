// Ref — intrusive reference counting with an autorelease pool.
//
// Engine objects (nodes, actions, textures, animations) start with one reference.
// `autorelease()` hands that reference to the pool, which drops it at the end of the
// current frame: an object nobody retained by then is destroyed. Parents retain
// their children, the action manager its actions, caches their entries.
// RefPtr<T> retains for as long as it lives. Main thread only.
#pragma once

#include <cassert>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref() = default;

  void retain() { ++refCount_; }
  void release() {
    assert(refCount_ > 0 && "released an object that has no references left");
    if (--refCount_ == 0) delete this;
  }
  // Gives the creation reference to the autorelease pool; returns this for chaining.
  Ref* autorelease();
  int getReferenceCount() const { return refCount_; }

 private:
  int refCount_ = 1;
};

// Drops every reference handed over since the last drain. Called by the runner once
// per frame, and by tests.
void drainAutoreleasePool();

// Creates an object and hands its creation reference to the pool.
template <typename T, typename... Args>
T* makeAutoreleased(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  object->autorelease();
  return object;
}

template <typename T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
  RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~RefPtr() { if (p_) p_->release(); }
  RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace engine
