// SPDX-License-Identifier: MIT
#include "platform/routine.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace Engine {

namespace detail {
// Runs C++20 coroutines as timed routines, keeping one record for each from its start until it
// ends. Start takes the coroutine out of its Routine, records it and runs it up to its first wait;
// each co_await then writes into the promise what is waited for, and StepFrame or StepEndOfFrame
// resumes the routine once that holds. A routine that returns, throws or is stopped goes through
// Finish, which destroys its frame and resumes the routines awaiting it. One Scheduler holds the
// records, and ended ones are recycled only when no step or resume is under way.
struct RoutineState {
  std::uint64_t id = 0;
  RoutineHandle handle;
  const Component* owner = nullptr;
  // Recorded at Start and checked together with the pointer: owner must not be dereferenced until
  // OwnerAlive has confirmed both, since a component can be destroyed while its routine waits.
  int ownerId = 0;
  bool running = false;
  bool stopped = false;
  bool done = false;
};
}  // namespace detail

using detail::RoutineState;
using detail::WaitKind;

// Each component counts the routines it owns that have not ended (detail::AddRoutines), so that
// stopping a component's routines costs nothing when it has none (every disable and destruction
// asks).
struct RoutineCount {
  static void Add(const Component* owner, int delta) { detail::AddRoutines(const_cast<Component*>(owner), delta); }
  static int Of(const Component* owner) { return detail::RoutinesOf(owner); }
};

namespace {
// Game time comparisons allow for the rounding of a clock that adds 1/60 each frame.
constexpr double kTimeEpsilon = 1e-6;

struct Scheduler {
  std::vector<RoutineState*> active;
  // Owns the records. Held through unique_ptr, they keep their addresses while this vector grows,
  // which active and freeList rely on.
  std::vector<std::unique_ptr<RoutineState>> storage;
  std::vector<RoutineState*> freeList;
  std::uint64_t nextId = 1;
  int depth = 0;

  RoutineState* Allocate() {
    if (!freeList.empty()) {
      RoutineState* s = freeList.back();
      freeList.pop_back();
      *s = RoutineState{};
      return s;
    }
    storage.push_back(std::make_unique<RoutineState>());
    return storage.back().get();
  }

  RoutineState* Find(std::uint64_t id) {
    for (RoutineState* s : active)
      if (s->id == id && !s->done) return s;
    return nullptr;
  }

  // Moves ended records to the free list and closes the gaps. A depth above zero means a step or a
  // resume is under way further up the stack; shifting active or reusing a record then could make
  // that walk skip a routine or touch the wrong one.
  void Compact() {
    if (depth != 0) return;
    auto it = std::remove_if(active.begin(), active.end(), [this](RoutineState* s) {
      if (!s->done) return false;
      freeList.push_back(s);
      return true;
    });
    active.erase(it, active.end());
  }
};

Scheduler& S() {
  static Scheduler s;
  return s;
}

void Finish(RoutineState* s);

void Resume(RoutineState* s) {
  auto& promise = s->handle.promise();
  promise.kind = WaitKind::None;
  promise.condition = nullptr;
  s->running = true;
  ++S().depth;
  s->handle.resume();
  --S().depth;
  s->running = false;
  if (promise.error) {
    // The error is taken out first because Finish destroys the coroutine frame, and the promise
    // with it.
    std::exception_ptr e = promise.error;
    promise.error = nullptr;
    Finish(s);
    std::rethrow_exception(e);
  }
  if (s->handle.done() || s->stopped) Finish(s);
}

bool OwnerAlive(const RoutineState* s);

void Finish(RoutineState* s) {
  if (s->done) return;
  s->done = true;
  // A dead owner has no counter left to change.
  if (OwnerAlive(s)) RoutineCount::Add(s->owner, -1);
  std::uint64_t id = s->id;
  if (s->handle) {
    s->handle.destroy();
    s->handle = {};
  }
  // Wake routines that wait for this one, right away.
  auto& sched = S();
  // By index, with the size read again each time: a resumed routine may start others, which
  // appends to active.
  for (std::size_t i = 0; i < sched.active.size(); ++i) {
    RoutineState* w = sched.active[i];
    if (w->done || w->running || !w->handle) continue;
    auto& p = w->handle.promise();
    if (p.kind == WaitKind::Routine && p.awaited == id) Resume(w);
  }
}

bool OwnerAlive(const RoutineState* s) { return Object::IsAlive(s->ownerId, s->owner); }

bool Ready(RoutineState* s) {
  auto& p = s->handle.promise();
  const std::int64_t frame = Time::frameCount();
  switch (p.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return frame > p.waitFrame;
    // The frame test makes even a wait of 0 seconds last until a later frame. A wait of 0.5 begun
    // at 1.0 is due at 1.5, and a clock that has summed to 1.4999999 by then still counts, thanks
    // to the epsilon.
    case WaitKind::Seconds: return frame > p.waitFrame && Time::timeAsDouble() + kTimeEpsilon >= p.resumeAt;
    // Without a condition this never becomes ready, whereas a While wait without one is ready on
    // the next frame.
    case WaitKind::Until: return frame > p.waitFrame && p.condition && p.condition();
    case WaitKind::While: return frame > p.waitFrame && !(p.condition && p.condition());
    // These two are resumed elsewhere: by StepEndOfFrame, and by the Finish of the awaited
    // routine.
    case WaitKind::EndOfFrame:
    case WaitKind::Routine: return false;
  }
  return false;
}
}  // namespace

namespace detail {
namespace {
// Free routine frames by size class (64-byte steps); a free block holds the next one.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;  // frames up to 4 KiB are kept
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* g_freeFrames[kFrameClasses] = {};
std::size_t FrameClass(std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer every frame is freed for real, so that a use after the end shows.
  (void)size;
  return kFrameClasses;
#else
  // Rounded up, so that a block fits every frame of its class: 100 bytes gives (100 + 63) / 64 =
  // 2, a block of 128. Classes 1 to 63 are kept, up to 4032 bytes; larger frames go to the heap.
  return std::max<std::size_t>(1, (size + kFrameStep - 1) / kFrameStep);
#endif
}
}  // namespace

void* RoutinePromise::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) return ::operator new(size);
  if (FreeFrame* f = g_freeFrames[c]) {
    g_freeFrames[c] = f->next;
    return f;
  }
  return ::operator new(c * kFrameStep);
}

void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = g_freeFrames[c];
  g_freeFrames[c] = f;
}

WaitAwaiter RoutinePromise::await_transform(WaitForEndOfFrame) {
  kind = WaitKind::EndOfFrame;
  waitFrame = Time::frameCount();
  return {this};
}
WaitAwaiter RoutinePromise::await_transform(NextFrame) {
  kind = WaitKind::NextFrame;
  waitFrame = Time::frameCount();
  return {this};
}
WaitAwaiter RoutinePromise::await_transform(const WaitForSeconds& w) {
  kind = WaitKind::Seconds;
  waitFrame = Time::frameCount();
  resumeAt = Time::timeAsDouble() + static_cast<double>(w.seconds);
  return {this};
}
WaitAwaiter RoutinePromise::await_transform(const WaitUntil& w) {
  kind = WaitKind::Until;
  waitFrame = Time::frameCount();
  condition = w.condition;
  return {this};
}
WaitAwaiter RoutinePromise::await_transform(const WaitWhile& w) {
  kind = WaitKind::While;
  waitFrame = Time::frameCount();
  condition = w.condition;
  return {this};
}
WaitAwaiter RoutinePromise::await_transform(Coroutine c) {
  if (c.IsRunning()) {
    kind = WaitKind::Routine;
    awaited = c.id();
  } else {
    // Waiting for a routine that already ended (or never started) waits one frame.
    kind = WaitKind::NextFrame;
  }
  waitFrame = Time::frameCount();
  return {this};
}
}  // namespace detail

bool Coroutine::IsRunning() const { return id_ != 0 && S().Find(id_) != nullptr; }

namespace Routines {

Coroutine Start(Component* owner, Routine routine) {
  detail::RoutineHandle h = routine.Release();
  if (!h) return {};
  if (!owner || !owner->isActiveAndEnabled()) {
    // Release gave up the Routine's ownership, so the frame has to be destroyed here.
    h.destroy();
    std::string name = owner && owner->gameObject() ? owner->gameObject()->name() : std::string("?");
    Log::Warning("Coroutine couldn't be started because the the game object '" + name + "' is inactive!");
    return {};
  }
  auto& sched = S();
  RoutineState* s = sched.Allocate();
  s->id = sched.nextId++;
  s->handle = h;
  s->owner = owner;
  s->ownerId = owner->GetInstanceID();
  h.promise().state = s;
  sched.active.push_back(s);
  RoutineCount::Add(owner, 1);
  Coroutine handle(s->id);
  // Runs to the first wait before returning, so the routine may already have ended when the caller
  // gets its handle. An exception thrown on the way leaves through here.
  Resume(s);
  return handle;
}

void Stop(Coroutine c) {
  RoutineState* s = S().Find(c.id());
  if (!s) return;
  if (s->running) {
    // A coroutine cannot be destroyed while it executes; Resume finishes it once it suspends or
    // returns.
    s->stopped = true;
  } else {
    Finish(s);
  }
}

void StopAll(const Component* owner) {
  if (!owner || RoutineCount::Of(owner) == 0) return;
  auto& sched = S();
  for (std::size_t i = 0; i < sched.active.size(); ++i) {
    RoutineState* s = sched.active[i];
    if (s->done || s->owner != owner) continue;
    if (s->running) {
      s->stopped = true;
    } else {
      Finish(s);
    }
  }
}

void StepFrame() {
  auto& sched = S();
  ++sched.depth;
  // Routines started during the walk are appended and visited too, but Ready holds them back
  // because their waitFrame is the current frame.
  for (std::size_t i = 0; i < sched.active.size(); ++i) {
    RoutineState* s = sched.active[i];
    if (s->done || s->running) continue;
    if (!OwnerAlive(s)) {
      Finish(s);
      continue;
    }
    if (Ready(s)) {
      try {
        Resume(s);
      } catch (...) {
        // Without this the depth would stay above zero and Compact would never act again.
        --sched.depth;
        throw;
      }
    }
  }
  --sched.depth;
  sched.Compact();
}

void StepEndOfFrame() {
  auto& sched = S();
  const std::int64_t frame = Time::frameCount();
  ++sched.depth;
  // Only routines that were waiting when the step began resume now; one that waits for the end
  // of the frame from inside this step resumes at the end of the next frame.
  const std::size_t n = sched.active.size();
  for (std::size_t i = 0; i < n && i < sched.active.size(); ++i) {
    RoutineState* s = sched.active[i];
    if (s->done || s->running) continue;
    if (!OwnerAlive(s)) {
      Finish(s);
      continue;
    }
    auto& p = s->handle.promise();
    if (p.kind == WaitKind::EndOfFrame && p.waitFrame <= frame) {
      try {
        Resume(s);
      } catch (...) {
        --sched.depth;
        throw;
      }
    }
  }
  --sched.depth;
  sched.Compact();
}

std::size_t Count() {
  std::size_t n = 0;
  for (RoutineState* s : S().active)
    if (!s->done) ++n;
  return n;
}

std::size_t CountOwnedBy(const Component* owner) {
  std::size_t n = 0;
  for (RoutineState* s : S().active)
    if (!s->done && s->owner == owner) ++n;
  return n;
}

void Clear() {
  auto& sched = S();
  // Not through Finish, which would resume routines waiting for the ones being destroyed.
  for (RoutineState* s : sched.active) {
    if (!s->done && OwnerAlive(s)) RoutineCount::Add(s->owner, -1);
    if (!s->done && s->handle) {
      s->handle.destroy();
      s->handle = {};
    }
    s->done = true;
  }
  sched.Compact();
}

}  // namespace Routines
}  // namespace Engine
