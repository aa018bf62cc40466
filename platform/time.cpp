// SPDX-License-Identifier: MIT
#include "platform/time.h"

#include <atomic>

#ifndef COGSONG_VERSION
// Keeps the frame clock and the application's settings in file-level variables behind plain
// accessors. BeginFrame moves the clock once per frame, and Time::Reset clears the clock alone,
// leaving platform, frame rate, quit request and headless flag as they were. This version text
// applies only when the build defines none.
#define COGSONG_VERSION "0.0.0"
#endif

namespace Engine {

namespace {
float g_dt = 0.0f;
double g_time = 0.0;
std::int64_t g_frames = 0;
RuntimePlatform g_platform = RuntimePlatform::Desktop;
int g_targetFps = -1;
// Atomic, unlike its neighbours, so a quit may be requested from another thread.
std::atomic<bool> g_quit{false};
bool g_headless = false;
}  // namespace

namespace Time {
float deltaTime() { return g_dt; }
double timeAsDouble() { return g_time; }
std::int64_t frameCount() { return g_frames; }
void BeginFrame(float dt) {
  // The first frame starts at time 0: two calls with 0.5 leave g_time at 0.5 and g_frames at 2.
  if (g_frames > 0) g_time += dt;
  g_dt = dt;
  ++g_frames;
}
void Reset() {
  g_dt = 0.0f;
  g_time = 0.0;
  g_frames = 0;
}
}  // namespace Time

namespace Application {
RuntimePlatform platform() { return g_platform; }
void platform(RuntimePlatform p) { g_platform = p; }
bool ParsePlatform(std::string_view text, RuntimePlatform& out) {
  if (text == "android") { out = RuntimePlatform::Android; return true; }
  if (text == "ios") { out = RuntimePlatform::IPhonePlayer; return true; }
  if (text == "desktop") { out = RuntimePlatform::Desktop; return true; }
  // `out` keeps its old value here; matching is exact, so "Android" is refused.
  return false;
}
std::string_view PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::IPhonePlayer: return "ios";
    case RuntimePlatform::Desktop: return "desktop";
  }
  return "desktop";
}
int targetFrameRate() { return g_targetFps; }
void targetFrameRate(int fps) { g_targetFps = fps; }
void Quit() { g_quit = true; }
bool isQuitRequested() { return g_quit; }
void ClearQuitRequest() { g_quit = false; }
bool isHeadless() { return g_headless; }
void isHeadless(bool headless) { g_headless = headless; }
std::string_view version() { return COGSONG_VERSION; }
}  // namespace Application

}  // namespace Engine
