// SPDX-License-Identifier: MIT
#include "platform/draw_marks.h"

#include <algorithm>

namespace Engine {

struct DrawMarksAccess {
  static std::uint32_t& Epoch(Component* c) { return c->drawMark_; }
};

namespace DrawMarks {

namespace {
struct LogState {
  std::vector<Mark> marks;
  std::uint64_t base = 1;  // the position of marks[0]; positions only grow
  std::uint64_t lostBefore = 1;  // a reader behind this position missed marks (a new one at 0)
  std::vector<Reader*> readers;
  std::vector<std::uint64_t*> positions;
};

LogState& L() {
  static LogState s;
  return s;
}
}  // namespace

void detail::Log(Component* c, bool moved) {
  LogState& l = L();
  DrawMarksAccess::Epoch(c) = epoch;
  if (l.readers.empty()) return;
  if (l.marks.size() >= kMaxLogged) {
    // The older half goes: a reader that has not read since has missed marks.
    const std::size_t drop = l.marks.size() - kMaxLogged / 2;
    l.marks.erase(l.marks.begin(), l.marks.begin() + static_cast<std::ptrdiff_t>(drop));
    l.base += drop;
    l.lostBefore = l.base;
  }
  l.marks.push_back({c, c->GetInstanceID(), moved});
}

// (The log is made first, so that it outlives every reader, static ones too.)
Reader::Reader() { L(); }

void Reader::Stop() {
  if (!reading_) return;
  reading_ = false;
  LogState& l = L();
  const auto it = std::find(l.readers.begin(), l.readers.end(), this);
  if (it == l.readers.end()) return;
  l.positions.erase(l.positions.begin() + (it - l.readers.begin()));
  l.readers.erase(it);
  if (l.readers.empty()) {
    l.base += l.marks.size();
    l.marks.clear();
  }
}

bool Reader::Take(std::vector<Mark>& out) {
  LogState& l = L();
  out.clear();
  if (!reading_) {
    // From now on: it has missed everything before.
    reading_ = true;
    position_ = l.base + l.marks.size();
    l.readers.push_back(this);
    l.positions.push_back(&position_);
    ++detail::epoch;
    return false;
  }
  // From now on an object marked before is logged again (for this reader and the others).
  ++detail::epoch;
  const bool complete = position_ >= l.lostBefore;
  const std::uint64_t end = l.base + l.marks.size();
  if (position_ < l.base) position_ = l.base;
  out.insert(out.end(), l.marks.begin() + static_cast<std::ptrdiff_t>(position_ - l.base), l.marks.end());
  position_ = end;
  // Read by everyone: the log starts again.
  if (std::all_of(l.positions.begin(), l.positions.end(), [end](const std::uint64_t* p) { return *p == end; })) {
    l.base = end;
    l.marks.clear();
  }
  return complete;
}

std::size_t logged() { return L().marks.size(); }

}  // namespace DrawMarks
}  // namespace Engine
