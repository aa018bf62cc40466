// SPDX-License-Identifier: MIT
// The frame, and the headless frame driver.
//
// One frame: input hooks -> Start/Update -> routines -> animation hooks (tweens, particles,
// animators, timelines) -> draw hooks -> end-of-frame routines -> deferred destruction.
// Only the driver decides the time step; nothing else reads a clock.
#pragma once
#include <cstdint>
#include <functional>

namespace Engine {

enum class FramePhase { Input, Animate, Draw };

namespace Frame {
using Hook = std::function<void(float dt)>;
// Hooks of one phase run by ascending order, then by registration.
int AddHook(FramePhase phase, Hook hook, int order = 0);
void RemoveHook(int id);
// Whether the hook with this id is still registered (ClearHooks removes every hook).
bool HasHook(int id);
void ClearHooks();
// Runs one whole frame with this time step.
void Run(float dt);
// Whether the draw hooks run (the headless driver turns drawing off unless something asks for
// a picture).
void drawEnabled(bool on);
bool drawEnabled();
}  // namespace Frame

namespace AppEvents {
// The application went to the background (true) or came back (false).
void Pause(bool pause);
// Quit notices (OnApplicationQuit) to every component.
void Quit();
}  // namespace AppEvents

// The headless frame driver: runs frames with a fixed step and no window, until quit is asked
// for, maxFrames frames have run (maxFrames < 0: no limit) or `done` (when given) answers true
// before a frame. Returns the number of frames run. It can be called again to run more frames,
// so it does not end the run: its caller finishes with QuitSequence().
std::int64_t RunHeadless(std::int64_t maxFrames, float step = 1.0f / 60.0f, const std::function<bool()>& done = {});

// How every run ends, the way the application quits: asks for the quit (Application::Quit, so a
// loop still running stops) and sends the quit notices (AppEvents::Quit). The notices go out once:
// a second call does nothing until a frame has run again.
void QuitSequence();

// SIGINT and SIGTERM ask the application to quit (the quit handlers still run).
void InstallQuitSignalHandlers();

}  // namespace Engine
