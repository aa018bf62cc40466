// SPDX-License-Identifier: MIT
#include "shell/music_box_assets.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <set>

#include "platform/assets.h"
#include "platform/data_file.h"
#include "platform/json.h"
#include "platform/template_loader.h"
#include "platform/trail.h"
#include "puzzle/level_data.h"
#include "shell/effect.h"
#include "shell/music_box_scene.h"

using Engine::Json;

namespace {

// Reads the fields of one JSON object and names the field of any value that does not fit.
class Fields {
 public:
  using FailFn = std::function<void(const std::string& field, const std::string& what)>;

  // Nested readers come from Inner, which passes the extended prefix, the same fail function and a
  // depth one higher. A depth of 0 is therefore the root object of a file or a template.
  Fields(const Json& j, std::string prefix, FailFn fail, int depth = 0)
      : j_(j), prefix_(std::move(prefix)), fail_(std::move(fail)), depth_(depth) {}

  // The key is turned into a full path here, so callers pass the name of the field alone.
  [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
    fail_(Name(key), what);
    throw DataError(what);  // the fail function always throws; this keeps [[noreturn]] honest
  }
  // Joins the path so far to a key: "kissParticle" and "children[0]" give
  // "kissParticle.children[0]", and a reader for that child reports
  // "kissParticle.children[0].name". An empty key stands for the object itself.
  std::string Name(const std::string& key) const {
    if (key.empty()) return prefix_;
    if (prefix_.empty()) return key;
    return key[0] == '[' ? prefix_ + key : prefix_ + "." + key;
  }

  const Json& json() const { return j_; }
  bool Has(const char* key) const { return j_.contains(key); }

  // Refuses keys the reader does not know (a misspelt field would otherwise be ignored).
  void Only(std::initializer_list<const char*> keys) const {
    // Reading stops at the first unknown key. An empty object passes, so required fields need
    // their own checks.
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      bool known = false;
      for (const char* k : keys)
        if (it.key() == k) known = true;
      if (!known) Fail(it.key(), "unknown field");
    }
  }

  // An absent object is an error here. For an optional one the caller asks Has first, as
  // ReadParticle does for "subEmitter".
  Fields Object(const char* key) const {
    if (!Has(key)) Fail(key, "missing");
    if (!j_[key].is_object()) Fail(key, "expected an object");
    return Inner(key, j_[key]);
  }
  // For list elements, which have no key of their own. The key is only the label for messages,
  // such as "tracks[2]", and the value comes from the caller.
  Fields At(const std::string& key, const Json& v) const {
    if (!v.is_object()) Fail(key, "expected an object");
    return Inner(key, v);
  }
  const Json& List(const char* key, bool required) const {
    // The result is a reference, so an absent optional list needs an object that outlives the
    // call. One shared empty array serves all of them, and the caller's loop simply runs zero
    // times.
    static const Json empty = Json::array();
    if (!Has(key)) {
      // Required means present, not filled: [] passes, and callers that need an element test for
      // that themselves.
      if (required) Fail(key, "missing");
      return empty;
    }
    if (!j_[key].is_array()) Fail(key, "expected a list");
    return j_[key];
  }

  // The default is returned as it is, without the range check that a value from the file goes
  // through.
  float Float(const char* key, float def) const {
    if (!Has(key)) return def;
    return Number(j_[key], key);
  }
  float RequiredFloat(const char* key) const {
    if (!Has(key)) Fail(key, "missing");
    return Number(j_[key], key);
  }
  // Both bounds are ints, so a number accepted between them survives the cast back from long long.
  // The default is not held against the bounds.
  int Int(const char* key, int def, int lo, int hi) const {
    if (!Has(key)) return def;
    long long n = 0;
    if (!Engine::JsonToWhole(j_[key], lo, hi, n))
      Fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " +
                    Engine::JsonText(j_[key]));
    return static_cast<int>(n);
  }
  bool Bool(const char* key, bool def) const {
    // Only an absent key gives the default. A key that is present with null counts as present and
    // fails the type check below.
    if (!Has(key)) return def;
    if (!j_[key].is_boolean()) Fail(key, "expected true or false");
    return j_[key].get<bool>();
  }
  std::string String(const char* key, const std::string& def) const {
    if (!Has(key)) return def;
    if (!j_[key].is_string()) Fail(key, "expected a text");
    return j_[key].get<std::string>();
  }
  std::string RequiredString(const char* key) const {
    if (!Has(key)) Fail(key, "missing");
    // The "" is never the result of a missing key, since that has failed above. An empty text in
    // the file does pass, so callers that need a real name test for it.
    return String(key, "");
  }
  Engine::ColorRGBA Color(const char* key, Engine::ColorRGBA def) const {
    if (!Has(key)) return def;
    return ColorOf(j_[key], key);
  }
  // Kept apart from Color so that ColorRange can read the two elements of a list with the same
  // rules. The key serves only for messages.
  Engine::ColorRGBA ColorOf(const Json& v, const std::string& key) const {
    if (v.is_string()) {
      const std::string s = v.get<std::string>();
      // The cast is needed because isxdigit is undefined for negative values, which a plain char
      // can hold for the bytes of non-ASCII text.
      auto hexDigit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
      bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
      // Every digit is tested before std::stoi runs. On its own stoi would take "1g" as 1 and
      // throw an exception without a field name for "gg".
      for (std::size_t i = 1; ok && i < s.size(); ++i) ok = hexDigit(s[i]);
      if (!ok) Fail(key, "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
      // Reads two digits at position i and scales them to 0..1. "#ff8000" gives 255/255 = 1,
      // 128/255 = about 0.502 and 0, with alpha 1 because only the nine-character form carries
      // one.
      auto hex = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
      return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }
    // Three numbers mean an opaque colour: [1, 0.5, 0] gets alpha 1.
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(key, "expected a colour \"#rrggbb\" or [r, g, b, a]");
    Engine::ColorRGBA c{Channel(v[0], key), Channel(v[1], key), Channel(v[2], key), v.size() == 4 ? Channel(v[3], key) : 1.0f};
    return c;
  }
  Engine::Vec3 Vector3(const char* key, Engine::Vec3 def) const {
    if (!Has(key)) return def;
    const Json& v = j_[key];
    // The size is tested before any element is read. With two numbers z becomes 0, whatever z the
    // default has.
    if (!v.is_array() || v.size() < 2 || v.size() > 3) Fail(key, "expected [x, y] or [x, y, z]");
    return {Number(v[0], key), Number(v[1], key), v.size() == 3 ? Number(v[2], key) : 0.0f};
  }
  Engine::Vec2 Vector2(const char* key, Engine::Vec2 def) const {
    if (!Has(key)) return def;
    const Json& v = j_[key];
    // One number stands for both axes, so a scale of 2 reads as (2, 2).
    if (v.is_number()) return {Number(v, key), Number(v, key)};
    if (!v.is_array() || v.size() != 2) Fail(key, "expected [x, y]");
    return {Number(v[0], key), Number(v[1], key)};
  }
  // A number, or [min, max] for a value drawn per particle.
  Engine::MinMaxFloat Range(const char* key, Engine::MinMaxFloat def) const {
    if (!Has(key)) return def;
    const Json& v = j_[key];
    if (v.is_number()) return {Number(v, key)};
    if (!v.is_array() || v.size() != 2) Fail(key, "expected a number or [min, max]");
    const float lo = Number(v[0], key), hi = Number(v[1], key);
    // Equal bounds are allowed, so [2, 2] passes and [2, 1] fails. Callers may rely on min being
    // the lower end.
    if (hi < lo) Fail(key, "expected min <= max");
    return {lo, hi};
  }
  // A colour, or [colour, colour] for a blend drawn per particle.
  Engine::MinMaxColor ColorRange(const char* key, Engine::MinMaxColor def) const {
    if (!Has(key)) return def;
    const Json& v = j_[key];
    // The first element tells a pair of colours from one colour: ["#ff0000", "#0000ff"] and [[1,
    // 0, 0], [0, 0, 1]] are pairs, while [1, 0, 0] is a single colour. A list of two numbers such
    // as [1, 0] falls through to ColorOf, which refuses it for its length.
    if (v.is_array() && v.size() == 2 && !v[0].is_number()) return {ColorOf(v[0], key), ColorOf(v[1], key)};
    return {ColorOf(v, key)};
  }
  template <class E>
  E Enum(const char* key, E def, std::initializer_list<std::pair<const char*, E>> names) const {
    if (!Has(key)) return def;
    // String also refuses a value that is not a text. The comparison below is exact, so "local"
    // does not match "Local".
    const std::string s = String(key, "");
    // Collects the accepted names, quoted and separated by commas, while searching. It is used
    // only when none of them matches.
    std::string all;
    for (const auto& [n, e] : names) {
      if (s == n) return e;
      all += all.empty() ? std::string("\"") + n + "\"" : std::string(", \"") + n + "\"";
    }
    // No return follows because Fail is [[noreturn]].
    Fail(key, "unknown value \"" + s + "\" (expected one of " + all + ")");
  }
  float NonNegative(const char* key, float def) const {
    // The test runs on the result of Float, so a negative default is refused as well as a negative
    // value in the file.
    const float v = Float(key, def);
    if (v < 0) Fail(key, "expected 0 or more");
    return v;
  }

 private:
  float Number(const Json& v, const std::string& key) const {
    float f = 0;
    // The limit is spelled out by hand in the message, so a change of kMaxMagnitude needs a change
    // of the text too.
    if (!Engine::JsonToFloat(v, f) || std::fabs(f) > Engine::DataLimits::kMaxMagnitude)
      Fail(key, "expected a number from -1000000 to 1000000");
    return f;
  }
  float Channel(const Json& v, const std::string& key) const {
    float f = 0;
    // Written as a negated range so that NaN, for which every comparison is false, is refused as
    // well. Channels are fractions: [255, 0, 0] fails.
    if (!Engine::JsonToFloat(v, f) || !(f >= 0 && f <= 1)) Fail(key, "expected colour channels from 0 to 1");
    return f;
  }

 public:
  // A number of a list that the caller checked is a number (a key time, a burst's time).
  float NumberAt(const Json& v, const std::string& key) const { return Number(v, key); }

 private:

  // Readers recurse into children and sub-emitters: the nesting is bounded so that a file
  // cannot make them recurse without end.
  Fields Inner(const std::string& key, const Json& v) const {
    // Object and At both come through here, so each object entered adds one level, while a list
    // adds none by itself. The check stands before the child reader is made, which ends the
    // recursion of ReadParticle and ReadPart with a field name instead of a stack overflow.
    if (depth_ >= Engine::DataLimits::kMaxNesting)
      Fail(key, "nested more than " + std::to_string(Engine::DataLimits::kMaxNesting) + " objects deep");
    return {v, Name(key), fail_, depth_ + 1};
  }

  // A reference, not a copy: the parsed Json must outlive this reader and every reader derived
  // from it. The parse functions therefore keep the Json in a local declared before their Fields.
  const Json& j_;
  std::string prefix_;
  FailFn fail_;
  int depth_ = 0;
};

// The file name is captured by value because the function is copied into every nested reader. A
// message reads like: Music box file x.json: field "prince.body": missing.
Fields::FailFn FileFail(const std::string& file) {
  return [file](const std::string& field, const std::string& what) {
    throw DataError("Music box file " + file + ": field \"" + field + "\": " + what);
  };
}

// Fields looks everything up by key, so the root has to be an object. There is no key to name at
// this level, hence the empty field name.
Json ParseFile(const std::string& text, const std::string& path) {
  Json j = Engine::ParseJsonText(text, path, "Music box file");
  if (!j.is_object()) throw DataError("Music box file " + path + ": field \"\": expected an object");
  return j;
}

std::string ReadText(const std::string& path) { return Engine::ReadDataFile(path, "Music box file"); }

// ---------------------------------------------------------------- particles

#define PARTICLE_FIELDS                                                                                             \
  "duration", "loop", "playOnAwake", "startLifetime", "startSpeed", "startSize", "startColor", "gravity", "drag", \
      "simulationSpace", "maxParticles", "rateOverTime", "bursts", "shape", "shapeRadius", "shapeAngle",           \
      "colorOverLifetimeStart", "colorOverLifetimeEnd", "sizeOverLifetimeStart", "sizeOverLifetimeEnd",            \
      "subEmitterCount", "subEmitterInheritColor", "haloSize", "haloAlpha", "sortingOrder"

// The settings every emitter shares, from files and from object templates alike.
void ReadParticleSettings(const Fields& f, ParticleData& p) {
  // Each field is read with the present value of p as its default, so whatever the caller put into
  // p beforehand stays where the file is silent. Fireworks inherit from the rocket this way.
  p.duration = f.NonNegative("duration", p.duration);
  p.loop = f.Bool("loop", p.loop);
  p.playOnAwake = f.Bool("playOnAwake", p.playOnAwake);
  p.startLifetime = f.Range("startLifetime", p.startLifetime);
  // Range has already refused min > max for values from the file, so testing min covers the whole
  // range: [0.5, 2] passes and [0, 2] fails.
  if (p.startLifetime.min <= 0) f.Fail("startLifetime", "expected more than 0 seconds");
  p.startSpeed = f.Range("startSpeed", p.startSpeed);
  p.startSize = f.Range("startSize", p.startSize);
  p.startColor = f.ColorRange("startColor", p.startColor);
  p.gravity = f.Vector3("gravity", p.gravity);
  p.drag = f.NonNegative("drag", p.drag);
  p.simulationSpace = f.Enum("simulationSpace", p.simulationSpace,
                             {{"Local", Engine::ParticleSimulationSpace::Local}, {"World", Engine::ParticleSimulationSpace::World}});
  p.maxParticles = f.Int("maxParticles", p.maxParticles, 1, Engine::DataLimits::kMaxParticles);
  p.rateOverTime = f.NonNegative("rateOverTime", p.rateOverTime);
  const Json& bursts = f.List("bursts", false);
  // Bursts are replaced, not appended to. A missing "bursts" keeps the inherited ones, and an
  // empty list removes them.
  if (f.Has("bursts")) p.bursts.clear();
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    const std::string field = "bursts[" + std::to_string(i) + "]";
    const Json& b = bursts[i];
    long long count = 0;
    float time = 0;
    // The order matters: the list and size tests come first, so b[0] and b[1] are touched only
    // when they exist. [0.5, 30] gives 30 particles at 0.5 seconds, while [0.5, 2.5] fails for its
    // count.
    if (!b.is_array() || b.size() != 2 || !Engine::JsonToFloat(b[0], time) || time < 0 || time > Engine::DataLimits::kMaxMagnitude ||
        !Engine::JsonToWhole(b[1], 0, Engine::DataLimits::kMaxBurstCount, count))
      f.Fail(field, "expected [time, count] with a time from 0 to 1000000 and a whole count from 0 to " +
                        std::to_string(Engine::DataLimits::kMaxBurstCount));
    p.bursts.push_back({time, static_cast<int>(count)});
  }
  p.shape = f.Enum("shape", p.shape,
                   {{"Point", Engine::ParticleShape::Point}, {"Circle", Engine::ParticleShape::Circle}, {"Cone", Engine::ParticleShape::Cone}});
  p.shapeRadius = f.NonNegative("shapeRadius", p.shapeRadius);
  p.shapeAngle = f.Float("shapeAngle", p.shapeAngle);
  p.colorOverLifetimeStart = f.Color("colorOverLifetimeStart", p.colorOverLifetimeStart);
  p.colorOverLifetimeEnd = f.Color("colorOverLifetimeEnd", p.colorOverLifetimeEnd);
  p.sizeOverLifetimeStart = f.Float("sizeOverLifetimeStart", p.sizeOverLifetimeStart);
  p.sizeOverLifetimeEnd = f.Float("sizeOverLifetimeEnd", p.sizeOverLifetimeEnd);
  p.subEmitterCount = f.Int("subEmitterCount", p.subEmitterCount, 0, Engine::DataLimits::kMaxSubEmitterCount);
  p.subEmitterInheritColor = f.Bool("subEmitterInheritColor", p.subEmitterInheritColor);
  p.haloSize = f.NonNegative("haloSize", p.haloSize);
  p.haloAlpha = f.NonNegative("haloAlpha", p.haloAlpha);
  // The lower bound reaches one further than the upper one, like the range of a signed integer.
  // The trail reader below uses the same bounds.
  p.sortingOrder = f.Int("sortingOrder", p.sortingOrder, -Engine::DataLimits::kMaxSortingOrder - 1, Engine::DataLimits::kMaxSortingOrder);
}

// An emitter of a data file: its settings, where it stands, its children and its sub-emitter.
// Fields missing here are taken from `base` (a firework takes the shared rocket's settings).
// A firework may also give "colors", its burst's colours.
ParticleData ReadParticle(const Fields& f, const ParticleData& base, bool firework = false) {
  // "colors" is accepted here but read by ParseFireworks. The calls for sub-emitters and children
  // leave the flag off, so the field is allowed only at the top level of a firework.
  if (firework)
    f.Only({PARTICLE_FIELDS, "name", "position", "children", "subEmitter", "colors"});
  else
    f.Only({PARTICLE_FIELDS, "name", "position", "children", "subEmitter"});
  // The copy still shares the sub-emitter of base through its pointer, and the code below replaces
  // that pointer before anything writes through it.
  ParticleData p = base;
  p.name = f.String("name", p.name);
  p.position = f.Vector3("position", p.position);
  ReadParticleSettings(f, p);
  // A given sub-emitter is read over the one of base, so it may name just the fields that differ.
  // Otherwise base's sub-emitter is copied, because ParseFireworks later sets its startColor, and
  // with a shared object that would recolour the rocket and the other fireworks. Only this level
  // is copied: a sub-emitter inside the copy stays shared.
  if (f.Has("subEmitter"))
    p.subEmitter = std::make_shared<ParticleData>(ReadParticle(f.Object("subEmitter"), base.subEmitter ? *base.subEmitter : ParticleData{}));
  else if (base.subEmitter)
    p.subEmitter = std::make_shared<ParticleData>(*base.subEmitter);
  if (p.subEmitter && p.subEmitter->name.empty()) p.subEmitter->name = "SubEmitter";
  const Json& kids = f.List("children", false);
  // As with bursts, a given list replaces the inherited children, and an empty one removes them.
  if (f.Has("children")) p.children.clear();
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Fields kf = f.At("children[" + std::to_string(i) + "]", kids[i]);
    // A child starts from plain defaults and inherits nothing from its parent, which is why its
    // name has to be given.
    ParticleData child = ReadParticle(kf, ParticleData{});
    if (child.name.empty()) kf.Fail("name", "missing");
    p.children.push_back(std::move(child));
  }
  return p;
}

// ---------------------------------------------------------------- shapes

void CheckShape(const Fields& f, const std::string& shape) {
  // The message below repeats these names, so a new shape has to be added in both places.
  static const std::set<std::string> kShapes = {"square", "rounded", "circle", "heart", "star", "diamond", "ring", "triangle"};
  if (!kShapes.count(shape))
    f.Fail("shape", "unknown shape \"" + shape + "\" (square, rounded, circle, heart, star, diamond, ring, triangle)");
}

// Walks the parts below `prefix`, collecting the paths the built hierarchy will have.
void ReadParts(const Fields& f, const char* key, std::vector<ShapePart>& out, const std::string& prefix,
               std::set<std::string>& paths, bool required);

// Reads one part and, through ReadParts, everything below it. The set is shared by the whole walk,
// and animation curves and timeline markers are checked against it later.
ShapePart ReadPart(const Fields& f, const std::string& prefix, std::set<std::string>& paths) {
  f.Only({"name", "kind", "shape", "position", "rotation", "scale", "size", "color", "radius", "innerRadius", "teeth", "children"});
  ShapePart p;
  p.name = f.RequiredString("name");
  // Paths are joined with '/', so a name containing one could not be told from a part and its
  // child.
  if (p.name.empty() || p.name.find('/') != std::string::npos) f.Fail("name", "expected a name without '/'");
  // With the prefix "Torso" the name "Arm" becomes "Torso/Arm". A top-level part is its bare name.
  const std::string path = prefix.empty() ? p.name : prefix + "/" + p.name;
  // Only the full path has to be unique: two parts named "Arm" may exist under different parents.
  // Unique paths let FindPart stop at the first match.
  if (!paths.insert(path).second) f.Fail("name", "\"" + path + "\" is used twice");
  p.kind = f.Enum("kind", ShapePart::Kind::Sprite,
                  {{"sprite", ShapePart::Kind::Sprite}, {"glow", ShapePart::Kind::Glow}, {"wheel", ShapePart::Kind::Wheel},
                   {"empty", ShapePart::Kind::Empty}});
  p.shape = f.String("shape", p.shape);
  // The shape is checked for sprites alone. The other kinds keep the text unchecked.
  if (p.kind == ShapePart::Kind::Sprite) CheckShape(f, p.shape);
  p.position = f.Vector3("position", {});
  p.rotation = f.Float("rotation", 0);
  p.scale = f.Vector2("scale", {1, 1});
  p.size = f.Vector2("size", {1, 1});
  p.color = f.Color("color", Engine::ColorRGBA::White());
  p.radius = f.NonNegative("radius", p.radius);
  p.innerRadius = f.NonNegative("innerRadius", p.innerRadius);
  p.teeth = f.Int("teeth", p.teeth, Engine::DataLimits::kMinTeeth, Engine::DataLimits::kMaxTeeth);
  // The path of this part becomes the prefix of its children, and it is already in the set by now,
  // so a parent is always entered before its children.
  ReadParts(f, "children", p.children, path, paths, false);
  return p;
}

void ReadParts(const Fields& f, const char* key, std::vector<ShapePart>& out, const std::string& prefix,
               std::set<std::string>& paths, bool required) {
  // File order is kept in the output. With required set, a missing list fails but an empty one is
  // accepted.
  const Json& list = f.List(key, required);
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back(ReadPart(f.At(std::string(key) + "[" + std::to_string(i) + "]", list[i]), prefix, paths));
}

// ---------------------------------------------------------------- curves, clips, controllers

std::vector<Engine::TransformCurve> ReadCurves(const Fields& f, const char* key, const std::set<std::string>& paths,
                                               const std::string& pathsOf) {
  std::vector<Engine::TransformCurve> out;
  const Json& list = f.List(key, true);
  for (std::size_t i = 0; i < list.size(); ++i) {
    Fields c = f.At(std::string(key) + "[" + std::to_string(i) + "]", list[i]);
    c.Only({"path", "property", "interpolation", "keys"});
    Engine::TransformCurve curve;
    curve.path = c.String("path", "");
    // An empty path means the animated object itself. The set holds only the parts below it, so an
    // empty path is not looked up.
    if (!curve.path.empty() && !paths.count(curve.path))
      c.Fail("path", "no part named \"" + curve.path + "\" below " + pathsOf);
    curve.property = c.Enum("property", Engine::TransformProperty::LocalPosition,
                            {{"position", Engine::TransformProperty::LocalPosition},
                             {"rotation", Engine::TransformProperty::LocalEulerAngles},
                             {"scale", Engine::TransformProperty::LocalScale}});
    // Enum returns its default for a missing key, so LocalPosition above is only a filler until
    // this check refuses a curve without a property.
    if (!c.Has("property")) c.Fail("property", "missing");
    curve.interpolation = c.Enum("interpolation", Engine::CurveInterpolation::Linear,
                                 {{"linear", Engine::CurveInterpolation::Linear},
                                  {"smooth", Engine::CurveInterpolation::Smooth},
                                  {"constant", Engine::CurveInterpolation::Constant}});
    const Json& keys = c.List("keys", true);
    if (keys.empty()) c.Fail("keys", "expected at least one key");
    // Starting at -1 lets a first key at time 0 pass the "grow" test. The separate t < 0 test is
    // still needed, since -0.5 is greater than -1. Times of 0, 0.5, 0.5 fail at the third key.
    float last = -1;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const Json& kv = keys[k];
      const std::string field = "keys[" + std::to_string(k) + "]";
      bool ok = kv.is_array() && (kv.size() == 3 || kv.size() == 4);
      // Tests the form of the whole key first, so the NumberAt calls below only have the range
      // left to refuse.
      for (std::size_t n = 0; ok && n < kv.size(); ++n) ok = kv[n].is_number();
      if (!ok) c.Fail(field, "expected [time, x, y] or [time, x, y, z]");
      const float t = c.NumberAt(kv[0], field);
      if (t < 0 || t <= last) c.Fail(field, "times must start at 0 or later and grow");
      last = t;
      // A key without z gets the neutral value of its property: 1 for scale, so that the depth is
      // not flattened to nothing, and 0 for position and rotation. A scale key [0.5, 2, 2] becomes
      // (2, 2, 1) at time 0.5.
      const float z = kv.size() == 4 ? c.NumberAt(kv[3], field) : (curve.property == Engine::TransformProperty::LocalScale ? 1.0f : 0.0f);
      curve.keys.push_back({t, {c.NumberAt(kv[1], field), c.NumberAt(kv[2], field), z}});
    }
    out.push_back(std::move(curve));
  }
  return out;
}

// Keyed by "Prince" and "Princess", the same names ParseAnimations uses to take the controllers
// out.
struct Animations {
  std::map<std::string, Engine::AnimatorControllerPtr> controllers;
};

// Builds one controller per figure in three passes: states with their clips, then links between
// states, then transitions. A clip is read anew for each state that names it, so states do not
// share clip objects, and a clip that no state names is not read at all.
Animations ReadAnimations(const std::string& text, const std::string& file, const std::set<std::string>& princePaths,
                          const std::set<std::string>& princessPaths) {
  const Json j = ParseFile(text, file);
  Fields f(j, "", FileFail(file));
  f.Only({"clips", "controllers"});
  // Clips are checked against the figure that uses them, once the controllers name them.
  Fields clips = f.Object("clips");
  Fields ctrls = f.Object("controllers");
  ctrls.Only({"Prince", "Princess"});
  Animations out;
  for (const char* who : {"Prince", "Princess"}) {
    // The same clip can be valid for one figure and fail for the other, because its curve paths
    // are looked up among the parts of the figure being read.
    const std::set<std::string>& paths = std::string(who) == "Prince" ? princePaths : princessPaths;
    Fields c = ctrls.Object(who);
    c.Only({"default", "states", "transitions"});
    auto ctrl = std::make_shared<Engine::AnimatorController>();
    ctrl->name = who;
    const Json& states = c.List("states", true);
    for (std::size_t i = 0; i < states.size(); ++i) {
      Fields s = c.At("states[" + std::to_string(i) + "]", states[i]);
      s.Only({"name", "clip", "speed", "next"});
      Engine::AnimatorState st;
      st.name = s.RequiredString("name");
      // The state is not in the list yet, so a negative result means the name is new. The second
      // of two equal names is the one reported.
      if (ctrl->FindState(st.name) >= 0) s.Fail("name", "state \"" + st.name + "\" is listed twice");
      st.speed = s.Float("speed", 1.0f);
      st.nextState = s.String("next", "");
      // A state may have no clip. One that is named must exist in "clips".
      if (s.Has("clip")) {
        const std::string clipName = s.String("clip", "");
        if (!clips.Has(clipName.c_str())) s.Fail("clip", "no clip named \"" + clipName + "\" in \"clips\"");
        Fields cl = clips.Object(clipName.c_str());
        cl.Only({"length", "loop", "steps", "curves"});
        auto clip = std::make_shared<Engine::AnimationClip>();
        clip->name = clipName;
        clip->length = cl.RequiredFloat("length");
        if (!(clip->length > 0)) cl.Fail("length", "expected more than 0 seconds");
        clip->loop = cl.Bool("loop", false);
        clip->steps = cl.Float("steps", 0.0f);
        // Values between 0 and 1 are refused: 0 and 12 pass, 0.5 does not.
        if (!(clip->steps == 0 || (clip->steps >= 1 && clip->steps <= 240)))
          cl.Fail("steps", "expected 0 (every frame) or 1 to 240 poses a second");
        clip->curves = ReadCurves(cl, "curves", paths, std::string("the figure \"") + who + "\"");
        st.clip = clip;
      }
      ctrl->states.push_back(std::move(st));
    }
    // Done after all states are known, because "next" may name a state further down the list. An
    // empty "next" is left alone.
    for (std::size_t i = 0; i < ctrl->states.size(); ++i) {
      const std::string& next = ctrl->states[i].nextState;
      if (!next.empty() && ctrl->FindState(next) < 0)
        c.Fail("states[" + std::to_string(i) + "].next", "no state named \"" + next + "\"");
    }
    ctrl->defaultState = c.String("default", "");
    // The default may be left out and then stays empty. A name that is given must exist.
    if (!ctrl->defaultState.empty() && ctrl->FindState(ctrl->defaultState) < 0)
      c.Fail("default", "no state named \"" + ctrl->defaultState + "\"");
    const Json& transitions = c.List("transitions", true);
    // Collects the triggers that some transition takes, for the check after the loop.
    std::set<std::string> triggers;
    for (std::size_t i = 0; i < transitions.size(); ++i) {
      Fields t = c.At("transitions[" + std::to_string(i) + "]", transitions[i]);
      t.Only({"trigger", "from", "to", "toSelf"});
      Engine::AnimatorTransition tr;
      tr.trigger = t.RequiredString("trigger");
      tr.from = t.String("from", "");
      tr.to = t.RequiredString("to");
      tr.canTransitionToSelf = t.Bool("toSelf", false);
      // An empty "from" is accepted and not looked up, while "to" must always name an existing
      // state.
      if (!tr.from.empty() && ctrl->FindState(tr.from) < 0) t.Fail("from", "no state named \"" + tr.from + "\"");
      if (ctrl->FindState(tr.to) < 0) t.Fail("to", "no state named \"" + tr.to + "\"");
      triggers.insert(tr.trigger);
      ctrl->transitions.push_back(std::move(tr));
    }
    // The music box sets these two on every check.
    for (const char* needed : {"Stuck", "Idle"})
      if (!triggers.count(needed)) c.Fail("transitions", std::string("no transition takes the trigger \"") + needed + "\"");
    out.controllers[who] = ctrl;
  }
  return out;
}

// Needs the paths that ParseMusicBox collected. Those include the parts of both figures, so a
// track can move a part of a figure as well as a part of the box.
Engine::TimelineAssetPtr ReadTimeline(const std::string& text, const std::string& file, const std::set<std::string>& boxPaths) {
  const Json j = ParseFile(text, file);
  Fields f(j, "", FileFail(file));
  f.Only({"name", "duration", "wrap", "tracks", "markers"});
  auto tl = std::make_shared<Engine::TimelineAsset>();
  tl->name = f.String("name", "Win");
  tl->duration = f.RequiredFloat("duration");
  if (!(tl->duration > 0)) f.Fail("duration", "expected more than 0 seconds");
  const Json& tracks = f.List("tracks", true);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    Fields t = f.At("tracks[" + std::to_string(i) + "]", tracks[i]);
    t.Only({"name", "curves"});
    // Tracks animate the director's own object (the music box) and the parts below it.
    tl->tracks.emplace_back(t.String("name", "Track " + std::to_string(i)), nullptr, ReadCurves(t, "curves", boxPaths, "the music box"));
  }
  const Json& markers = f.List("markers", false);
  for (std::size_t i = 0; i < markers.size(); ++i) {
    Fields m = f.At("markers[" + std::to_string(i) + "]", markers[i]);
    m.Only({"time", "message", "receiver"});
    Engine::TimelineMarker marker;
    marker.time = m.RequiredFloat("time");
    // Both ends are included: with a duration of 4, a marker at 4 is accepted. Markers keep their
    // file order and need not be sorted by time.
    if (marker.time < 0 || marker.time > tl->duration) m.Fail("time", "expected a time within the timeline's duration");
    marker.message = m.RequiredString("message");
    // RequiredString lets an empty text through, so it is refused here.
    if (marker.message.empty()) m.Fail("message", "expected a message name");
    marker.receiverPath = m.String("receiver", "");
    if (!marker.receiverPath.empty() && !boxPaths.count(marker.receiverPath))
      m.Fail("receiver", "no part named \"" + marker.receiverPath + "\" below the music box");
    tl->markers.push_back(std::move(marker));
  }
  return tl;
}

// Fills both sets: figurePaths with paths relative to the figure, used for its clips, and boxPaths
// with the same parts seen from the box, used for the timeline.
FigureData ReadFigure(const Fields& f, const char* standName, const char* figureName, std::set<std::string>& boxPaths,
                      std::set<std::string>& figurePaths) {
  f.Only({"stand", "standParts", "figureParts", "body", "normalColor", "kissColor"});
  FigureData fig;
  fig.standPosition = f.Vector3("stand", {});
  ReadParts(f, "standParts", fig.standParts, standName, boxPaths, false);
  // The figure's parts are named relative to its animator (figurePaths) and to the box.
  const std::string figurePath = std::string(standName) + "/" + figureName;
  // Inserted after the stand's parts, so a stand part that took the figure's own name is found
  // here and reported.
  if (!boxPaths.insert(figurePath).second) f.Fail("standParts", "\"" + figurePath + "\" is used twice");
  // The empty prefix makes these paths relative to the figure. A part "Torso" is entered as
  // "Torso" here, and the loop below adds it to boxPaths behind the stand and figure names.
  ReadParts(f, "figureParts", fig.figureParts, "", figurePaths, true);
  // These inserts cannot clash: a part's path is entered before those of its children, and
  // figurePath itself was new just above.
  for (const std::string& p : figurePaths) boxPaths.insert(figurePath + "/" + p);
  fig.body = f.RequiredString("body");
  // Proves only that the part exists. ParseMusicBox checks afterwards that it is a sprite.
  if (!figurePaths.count(fig.body)) f.Fail("body", "no figure part named \"" + fig.body + "\"");
  fig.normalColor = f.Color("normalColor", Engine::ColorRGBA::White());
  // Falls back to the normal colour, so it has to be read after it. A figure without "kissColor"
  // has the same value for both.
  fig.kissColor = f.Color("kissColor", fig.normalColor);
  return fig;
}

// A sprite part anywhere in a list, by path.
const ShapePart* FindPart(const std::vector<ShapePart>& parts, const std::string& path) {
  // For "Torso/Head" the head is "Torso" and the search goes on for "Head" among its children.
  // Without a slash, find gives npos and substr returns the whole path.
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  // Returns a part of any kind, so the caller tests the kind. The pointer leads into the given
  // list and is valid only while that list is unchanged.
  for (const ShapePart& p : parts)
    if (p.name == head) return slash == std::string::npos ? &p : FindPart(p.children, path.substr(slash + 1));
  return nullptr;
}

}  // namespace

// Copies the settings that ReadParticleSettings reads. A setting added to PARTICLE_FIELDS needs a
// line in both functions, or it is accepted but has no effect. The name, position, children and
// sub-emitter are not applied here.
void ParticleData::ApplyTo(Engine::ParticleSystem& ps) const {
  ps.sortingOrder = sortingOrder;
  ps.duration = duration;
  ps.loop = loop;
  ps.playOnAwake = playOnAwake;
  ps.startLifetime = startLifetime;
  ps.startSpeed = startSpeed;
  ps.startSize = startSize;
  ps.startColor = startColor;
  ps.gravity = gravity;
  ps.drag = drag;
  ps.simulationSpace = simulationSpace;
  ps.maxParticles = maxParticles;
  ps.rateOverTime = rateOverTime;
  ps.bursts = bursts;
  ps.shape = shape;
  ps.shapeRadius = shapeRadius;
  ps.shapeAngle = shapeAngle;
  ps.colorOverLifetimeStart = colorOverLifetimeStart;
  ps.colorOverLifetimeEnd = colorOverLifetimeEnd;
  ps.sizeOverLifetimeStart = sizeOverLifetimeStart;
  ps.sizeOverLifetimeEnd = sizeOverLifetimeEnd;
  ps.subEmitterCount = subEmitterCount;
  ps.subEmitterInheritColor = subEmitterInheritColor;
  ps.haloSize = haloSize;
  ps.haloAlpha = haloAlpha;
}

namespace MusicBoxAssets {

// Has to run before ParseAnimations and ParseWinTimeline, which check their names against the
// paths collected here.
MusicBoxData ParseMusicBox(const std::string& text, const std::string& boxFile, PartPaths& paths) {
  const Json j = ParseFile(text, boxFile);
  Fields f(j, "", FileFail(boxFile));
  f.Only({"box", "prince", "princess", "heart", "heartColor", "kissParticle", "stuckParticle"});
  MusicBoxData data;
  // Clears what an earlier call may have left, which would otherwise let names of another box pass
  // as known parts.
  paths = {};
  std::set<std::string>& boxPaths = paths.box;
  // These objects are not listed under "box", so their names are entered first. That lets the
  // timeline address them, and a top-level box part with one of these names fails as used twice.
  boxPaths = {MusicBoxScene::kPrinceStand, MusicBoxScene::kPrincessStand, MusicBoxScene::kHeart, MusicBoxScene::kKissParticle,
              MusicBoxScene::kStuckParticle};
  std::set<std::string>& princePaths = paths.prince;
  std::set<std::string>& princessPaths = paths.princess;
  ReadParts(f, "box", data.boxParts, "", boxPaths, true);
  data.prince = ReadFigure(f.Object("prince"), MusicBoxScene::kPrinceStand, MusicBoxScene::kPrince, boxPaths, princePaths);
  data.princess = ReadFigure(f.Object("princess"), MusicBoxScene::kPrincessStand, MusicBoxScene::kPrincess, boxPaths, princessPaths);
  for (const FigureData* fig : {&data.prince, &data.princess}) {
    // ReadFigure has made sure the path exists. What this adds is the kind: a glow, wheel or empty
    // part is refused as a body.
    const ShapePart* body = FindPart(fig->figureParts, fig->body);
    if (!body || body->kind != ShapePart::Kind::Sprite)
      f.Fail(fig == &data.prince ? "prince.body" : "princess.body", "the body must be a sprite part");
  }
  {
    // Not read through ReadPart, which requires a "name" and would refuse this one as already
    // used. The colour comes from the top-level "heartColor".
    Fields h = f.Object("heart");
    h.Only({"position", "size", "shape", "rotation", "scale"});
    data.heart.name = MusicBoxScene::kHeart;
    data.heart.shape = h.String("shape", "heart");
    CheckShape(h, data.heart.shape);
    data.heart.position = h.Vector3("position", {});
    data.heart.size = h.Vector2("size", {0.5f, 0.5f});
    data.heart.rotation = h.Float("rotation", 0);
    data.heart.scale = h.Vector2("scale", {1, 1});
  }
  data.heartColor = f.Color("heartColor", data.heartColor);
  data.kissParticle = ReadParticle(f.Object("kissParticle"), ParticleData{});
  // Overrides a "name" from the file, so that the name agrees with the path entered in boxPaths
  // above. The same holds for the stuck particle.
  data.kissParticle.name = MusicBoxScene::kKissParticle;
  data.stuckParticle = ReadParticle(f.Object("stuckParticle"), ParticleData{});
  data.stuckParticle.name = MusicBoxScene::kStuckParticle;

  return data;
}

FigureControllers ParseAnimations(const std::string& text, const std::string& file, const PartPaths& paths) {
  Animations anims = ReadAnimations(text, file, paths.prince, paths.princess);
  // ReadAnimations either fills both entries or throws, so operator[] finds them here and does not
  // create empty ones.
  return {anims.controllers["Prince"], anims.controllers["Princess"]};
}

Engine::TimelineAssetPtr ParseWinTimeline(const std::string& text, const std::string& file, const PartPaths& paths) {
  return ReadTimeline(text, file, paths.box);
}

MusicBoxData LoadMusicBox(const std::string& dir) {
  const std::string boxFile = dir + "/music_box.json", animFile = dir + "/animations.json",
                    timelineFile = dir + "/win_timeline.json";
  PartPaths paths;
  // Runs first because it fills the paths for the two calls after it. An error in any of the three
  // files throws, so the caller never receives a half-filled box.
  MusicBoxData data = ParseMusicBox(ReadText(boxFile), boxFile, paths);
  const FigureControllers figures = ParseAnimations(ReadText(animFile), animFile, paths);
  data.prince.controller = figures.prince;
  data.princess.controller = figures.princess;
  data.winTimeline = ParseWinTimeline(ReadText(timelineFile), timelineFile, paths);
  return data;
}


FireworksData LoadFireworks(const std::string& path) { return ParseFireworks(ReadText(path), path); }

FireworksData ParseFireworks(const std::string& text, const std::string& path) {
  const Json j = ParseFile(text, path);
  Fields f(j, "", FileFail(path));
  f.Only({"rocket", "fireworks"});
  // Every firework starts from the shared rocket and overrides what it gives.
  ParticleData rocket = ReadParticle(f.Object("rocket"), ParticleData{});
  // This guarantees every firework a sub-emitter, its own or a copy of the rocket's, so the
  // "colors" step below can use the pointer without a test.
  if (!rocket.subEmitter) f.Fail("rocket.subEmitter", "missing: a rocket bursts into its sub-emitter");
  FireworksData out;
  const Json& list = f.List("fireworks", true);
  if (list.empty()) f.Fail("fireworks", "expected at least one firework");
  for (std::size_t i = 0; i < list.size(); ++i) {
    Fields fw = f.At("fireworks[" + std::to_string(i) + "]", list[i]);
    // Takes the rocket as base. "colors" is applied after this call, so it wins over a startColor
    // given inside the firework's own "subEmitter".
    ParticleData p = ReadParticle(fw, rocket, true);
    // A firework without a name has inherited the rocket's, so an equal name counts as not given.
    // The first entry then becomes "Firework1".
    if (p.name.empty() || p.name == rocket.name) p.name = "Firework" + std::to_string(i + 1);
    // "colors": the burst's two colours, the common case of a firework that differs.
    if (fw.Has("colors")) p.subEmitter->startColor = fw.ColorRange("colors", p.subEmitter->startColor);
    out.fireworks.push_back(std::move(p));
  }
  return out;
}

MusicBoxData LoadDefaultMusicBox() { return LoadMusicBox(Engine::Assets::Path("music_box")); }

FireworksData LoadDefaultFireworks() { return LoadFireworks(Engine::Assets::Path("music_box/fireworks.json")); }

// Effect is registered on every call. The other two are registered only when their names are still
// free, so a reader registered earlier stays in place.
void RegisterComponentReaders() {
  using Engine::ComponentData;
  Engine::TemplateLoader::Register<Effect>("Effect", [](Effect& e, const ComponentData& d) { Effect::ReadTemplate(e, d); });
  if (!Engine::TemplateLoader::IsRegistered("ParticleSystem")) {
    Engine::TemplateLoader::Register<Engine::ParticleSystem>("ParticleSystem", [](Engine::ParticleSystem& ps, const ComponentData& d) {
      // Sends errors to the template's own Fail, which can report them for the template instead of
      // a music box file. Capturing d by reference is fine because f does not outlive this call.
      Fields f(d.json(), "", [&d](const std::string& field, const std::string& what) { d.Fail(field, what); });
      // Unlike an emitter in a data file, a component takes no "name", "position", "children" or
      // "subEmitter".
      f.Only({"type", PARTICLE_FIELDS, "subEmitterOnDeath", "material"});
      ParticleData p;
      // The one value taken from the component. Every other field missing from the template gets
      // the default of ParticleData, and ApplyTo then writes it over what ps held.
      p.playOnAwake = ps.playOnAwake;
      ReadParticleSettings(f, p);
      p.ApplyTo(ps);
      ps.subEmitterOnDeath = d.RefOf<Engine::ParticleSystem>("subEmitterOnDeath");
      // Without a material in the template, the one the component already has is kept.
      if (auto m = d.Material("material")) ps.sharedMaterial(m);
    });
  }
  if (!Engine::TemplateLoader::IsRegistered("TrailRenderer")) {
    Engine::TemplateLoader::Register<Engine::TrailRenderer>("TrailRenderer", [](Engine::TrailRenderer& t, const ComponentData& d) {
      // The trail passes the component's present values as defaults, unlike the particle reader
      // above, which starts from a fresh ParticleData.
      t.time = d.Float("time", t.time);
      t.startWidth = d.Float("startWidth", t.startWidth);
      t.endWidth = d.Float("endWidth", t.endWidth);
      t.startColor = d.Color("startColor", t.startColor);
      t.endColor = d.Color("endColor", t.endColor);
      t.minVertexDistance = d.Float("minVertexDistance", t.minVertexDistance);
      t.emitting = d.Bool("emitting", t.emitting);
      t.sortingOrder = d.Int("sortingOrder", t.sortingOrder, -Engine::DataLimits::kMaxSortingOrder - 1, Engine::DataLimits::kMaxSortingOrder);
      if (auto m = d.Material("material")) t.sharedMaterial(m);
    });
  }
}

}  // namespace MusicBoxAssets
