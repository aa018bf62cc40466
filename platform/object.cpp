// SPDX-License-Identifier: MIT
#include "platform/object.h"

#include <cassert>
#include <cstdint>

namespace Engine {

namespace {
// Slot i holds the live object with instance id i, or nullptr. Ids are never reused, so a
// stale handle can never see a newer object.
std::vector<Object*>& Slots() {
  static std::vector<Object*> slots(1, nullptr);
  return slots;
}
// One bit per instance id: set while the object lives. A liveness test reads this instead of
// the slots: 512 ids share a cache line (8 in the slots), and a handle is tested on nearly
// every use, so a board of thousands of pieces stays in a few lines.
std::vector<std::uint64_t>& AliveBits() {
  static std::vector<std::uint64_t> bits;
  return bits;
}

int Register(Object* o) {
  auto& s = Slots();
  const auto id = s.size();
  s.push_back(o);
  auto& bits = AliveBits();
  if (id / 64 >= bits.size()) bits.resize(id / 64 + 1, 0);
  bits[id / 64] |= std::uint64_t{1} << (id % 64);
  return static_cast<int>(id);
}
}  // namespace

Object::Object() : instanceId_(Register(this)) {}

Object::Object(const Object&) : instanceId_(Register(this)) {}

Object::~Object() { MarkDead(); }

void Object::MarkDead() {
  auto& s = Slots();
  if (instanceId_ > 0 && static_cast<std::size_t>(instanceId_) < s.size() && s[instanceId_] == this) {
    s[instanceId_] = nullptr;
    const auto id = static_cast<std::size_t>(instanceId_);
    AliveBits()[id / 64] &= ~(std::uint64_t{1} << (id % 64));
  }
}

bool Object::IsAlive(int instanceId, const Object* expected) {
  const auto& bits = AliveBits();
  const auto id = static_cast<std::size_t>(instanceId);
  if (instanceId <= 0 || id / 64 >= bits.size() || !((bits[id / 64] >> (id % 64)) & 1)) return false;
  // A live id is its object's for good (ids are never reused): the pair a handle holds.
  assert(Slots()[id] == expected);
  (void)expected;
  return true;
}

Object* Object::FindByInstanceID(int instanceId) {
  auto& s = Slots();
  if (instanceId <= 0 || static_cast<std::size_t>(instanceId) >= s.size()) return nullptr;
  return s[instanceId];
}

}  // namespace Engine
