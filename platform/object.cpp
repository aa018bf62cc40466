#include "platform/object.h"

namespace Engine {

namespace {
// Slot i holds the live object with instance id i, or nullptr. Ids are never reused, so a
// stale handle can never see a newer object.
std::vector<Object*>& Slots() {
  static std::vector<Object*> slots(1, nullptr);
  return slots;
}
}  // namespace

Object::Object() : instanceId_(static_cast<int>(Slots().size())) { Slots().push_back(this); }

Object::Object(const Object&) : instanceId_(static_cast<int>(Slots().size())) { Slots().push_back(this); }

Object::~Object() { MarkDead(); }

void Object::MarkDead() {
  auto& s = Slots();
  if (instanceId_ > 0 && static_cast<std::size_t>(instanceId_) < s.size() && s[instanceId_] == this) s[instanceId_] = nullptr;
}

bool Object::IsAlive(int instanceId, const Object* expected) {
  auto& s = Slots();
  return instanceId > 0 && static_cast<std::size_t>(instanceId) < s.size() && s[instanceId] == expected;
}

Object* Object::FindByInstanceID(int instanceId) {
  auto& s = Slots();
  if (instanceId <= 0 || static_cast<std::size_t>(instanceId) >= s.size()) return nullptr;
  return s[instanceId];
}

}  // namespace Engine

