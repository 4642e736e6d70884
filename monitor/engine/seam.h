// Operations that tests replace. A seam is an interface (a class with virtual operations) that declares
// `static Interface& Real()`, its one real implementation. The engine calls Seam<Interface>::Get(); a
// test puts a replacement in for the length of a scope with a SeamOverride, which gives the previous
// one back when it ends, so overrides nest.
#pragma once

#include <atomic>

template <typename Interface>
class SeamOverride;

template <typename Interface>
class Seam {
 public:
  static Interface& Get() {
    Interface* replacement = Slot().load(std::memory_order_acquire);
    return replacement ? *replacement : Interface::Real();
  }

 private:
  friend class SeamOverride<Interface>;
  static std::atomic<Interface*>& Slot() {
    static std::atomic<Interface*> replacement{nullptr};
    return replacement;
  }
};

// Begun and ended by one test thread; a seam's own comment says what else may run meanwhile.
template <typename Interface>
class SeamOverride {
 public:
  explicit SeamOverride(Interface& replacement) : previous_(Seam<Interface>::Slot().exchange(&replacement)) {}
  ~SeamOverride() { Seam<Interface>::Slot().store(previous_, std::memory_order_release); }
  SeamOverride(const SeamOverride&) = delete;
  SeamOverride& operator=(const SeamOverride&) = delete;

 private:
  Interface* previous_;
};
