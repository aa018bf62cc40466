// SPDX-License-Identifier: MIT
// Class descriptors for singletons and templates. A class declares its descriptor with a static
// member function, which subclasses inherit:
//
//   static const SingletonAttribute* GetSingletonAttribute() {
//     static const SingletonAttribute a("SoundController", true);
//     return &a;
//   }
#pragma once
#include <string>

namespace Korvane::Core::Runtime::Singleton {

class SingletonAttribute {
 public:
  explicit SingletonAttribute(std::string name, bool isDontDestroy = false)
      : name_(std::move(name)), isDontDestroy_(isDontDestroy) {}
  // Resource name of the template the lookup instantiates when no instance exists.
  const std::string& Name() const { return name_; }
  // The registered instance's object survives scene loads.
  bool IsDontDestroy() const { return isDontDestroy_; }

 private:
  std::string name_;
  bool isDontDestroy_;
};

class PrefabAttribute {
 public:
  explicit PrefabAttribute(std::string name, bool persistent = false) : name_(std::move(name)), persistent_(persistent) {}
  const std::string& Name() const { return name_; }
  bool Persistent() const { return persistent_; }

 private:
  std::string name_;
  bool persistent_;
};

}  // namespace Korvane::Core::Runtime::Singleton
