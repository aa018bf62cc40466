// SPDX-License-Identifier: MIT
// The set of components one Animate-phase frame hook steps (particles, trails, animators,
// timelines). Entries may join or leave while the set is being stepped (a timeline marker can
// enable or destroy anything): a leaving entry is blanked and the list compacted after the pass,
// a joining entry is appended and stepped in the same pass.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/frame.h"

namespace Engine::detail {

template <class T>
class StepList {
 public:
  void Add(T* item) { items_.push_back(item); }

  void Remove(T* item) {
    for (T*& p : items_)
      if (p == item) {
        p = nullptr;
        dirty_ = true;
      }
    if (stepping_ == 0) Compact();
  }

  template <class Fn>
  void ForEach(Fn&& fn) {
    ++stepping_;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (T* t = items_[i]) fn(t);
    --stepping_;
    if (stepping_ == 0) Compact();
  }

  // Registers `step` in the Animate phase unless it is still registered (a test or a shutdown
  // may have cleared every hook since).
  void EnsureHook(void (*step)(float), int order) {
    if (hookId_ == 0 || !Frame::HasHook(hookId_)) hookId_ = Frame::AddHook(FramePhase::Animate, step, order);
  }

  std::size_t size() const { return items_.size(); }

 private:
  void Compact() {
    if (!dirty_) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i]) items_[out++] = items_[i];
    items_.resize(out);
    dirty_ = false;
  }

  std::vector<T*> items_;
  int hookId_ = 0;
  int stepping_ = 0;
  bool dirty_ = false;
};

// Whether a component is in its StepList. A copy (a clone) starts out of the list.
struct StepMembership {
  bool listed = false;
  StepMembership() = default;
  StepMembership(const StepMembership&) {}
  StepMembership& operator=(const StepMembership&) { return *this; }
};

// Hook orders inside the Animate phase: timelines drive animators and emitters, emitters follow
// the poses of the frame, trails record the final positions last.
inline constexpr int kTimelineHookOrder = -20;
inline constexpr int kAnimatorHookOrder = -10;
inline constexpr int kParticleHookOrder = 50;
inline constexpr int kTrailHookOrder = 100;

}  // namespace Engine::detail
