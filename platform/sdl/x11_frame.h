// SPDX-License-Identifier: MIT
// The window's pixels in memory shared with the X server (MIT-SHM), sent without waiting for the
// server to take them: SDL's own window surface sends the same way and then waits for a round
// trip to the server every frame (XSync), so that nothing draws into the pixels while the server
// still reads them. Here the wait is for the server's note that it has read them (a completion
// event on a connection of our own), looked for only before the next drawing, by which time it
// has long come: no round trip per frame.
//
// Only on X11, with MIT-SHM and 32-bit pixels laid out as the picture (0x00RRGGBB): Open says
// false otherwise, and the window keeps SDL's surface.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace Engine::Sdl {

class X11Frame {
 public:
  X11Frame() = default;
  ~X11Frame() { Close(); }
  X11Frame(const X11Frame&) = delete;
  X11Frame& operator=(const X11Frame&) = delete;

  // Shared pixels of width x height for this window (again after a resize); false when the
  // window cannot have them.
  bool Open(SDL_Window* window, int width, int height);
  void Close();
  bool open() const { return image_ != nullptr; }

  std::uint8_t* pixels() const;
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const;

  // Sends these rectangles of the pixels to the window and returns at once.
  void Send(const SDL_Rect* rects, int count);
  // Returns once the server has read every rectangle sent (at once when it has).
  void WaitSent();
  // Sends that have had to wait for the server (diagnostics).
  std::int64_t waits() const { return waits_; }

 private:
  struct State;
  void* display_ = nullptr;  // Display*, a connection of our own
  unsigned long window_ = 0;
  void* gc_ = nullptr;
  void* image_ = nullptr;  // XImage*
  State* state_ = nullptr;
  int width_ = 0, height_ = 0;
  int completionEvent_ = 0;
  int pending_ = 0;  // sends the server has not said it has read
  std::int64_t waits_ = 0;
};

}  // namespace Engine::Sdl
