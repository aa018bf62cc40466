// SPDX-License-Identifier: MIT
#include "platform/template_loader.h"

#include <cmath>
#include <map>

#include "platform/data_file.h"

namespace Engine {

namespace {
// Turns a JSON tree into a GameObject hierarchy in two passes. The first walks the nodes depth
// first, creating each object, setting its transform and making its components, and queues a
// Pending entry per component. The second runs the readers over that queue, so a reader can refer
// to an object or component that appears later in the file. ComponentData pairs one JSON object
// with the template root and a location text for errors; its keyed getters give a default for an
// absent key and throw for a value that does not fit. Types and shared materials sit in
// process-wide maps, which must be filled before a template naming them is loaded.
struct TypeEntry {
  TemplateLoader::Factory make;
  TemplateLoader::Reader read;
};
// Built on first use, so registering from another file's static initialiser works whatever order
// those run in.
std::map<std::string, TypeEntry>& Types() {
  static std::map<std::string, TypeEntry> t;
  return t;
}
std::map<std::string, MaterialPtr>& Materials() {
  static std::map<std::string, MaterialPtr> m;
  return m;
}

float ToFloat(const Json& v, const ComponentData& d, const std::string& field) {
  float f = 0;
  // Exactly kMaxMagnitude passes, with either sign. The message spells the range out in digits, so
  // it has to change together with the constant.
  if (!JsonToFloat(v, f) || std::fabs(f) > DataLimits::kMaxMagnitude)
    d.Fail(field, "expected a number from -1000000 to 1000000");
  return f;
}

float ToColorChannel(const Json& v, const ComponentData& d, const std::string& field) {
  float f = 0;
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  if (!JsonToFloat(v, f) || !(f >= 0 && f <= 1)) d.Fail(field, "expected colour channels from 0 to 1");
  return f;
}
}  // namespace

void ComponentData::Fail(const std::string& field, const std::string& what) const {
  // A full message reads: Template gear.json: "Wheel": component WheelRenderer: field "radius":
  // expected a number...
  throw TemplateError(where_ + ": field \"" + field + "\": " + what);
}

float ComponentData::Float(const char* key, float def) const {
  if (!Has(key)) return def;
  return ToFloat(json_[key], *this, key);
}

int ComponentData::Int(const char* key, int def, int lo, int hi) const {
  if (!Has(key)) return def;
  long long n = 0;
  if (!JsonToWhole(json_[key], lo, hi, n))
    Fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " + JsonText(json_[key]));
  // lo and hi are ints, so a value between them loses nothing in the narrowing.
  return static_cast<int>(n);
}

bool ComponentData::Bool(const char* key, bool def) const {
  if (!Has(key)) return def;
  // The default stands in for an absent key only: an explicit null counts as present and is
  // refused here.
  if (!json_[key].is_boolean()) Fail(key, "expected true or false");
  return json_[key].get<bool>();
}

std::string ComponentData::String(const char* key, const std::string& def) const {
  if (!Has(key)) return def;
  if (!json_[key].is_string()) Fail(key, "expected a text");
  return json_[key].get<std::string>();
}

ColorRGBA ComponentData::Color(const char* key, ColorRGBA def) const {
  if (!Has(key)) return def;
  const Json& v = json_[key];
  if (v.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Reads the two digits at i as a share of 255: "#ff8000" gives 1, 128/255 (about 0.502) and
      // 0, with alpha 1 because there is no fourth pair.
      auto hex = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
      // stoi throws when a pair does not start with a hexadecimal digit, as in "#zz0000". The
      // empty handler lets control drop to the Fail below, so the designer gets the field's name
      // instead of a bare stoi error.
      try {
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
      } catch (const std::exception&) {
      }
    }
    Fail(key, "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(key, "expected a colour [r, g, b] or [r, g, b, a]");
  ColorRGBA c{ToColorChannel(v[0], *this, key), ToColorChannel(v[1], *this, key), ToColorChannel(v[2], *this, key), 1.0f};
  if (v.size() == 4) c.a = ToColorChannel(v[3], *this, key);
  return c;
}

Vec3 ComponentData::Vector3(const char* key, Vec3 def) const {
  if (!Has(key)) return def;
  const Json& v = json_[key];
  // A two-number value gets z = 0, not def.z: "scale": [2, 2] yields (2, 2, 0), although the
  // default scale is (1, 1, 1).
  if (!v.is_array() || v.size() < 2 || v.size() > 3) Fail(key, "expected [x, y] or [x, y, z]");
  return {ToFloat(v[0], *this, key), ToFloat(v[1], *this, key), v.size() == 3 ? ToFloat(v[2], *this, key) : 0.0f};
}

Vec2 ComponentData::Vector2(const char* key, Vec2 def) const {
  if (!Has(key)) return def;
  const Json& v = json_[key];
  if (!v.is_array() || v.size() != 2) Fail(key, "expected [x, y]");
  return {ToFloat(v[0], *this, key), ToFloat(v[1], *this, key)};
}

std::vector<std::string> ComponentData::Strings(const char* key) const {
  std::vector<std::string> out;
  if (!Has(key)) return out;
  const Json& v = json_[key];
  if (!v.is_array()) Fail(key, "expected a list of texts");
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The index goes into the field name, so the second bad entry of a list is reported as
    // "gearTrans[1]".
    if (!v[i].is_string()) Fail(std::string(key) + "[" + std::to_string(i) + "]", "expected a text");
    out.push_back(v[i].get<std::string>());
  }
  return out;
}

MaterialPtr ComponentData::Material(const char* key) const {
  // An absent key gives null rather than a default material, so a reader has to allow for it.
  if (!Has(key)) return nullptr;
  const Json& v = json_[key];
  if (v.is_string()) {
    auto it = Materials().find(v.get<std::string>());
    if (it == Materials().end()) Fail(key, "no shared material named \"" + v.get<std::string>() + "\"");
    // Templates naming the same shared material receive the same pointer, while an inline
    // description below makes a new material at each call.
    return it->second;
  }
  if (!v.is_object()) Fail(key, "expected a material {\"name\": ..., \"color\": ...} or a shared material's name");
  // Reuses the getters on the nested object; adding the key to the location makes a bad colour
  // read as "....material: field "color"" when the key is "material".
  ComponentData inner(v, root_, self_, where_ + "." + key);
  return std::make_shared<Engine::Material>(inner.String("name", "Material"), inner.Color("color", ColorRGBA::White()));
}

GameObject* ComponentData::Object(const std::string& path, const std::string& field) const {
  // Paths start at the template root, not at the object that owns the component being read.
  if (path.empty()) return root_;
  Transform* t = root_->transform()->Find(path);
  if (!t) Fail(field, "no part named \"" + path + "\" in this template");
  return t->gameObject();
}

namespace TemplateLoader {

// Registering a name again replaces its earlier entry.
void RegisterType(const std::string& type, Factory make, Reader read) { Types()[type] = {std::move(make), std::move(read)}; }

bool IsRegistered(const std::string& type) { return Types().count(type) > 0; }

void RegisterMaterial(const std::string& name, MaterialPtr material) { Materials()[name] = std::move(material); }

namespace {
// Holds pointers into the JSON document and into the Types() map. The document must outlive the
// second pass; std::map never moves its entries, so `type` stays valid when other types are added.
struct Pending {
  Component* component;
  GameObject* owner;
  const Json* json;
  std::string where;
  const TypeEntry* type;
};

// Each object is attached to its parent (or becomes `root`) as soon as it exists, so that on
// any error destroying the root destroys every part made so far.
GameObject* BuildNode(const Json& node, const std::string& source, const std::string& path, std::vector<Pending>& pending,
                      GameObject*& root, GameObject* parent, int depth) {
  // Reports faults in the node's structure in the same wording as ComponentData::Fail; it is
  // needed because the first checks run before there is an object to build a ComponentData for.
  auto fail = [&](const std::string& field, const std::string& what) {
    throw TemplateError("Template " + source + ": " + (path.empty() ? std::string("root") : "\"" + path + "\"") +
                        ": field \"" + field + "\": " + what);
  };
  if (!node.is_object()) fail("", "expected an object");
  if (!node.contains("name") || !node["name"].is_string()) fail("name", "missing or not a text");
  std::string name = node["name"].get<std::string>();
  GameObject* go = GameObject::CreateTemplate(name);
  if (parent)
    go->transform()->SetParent(parent->transform(), false);
  else
    root = go;
  // `root` is a reference that has been set by now, even in the call that creates the root itself.
  ComponentData d(node, root, go, "Template " + source + ": " + (path.empty() ? std::string("root") : "\"" + path + "\""));
  go->layer = d.Int("layer", 0, 0, DataLimits::kMaxLayer);
  go->transform()->localPosition(d.Vector3("position", {}));
  go->transform()->localEulerAngles(d.Vector3("rotation", {}));
  go->transform()->localScale(d.Vector3("scale", {1, 1, 1}));
  if (!d.Bool("active", true)) go->SetActive(false);
  if (node.contains("components")) {
    const Json& comps = node["components"];
    if (!comps.is_array()) fail("components", "expected a list");
    for (std::size_t i = 0; i < comps.size(); ++i) {
      const Json& c = comps[i];
      std::string field = "components[" + std::to_string(i) + "]";
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) fail(field + ".type", "missing or not a text");
      std::string type = c["type"].get<std::string>();
      auto it = Types().find(type);
      if (it == Types().end()) fail(field + ".type", "unknown component type \"" + type + "\"");
      // Only creates the component; its fields stay unread until LoadJson has the whole tree.
      Component* comp = it->second.make(go);
      pending.push_back({comp, go, &c,
                         "Template " + source + ": " + (path.empty() ? std::string("root") : "\"" + path + "\"") + ": component " + type,
                         &it->second});
    }
  }
  if (node.contains("children")) {
    const Json& kids = node["children"];
    if (!kids.is_array()) fail("children", "expected a list");
    for (const Json& k : kids) {
      // The "?" only serves the path in error messages, such as "Wheel/?". The child's own
      // BuildNode call then refuses the missing name.
      std::string childName = k.is_object() && k.contains("name") && k["name"].is_string() ? k["name"].get<std::string>() : "?";
      // The root has depth 0, so a node at depth kMaxNesting may exist but may not have children;
      // an empty list still passes. This also bounds the recursion.
      if (depth >= DataLimits::kMaxNesting)
        fail("children", "expected children at most " + std::to_string(DataLimits::kMaxNesting) + " deep");
      BuildNode(k, source, path.empty() ? childName : path + "/" + childName, pending, root, go, depth + 1);
    }
  }
  return go;
}
}  // namespace

GameObject* LoadJson(const Json& json, const std::string& sourceName) {
  std::vector<Pending> pending;
  GameObject* root = nullptr;
  try {
    BuildNode(json, sourceName, "", pending, root, nullptr, 0);
    // Components are read in the order they were made: an object's own in list order, then those
    // of its children.
    for (auto& p : pending) {
      ComponentData d(*p.json, root, p.owner, p.where);
      p.type->read(p.component, d);
    }
  } catch (...) {
    // Whatever part of the template exists goes; nothing half-built stays around.
    if (root) DestroyImmediate(root);
    // Passes on the original exception, whatever its type, including one thrown by a factory or
    // reader.
    throw;
  }
  return root;
}

GameObject* LoadFile(const std::string& path) {
  Json j;
  try {
    j = ReadJsonFile(path, "Template");
  } catch (const DataError& e) {
    // Rewraps the file error so that callers need to catch only TemplateError for unreadable and
    // ill-fitting files alike.
    throw TemplateError(e.what());
  }
  return LoadJson(j, path);
}

}  // namespace TemplateLoader
}  // namespace Engine
