// SPDX-License-Identifier: MIT
#include "core/tick/tick_manager.h"

#include <algorithm>
#include <string>

#include "core/random/ilist_extensions.h"
#include "platform/log.h"
#include "platform/time.h"

namespace Korvane::Core::Runtime::TickManager {

using Korvane::Core::Runtime::Extensions::IListExtensions;
using Korvane::Core::Runtime::Singleton::SingletonAttribute;

// Keeps tickables in one vector per id and calls them from a single frame step. AddTickable fills
// tickableDict and, for a new id, also keyList; Tick walks keyList because an unordered_map has no
// registration order of its own. Update only hands the frame's time step to Tick. The vectors hold
// raw pointers that Tick calls directly, so an object must be removed before it is destroyed. Init
// empties all three collections and so drops whatever was registered before it.
const SingletonAttribute* TickManager::GetSingletonAttribute() {
  static const SingletonAttribute attribute(TemplateName, true);
  return &attribute;
}

Engine::GameObject* TickManager::RegisterTemplate() {
  // Reusing a loaded template makes repeated calls harmless: only the first one builds and
  // registers an object.
  if (Engine::GameObject* existing = Engine::Resources::Load(TemplateName)) return existing;
  Engine::GameObject* tmpl = Engine::GameObject::CreateTemplate(TemplateName);
  tmpl->AddComponent<TickManager>();
  Engine::Resources::Register(TemplateName, tmpl);
  return tmpl;
}

void TickManager::Init() {
  keyList.clear();
  // A reservation, not a limit: it avoids regrowth until the capacity is passed.
  keyList.reserve(IdCapacity);
  tickableDict.clear();
  tickableDict.reserve(IdCapacity);
  tickableList.clear();
  tickableList.reserve(IdCapacity);
}

void TickManager::AddTickable(ITickable* tickable) {
  if (tickable == nullptr) {
    Engine::Log::Warning("TickManager.AddTickable: the tickable is null; nothing is added");
    return;
  }
  const std::int32_t id = tickable->GetId();
  auto it = tickableDict.find(id);
  if (it == tickableDict.end()) {
    std::vector<ITickable*> group;
    group.reserve(GroupCapacity);
    it = tickableDict.emplace(id, std::move(group)).first;
    // Done only when the id is new to the dictionary, so keyList holds no id twice and no group is
    // ticked twice per pass.
    keyList.push_back(id);
  }
  std::vector<ITickable*>& group = it->second;
  group.push_back(tickable);
  // The size is read after the append, so the third object of a group gets index 2.
  tickable->SetListIndex(static_cast<int>(group.size()) - 1);
}

void TickManager::RemoveTickable(ITickable* tickable) {
  if (tickable == nullptr) {
    Engine::Log::Warning("TickManager.RemoveTickable: the tickable is null; nothing is removed");
    return;
  }
  const std::int32_t id = tickable->GetId();
  auto it = tickableDict.find(id);
  if (it == tickableDict.end()) {
    Engine::Log::Warning("TickManager.RemoveTickable: no tickable was ever registered with id " + std::to_string(id) +
                         "; nothing is removed");
    return;
  }
  std::vector<ITickable*>& group = it->second;
  auto found = std::find(group.begin(), group.end(), tickable);
  // An emptied group stays in the dictionary and in keyList, so its id keeps its place in the tick
  // order if objects return.
  if (found != group.end()) group.erase(found);
}

void TickManager::Update() { Tick(Engine::Time::deltaTime()); }

void TickManager::Tick(float dt) {
  // Lengths are read again at every step: whatever is added during the pass is ticked in it.
  // The group vectors live in map nodes, so their addresses hold while new ids are added.
  for (std::size_t i = 0; i < keyList.size(); ++i) {
    auto it = tickableDict.find(keyList[i]);
    const std::vector<ITickable*>* group = it == tickableDict.end() ? nullptr : &it->second;
    if (IListExtensions::IsNullOrEmpty(group)) continue;
    // Indexing afresh at each step matters: a tickable may register another in the same group, and
    // the append can reallocate the vector, which would invalidate iterators.
    for (std::size_t j = 0; j < group->size(); ++j) (*group)[j]->OnTickableUpdated(dt);
  }
}

}  // namespace Korvane::Core::Runtime::TickManager
