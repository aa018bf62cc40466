// SPDX-License-Identifier: MIT
// Frame time and application facts. Only the frame driver advances the clock; everything else
// reads it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

enum class RuntimePlatform { Desktop, Android, IPhonePlayer };

namespace Time {
// Seconds the current frame advanced the game clock by (1/60 headless).
float deltaTime();
// Game time at the start of the current frame, seconds since start-up.
double timeAsDouble();
inline float time() { return static_cast<float>(timeAsDouble()); }
// Frames begun since start-up; 0 before the first frame.
std::int64_t frameCount();
// Used by the frame driver only.
void BeginFrame(float dt);
void Reset();
}  // namespace Time

namespace Application {
RuntimePlatform platform();
void platform(RuntimePlatform p);
// "android", "ios" or "desktop"; false when the text names none of them.
bool ParsePlatform(std::string_view text, RuntimePlatform& out);
std::string_view PlatformName(RuntimePlatform p);

// Frames per second the real-time driver aims for; -1 means the display's own rate (vsync).
int targetFrameRate();
void targetFrameRate(int fps);

// Asks the frame driver to stop after the current frame, the way the application quits.
void Quit();
bool isQuitRequested();
void ClearQuitRequest();

bool isHeadless();
void isHeadless(bool headless);

std::string_view version();
}  // namespace Application

}  // namespace Engine
