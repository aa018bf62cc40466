// SPDX-License-Identifier: MIT
// What changed for the drawing pass since it last looked, so that a frame visits only that:
// renderers whose drawing changed (Renderer::Changed, which their setters and their own
// animation call) and transforms that moved (Transform's setters; everything drawn at and below
// a moved transform moved with it, or draws otherwise: a panel's alpha). Marks are kept in one
// log that every drawing pass (DrawMarks::Reader) reads from where it last stopped; an object
// marked twice between two reads is logged once.
//
// The log is kept only while a reader reads (from its first Take until Stop), and is bounded:
// past kMaxLogged marks its older half goes, and a reader that had not read them is told so (it
// then looks at everything). A run that draws nothing logs nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene.h"

namespace Engine::DrawMarks {

struct Mark {
  Component* object;  // a renderer, or a transform when `moved`
  int id;             // its instance id (it may have been destroyed since)
  bool moved;
};

inline constexpr std::size_t kMaxLogged = std::size_t{1} << 17;

class Reader {
 public:
  Reader();
  ~Reader() { Stop(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The marks logged since the last Take, copied into `out` (cleared first), each object
  // possibly more than once; false when some were lost (the reader is new, or the log
  // overflowed): everything may have changed. Marks made from now on are logged anew.
  bool Take(std::vector<Mark>& out);
  // Stops reading: nothing is logged for this reader until its next Take (which says false).
  void Stop();

 private:
  std::uint64_t position_ = 0;
  bool reading_ = false;
};

// Marks logged and not yet read by every reader (tests).
std::size_t logged();

}  // namespace Engine::DrawMarks
