// SPDX-License-Identifier: MIT
// Scene components of which one instance lives at a time, reached through Instance().
//
//   class GameManager : public Korvane::Core::Runtime::Singleton::Singleton<GameManager> {
//     ENGINE_COMPONENT(GameManager)
//    public:
//     void Init() override;
//   };
//
// The creation handler is the component's Awake (final here): it counts the live instances,
// removes a surplus newcomer (at the end of the frame, without Init), runs the lookup and calls
// Init once. The lookup registers the first live instance, or instantiates the template named by
// the class's SingletonAttribute when there is none.
#pragma once
#include <string>

#include "core/singleton/singleton_attribute.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/serialized.h"

namespace Korvane::Core::Runtime::Singleton {

template <class>
struct SingletonTestAccess;

namespace detail {

template <class T, class Base>
class SingletonImpl : public Base {
 public:
  // The registered instance, or nullptr (before any instance was created, or once it was
  // destroyed). Never searches or creates.
  static T* Instance() { return _instance.get(); }

  // The subclass's own set-up: called at most once per instance, by its creation handler.
  virtual void Init() = 0;

  // No descriptor unless the class declares one.
  static const SingletonAttribute* GetSingletonAttribute() { return nullptr; }

  void Awake() final {
    const std::size_t count = Engine::FindObjectsOfType<T>().size();
    if (count >= 2) {
      Engine::Destroy(this->gameObject());
      GetInstance();
      return;
    }
    GetInstance();
    Init();
  }

 protected:
  SingletonImpl() = default;
  SingletonImpl(const SingletonImpl&) = default;

 private:
  template <class>
  friend struct ::Korvane::Core::Runtime::Singleton::SingletonTestAccess;

  static void GetInstance() {
    if (_instance) return;
    const SingletonAttribute* attribute = T::GetSingletonAttribute();
    const std::string typeName = T::StaticTypeName();
    std::vector<T*> found = Engine::FindObjectsOfType<T>();
    if (found.empty()) {
      if (!attribute) {
        Engine::Log::Error(typeName + "class does not have SingletonAttribute ! Please add SingletonAttribute for " + typeName);
        _instance = nullptr;
        return;
      }
      if (attribute->Name().empty()) {
        Engine::Log::Error("Cannot find prefab of " + typeName);
        _instance = nullptr;
        return;
      }
      Engine::GameObject* prefab = Engine::Resources::Load(attribute->Name());
      if (!prefab) {
        Engine::Log::Error("Cannot find prefab of " + typeName + "! Put prefab of" + typeName + " into Resources folder");
        _instance = nullptr;
        return;
      }
      // The copy's own creation handler registers it, keeps it across loads and calls Init.
      Engine::GameObject* go = Engine::Instantiate(prefab);
      _instance = go->GetComponent<T>();
      go->name(typeName);
      return;
    }
    _instance = found.front();
    if (found.size() >= 2) {
      Engine::Log::Warning("There is more than one instance of Singleton of type \"" + typeName +
                           "\". Keeping the first. Destroying the others.");
      for (std::size_t i = 1; i < found.size(); ++i) {
        Engine::Ref<T> other(found[i]);
        if (other) Engine::DestroyImmediate(other->gameObject());
      }
    }
    if (attribute && attribute->IsDontDestroy() && _instance) Engine::DontDestroyOnLoad(_instance->gameObject());
  }

  static inline Engine::Ref<T> _instance;
};

}  // namespace detail

template <class T>
class Singleton : public detail::SingletonImpl<T, Engine::Component> {
 protected:
  Singleton() = default;
  Singleton(const Singleton&) = default;
};

// The same for components whose fields need the serialising base (dictionaries, 2-D arrays).
template <class T>
class SerializedSingleton : public detail::SingletonImpl<T, Engine::SerializedMonoBehaviour> {
 protected:
  SerializedSingleton() = default;
  SerializedSingleton(const SerializedSingleton&) = default;
};

}  // namespace Korvane::Core::Runtime::Singleton
