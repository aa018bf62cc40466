// SPDX-License-Identifier: MIT
// Object templates from JSON files: a designer describes an object hierarchy with its components
// and their fields, and the loader builds a template (GameObject::CreateTemplate) from it.
//
//   { "name": "Gear_FourDir", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [ {"type": "Gear", "connectDirections": ["Up", "Right"], "gearTrans": ["Wheel"]} ],
//     "children": [ {"name": "Wheel", "components": [ {"type": "WheelRenderer", "radius": 0.5} ]} ] }
//
// References to parts of the template are paths from the template's root ("" is the root,
// "Wheel/Glow" a grandchild), optionally "path:Type" to pick a component. Every component type a
// file may use is registered with a reader; a file that does not fit is refused whole with one
// TemplateError naming the file and the field.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/json.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace Engine {

class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ComponentData {
 public:
  ComponentData(const Json& json, GameObject* root, GameObject* self, std::string where)
      : json_(json), root_(root), self_(self), where_(std::move(where)) {}

  const Json& json() const { return json_; }
  bool Has(const char* key) const { return json_.contains(key); }
  [[noreturn]] void Fail(const std::string& field, const std::string& what) const;

  // Numbers from -DataLimits::kMaxMagnitude to kMaxMagnitude.
  float Float(const char* key, float def) const;
  // Whole numbers from lo to hi.
  int Int(const char* key, int def, int lo, int hi) const;
  bool Bool(const char* key, bool def) const;
  std::string String(const char* key, const std::string& def) const;
  ColorRGBA Color(const char* key, ColorRGBA def) const;
  Vec3 Vector3(const char* key, Vec3 def) const;
  Vec2 Vector2(const char* key, Vec2 def) const;
  std::vector<std::string> Strings(const char* key) const;
  // A material: {"name": ..., "color": [r, g, b, a]} or the name of a shared material.
  MaterialPtr Material(const char* key) const;

  // The object at a path from the template root.
  GameObject* Object(const std::string& path, const std::string& field) const;
  template <class T>
  T* Component(const std::string& path, const std::string& field) const {
    GameObject* go = Object(path, field);
    T* c = go->GetComponent<T>();
    if (!c) Fail(field, "\"" + path + "\" has no " + typeid(T).name() + " component");
    return c;
  }
  // A list of references (paths) under `key`.
  template <class T>
  std::vector<Ref<T>> Refs(const char* key) const {
    std::vector<Ref<T>> out;
    auto names = Strings(key);
    for (std::size_t i = 0; i < names.size(); ++i)
      out.emplace_back(Component<T>(names[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return out;
  }
  template <class T>
  Ref<T> RefOf(const char* key) const {
    if (!Has(key)) return {};
    return Ref<T>(Component<T>(String(key, ""), key));
  }

  GameObject* self() const { return self_; }

 private:
  const Json& json_;
  GameObject* root_;
  GameObject* self_;
  std::string where_;
};

namespace TemplateLoader {
using Factory = std::function<Component*(GameObject*)>;
using Reader = std::function<void(Component*, const ComponentData&)>;

void RegisterType(const std::string& type, Factory make, Reader read);

template <class T>
void Register(const std::string& type, std::function<void(T&, const ComponentData&)> read) {
  RegisterType(
      type, [](GameObject* go) -> Component* { return go->AddComponent<T>(); },
      [read](Component* c, const ComponentData& d) {
        if (read) read(static_cast<T&>(*c), d);
      });
}

bool IsRegistered(const std::string& type);

// Shared materials templates can name.
void RegisterMaterial(const std::string& name, MaterialPtr material);

// Builds a template from a file; throws TemplateError. On error nothing is left behind.
GameObject* LoadFile(const std::string& path);
GameObject* LoadJson(const Json& json, const std::string& sourceName);
}  // namespace TemplateLoader

}  // namespace Engine
