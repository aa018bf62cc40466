// SPDX-License-Identifier: MIT
// Engine objects: an instance id and a liveness record, and Ref<T>, the handle through which
// code holds on to scene objects. (Names belong to game objects; a component answers with its
// object's name.) A Ref to an object that has been destroyed compares as
// absent (== nullptr, false in a condition); using it through -> throws MissingReference.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object {
 public:
  virtual ~Object();
  int GetInstanceID() const { return instanceId_; }

  // True while the object has not been destroyed. Safe to call on any id ever handed out;
  // `expected` is the object the id was handed out to (as every handle holds the two).
  static bool IsAlive(int instanceId, const Object* expected);
  static Object* FindByInstanceID(int instanceId);

 protected:
  Object();
  // A copy is a new object: a new id.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  // Marks the object dead at once (its memory may live on until the engine frees it).
  void MarkDead();

 private:
  int instanceId_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), id_(p ? static_cast<const Object*>(p)->GetInstanceID() : 0) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const {
    return ptr_ && Object::IsAlive(id_, static_cast<const Object*>(ptr_)) ? ptr_ : nullptr;
  }
  T* operator->() const {
    T* p = get();
    if (!p) throw MissingReference("The object you are trying to use has been destroyed or was never set");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  // The raw pointer as stored, alive or not; for identity tests and remapping only.
  T* raw() const { return ptr_; }
  int id() const { return id_; }

 private:
  T* ptr_ = nullptr;
  int id_ = 0;
};

}  // namespace Engine
