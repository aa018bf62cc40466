// SPDX-License-Identifier: MIT
// Timed routines: C++20 coroutines owned by a component and stepped by the frame.
//
//   Engine::Routine Blink() {
//     co_await Engine::WaitForSeconds{0.5f};   // game time
//     co_await Engine::WaitForEndOfFrame{};    // after this frame is drawn
//     co_await Engine::WaitUntil{[&] { return ready; }};  // tested once per frame
//     co_await Engine::NextFrame{};            // the next frame's routine step
//   }
//   Engine::Coroutine c = component->StartCoroutine(Blink());
//
// StartCoroutine runs the routine at once up to its first wait. A routine stops when it
// returns, when StopCoroutine/StopAllCoroutines is called, or when its component is disabled,
// deactivated or destroyed; a stopped routine's frame (and its locals) is destroyed.
// Awaiting a Coroutine handle waits until that routine has ended (resuming right after it).
#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace Engine {

class Component;
class Routine;

struct WaitForEndOfFrame {};
struct NextFrame {};
struct WaitForSeconds {
  float seconds = 0;
};
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

// A handle to a running routine; empty when the routine could not start or has ended.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::uint64_t id) : id_(id) {}
  std::uint64_t id() const { return id_; }
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }

 private:
  std::uint64_t id_ = 0;
};

namespace detail {
enum class WaitKind : std::uint8_t { None, EndOfFrame, NextFrame, Seconds, Until, While, Routine };

struct RoutineState;

struct RoutinePromise;
using RoutineHandle = std::coroutine_handle<RoutinePromise>;

struct WaitAwaiter {
  RoutinePromise* promise;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};

struct RoutinePromise {
  RoutineState* state = nullptr;  // set by the scheduler when started
  WaitKind kind = WaitKind::None;
  double resumeAt = 0;
  std::int64_t waitFrame = 0;
  std::function<bool()> condition;
  std::uint64_t awaited = 0;
  std::exception_ptr error;

  // Routine frames are reused: a frame that ends goes to a free list for its size, so starting a
  // routine allocates nothing once a routine of about that size has ended (main thread only,
  // like the rest of the scheduler).
  static void* operator new(std::size_t size);
  static void operator delete(void* frame, std::size_t size) noexcept;

  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  WaitAwaiter await_transform(WaitForEndOfFrame);
  WaitAwaiter await_transform(NextFrame);
  WaitAwaiter await_transform(std::nullptr_t) { return await_transform(NextFrame{}); }
  WaitAwaiter await_transform(const WaitForSeconds& w);
  WaitAwaiter await_transform(const WaitUntil& w);
  WaitAwaiter await_transform(const WaitWhile& w);
  WaitAwaiter await_transform(Coroutine c);
};
}  // namespace detail

// The return type of a routine function. Move-only; hand it to Component::StartCoroutine.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  Routine() = default;
  explicit Routine(detail::RoutineHandle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  detail::RoutineHandle Release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }

 private:
  detail::RoutineHandle handle_;
};

inline Routine detail::RoutinePromise::get_return_object() { return Routine(RoutineHandle::from_promise(*this)); }

// The scheduler, driven by the frame. Component::StartCoroutine is the public way in.
namespace Routines {
Coroutine Start(Component* owner, Routine routine);
void Stop(Coroutine c);
void StopAll(const Component* owner);
// Frame steps: the per-frame step (after the every-frame callbacks) and the end-of-frame step.
void StepFrame();
void StepEndOfFrame();
// Number of routines alive (tests).
std::size_t Count();
std::size_t CountOwnedBy(const Component* owner);
// Destroys every routine (shutdown).
void Clear();
}  // namespace Routines

}  // namespace Engine
