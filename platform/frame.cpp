// SPDX-License-Identifier: MIT
#include "platform/frame.h"

#include <algorithm>
#include <csignal>
#include <vector>

#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace Engine {

namespace {
// Runs the application one frame at a time, passing a single time step through input hooks, scene
// updates, routines, animation and drawing. Hooks sit in one process-wide list sorted by phase and
// order, which a phase walks from front to back. RunHeadless repeats Run until a stop condition
// holds, and its caller then ends the run with QuitSequence, whose notices a later frame makes
// possible again.
struct HookEntry {
  int id;
  FramePhase phase;
  int order;
  Frame::Hook hook;
};
std::vector<HookEntry>& Hooks() {
  static std::vector<HookEntry> h;
  return h;
}
// Ids start at 1 and are not reused after removal, so holders can keep 0 for "no hook" and a stale
// id matches nothing newer.
int g_nextHook = 1;
bool g_draw = true;
// Set once the quit notices went out; a frame that runs afterwards starts a new life of the
// application, which may quit again.
bool g_quitNoticesSent = false;

void RunPhase(FramePhase phase, float dt) {
  auto& hooks = Hooks();
  for (std::size_t i = 0; i < hooks.size(); ++i)
    if (hooks[i].phase == phase) hooks[i].hook(dt);
}

void OnQuitSignal(int) { Application::Quit(); }
}  // namespace

namespace Frame {
int AddHook(FramePhase phase, Hook hook, int order) {
  auto& hooks = Hooks();
  const int id = g_nextHook++;
  HookEntry e{id, phase, order, std::move(hook)};
  // upper_bound lands after equal entries, which keeps registration order: adding order 0 to 0, 0,
  // 1 puts it third.
  auto it = std::upper_bound(hooks.begin(), hooks.end(), e, [](const HookEntry& a, const HookEntry& b) {
    if (a.phase != b.phase) return a.phase < b.phase;
    return a.order < b.order;
  });
  hooks.insert(it, std::move(e));
  return id;
}

void RemoveHook(int id) {
  auto& hooks = Hooks();
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const HookEntry& e) { return e.id == id; }), hooks.end());
}

bool HasHook(int id) {
  for (const HookEntry& e : Hooks())
    if (e.id == id) return true;
  return false;
}

void ClearHooks() { Hooks().clear(); }

void Run(float dt) {
  g_quitNoticesSent = false;
  Time::BeginFrame(dt);
  SceneFrame::inFrame(true);
  try {
    RunPhase(FramePhase::Input, dt);
    SceneFrame::RunStartAndUpdate();
    Routines::StepFrame();
    RunPhase(FramePhase::Animate, dt);
    if (g_draw) RunPhase(FramePhase::Draw, dt);
    Routines::StepEndOfFrame();
    // Last, so drawing and end-of-frame routines run before the objects marked for destruction go.
    SceneFrame::RunDeferredDestroy();
  } catch (...) {
    // Without this a throwing hook or script would leave the scene marked as inside a frame. The
    // remaining steps of that frame are skipped.
    SceneFrame::inFrame(false);
    throw;
  }
  SceneFrame::inFrame(false);
}

void drawEnabled(bool on) { g_draw = on; }
bool drawEnabled() { return g_draw; }
}  // namespace Frame

namespace AppEvents {
void Pause(bool pause) {
  // Silent before the game hears of the pause, and sounding again only once it heard of the
  // resume.
  if (pause) Audio::Backend().Pause(true);
  SceneFrame::SendApplicationPause(pause);
  if (!pause) Audio::Backend().Pause(false);
}
void Quit() { SceneFrame::SendApplicationQuit(); }
}  // namespace AppEvents

std::int64_t RunHeadless(std::int64_t maxFrames, float step, const std::function<bool()>& done) {
  std::int64_t n = 0;
  // Checked before each frame, so maxFrames 0 runs none, and `done` is not asked once quit or the
  // limit has stopped the loop.
  while (!Application::isQuitRequested() && (maxFrames < 0 || n < maxFrames) && !(done && done())) {
    Frame::Run(step);
    ++n;
  }
  return n;
}

void QuitSequence() {
  Application::Quit();
  if (g_quitNoticesSent) return;
  // Set before sending, so a quit handler that calls QuitSequence again does not send the notices
  // twice.
  g_quitNoticesSent = true;
  AppEvents::Quit();
}

void InstallQuitSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace Engine
