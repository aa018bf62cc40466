// SPDX-License-Identifier: MIT
// Typed text: what a player writes into a field of the game (a level's name), beside the keys.
// The window backend posts what the system's text input gives (a letter, an accented letter
// composed of several presses, a word from an on-screen keyboard), the script's `type` posts its
// text; both are delivered in the Input phase of the next frame, after the keys (a field reads
// Backspace and Return as keys), to every handler, but only while a field has asked for text:
// between Start and Stop. Start also asks the system for its text input (an on-screen keyboard
// on a phone), Stop lets it go.
#pragma once
#include <functional>
#include <string>

namespace Engine::TextInput {

using TextHandler = std::function<void(const std::string& utf8)>;

// Returns a subscription id (> 0) for Unsubscribe.
int Subscribe(TextHandler handler);
bool Unsubscribe(int subscription);
// Queues typed text; dropped while no field asks for text.
void Post(const std::string& utf8);

// A field wants text (counted: two fields asking need two Stops).
void Start();
void Stop();
bool Active();

// The backend's side: start and stop the system's text input (set while a window is open).
struct Control {
  std::function<void()> start;
  std::function<void()> stop;
};
void SetControl(Control control);

// Forgets queued text, subscriptions, the fields' requests and the control (tests).
void Reset();

}  // namespace Engine::TextInput
