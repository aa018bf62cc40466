// SPDX-License-Identifier: MIT
#include "puzzle/board_assets.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "platform/data_file.h"
#include "platform/json.h"
#include "platform/physics.h"
#include "platform/template_loader.h"
#include "puzzle/gear.h"
#include "puzzle/tile.h"
#include "puzzle/rules/gear_traits.h"

namespace BoardAssets {

namespace {
// Turns the JSON that describes the board's pieces into objects, and refuses data the board could
// not use with a DataError that names the file and the field. The readers from
// RegisterComponentReaders fill Tile, BoxCollider and Gear components while the template loader
// builds an object, so they have to be registered before LoadObjectPooler runs. LoadObjectPooler
// checks each gear against its traits and, when given rules, each tile against its cell, and
// returns lists indexed by enum value. CheckLevelsAgainstTemplates then uses those lists to prove
// that the levels can be built. LoadSpriteCollection stands apart and needs no registered reader.
std::optional<Direction> DirectionFromName(const std::string& s) {
  // Names are matched against ToString's own spelling, so the data and the error messages use the
  // same words. A name outside these five gives nullopt, which the Gear reader turns into a
  // failure.
  for (Direction d : {Direction::None, Direction::Up, Direction::Right, Direction::Down, Direction::Left})
    if (ToString(d) == s) return d;
  return std::nullopt;
}

// Gives the folder without its last slash: "assets/templates/pooler.json" becomes
// "assets/templates". A bare file name gives ".", so that adding "/" and another name still makes
// a relative path.
std::string DirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

Engine::ColorRGBA ReadColor(const Engine::Json& j, const char* key, const std::string& path) {
  if (!j.contains(key)) throw DataError("Colour collection " + path + ": field \"" + key + "\": missing");
  const auto& v = j[key];
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    throw DataError("Colour collection " + path + ": field \"" + key + "\": expected [r, g, b] or [r, g, b, a]");
  // Alpha starts at 1, so a colour of three numbers comes out opaque. The size check above keeps
  // the loop within these four slots.
  float c[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < v.size(); ++i)
    if (!Engine::JsonToFloat(v[i], c[i]) || c[i] < 0 || c[i] > 1)
      throw DataError("Colour collection " + path + ": field \"" + key + "\": expected numbers from 0 to 1");
  return {c[0], c[1], c[2], c[3]};
}

// A gear template that the game could not drive is refused here, not half-way through a build.
void CheckGearTemplate(Engine::GameObject* tmpl, GearType type, const std::string& file) {
  // Leaves by throwing, so the code after a failed check never runs; that is why g can be used
  // without another null test.
  auto fail = [&](const std::string& what) {
    throw DataError("Gear template " + file + " (" + std::string(ToString(type)) + "): " + what);
  };
  Gear* g = tmpl->GetComponent<Gear>();
  if (!g) fail("has no Gear component");
  std::set<Direction> seen;
  for (Direction d : g->connectDirections)
    if (!seen.insert(d).second) fail("field \"connectDirections\": socket " + std::string(ToString(d)) + " is listed twice");
  // Spare renderers are accepted here; only too few are refused. The comparisons with the traits
  // further down are exact for sockets and wheels.
  if (g->meshRenderers.size() < g->gearTrans.size())
    fail("field \"meshRenderers\": " + std::to_string(g->meshRenderers.size()) + " renderers for " +
         std::to_string(g->gearTrans.size()) + " wheels");
  if (g->connectDirections.size() < g->gearTrans.size())
    fail("field \"connectDirections\": " + std::to_string(g->connectDirections.size()) + " sockets for " +
         std::to_string(g->gearTrans.size()) + " wheels");
  if (IsSingleWheel(type) && g->gearTrans.empty()) fail("field \"gearTrans\": a single-wheel piece needs its wheel");
  if (IsTwoWheel(type) && g->gearTrans.size() < 2) fail("field \"gearTrans\": a two-wheel piece needs two wheels");
  // The rule knows each kind by its traits: the template must show the same piece.
  const GearTraits& traits = Traits(type);
  // Used only for the error message: the sockets the traits list, joined by commas.
  std::string expected;
  for (std::uint8_t k = 0; k < traits.socketCount; ++k) expected += (k ? ", " : "") + std::string(ToString(traits.sockets[k]));
  // Starting from equal counts keeps k inside both lists, and the loop stops at the first
  // difference. Order matters: the right sockets in another order are still refused.
  bool same = g->connectDirections.size() == traits.socketCount;
  for (std::size_t k = 0; same && k < g->connectDirections.size(); ++k) same = g->connectDirections[k] == traits.sockets[k];
  if (!same)
    fail("field \"connectDirections\": expected " + (expected.empty() ? std::string("no socket") : "[" + expected + "]") +
         ", the sockets of " + std::string(traits.name) + " in that order");
  if (g->gearTrans.size() != traits.wheels)
    fail("field \"gearTrans\": " + std::string(traits.name) + " has " + std::to_string(traits.wheels) + (traits.wheels == 1 ? " wheel" : " wheels") +
         ", found " + std::to_string(g->gearTrans.size()));
}

// A template's name is taken relative to the pooler file's folder, not the working directory.
// Loader errors are rethrown as DataError, so callers have one type to catch.
Engine::GameObject* LoadTemplate(const std::string& poolerPath, const std::string& rel) {
  const std::string path = DirOf(poolerPath) + "/" + rel;
  try {
    return Engine::TemplateLoader::LoadFile(path);
  } catch (const Engine::TemplateError& e) {
    throw DataError(e.what());
  }
}
std::string Number(float v) {
  char buf[32];
  // %g drops trailing zeros, so a message says 0.5 where std::to_string would say 0.500000.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// A tile template the finger could not find, or would find in the wrong cell.
void CheckTileTemplate(Engine::GameObject* tmpl, TileType type, const std::string& file, const TileRules& rules) {
  const std::string where = "Tile template " + file + " (" + std::string(ToString(type)) + "): ";
  if (tmpl->layer != rules.layer)
    throw DataError(where + "field \"layer\": tiles must be on layer " + std::to_string(rules.layer) + " (Tile), found " +
                    std::to_string(tmpl->layer));
  const auto* box = tmpl->GetComponent<Engine::BoxCollider>();
  if (!box) throw DataError(where + "has no BoxCollider for the finger to hit");
  auto fail = [&](const char* field, const std::string& what) {
    throw DataError(where + "component BoxCollider: field \"" + field + "\": " + what);
  };
  const float cell[2] = {rules.cellSize.x, rules.cellSize.y};
  const float c[2] = {box->center.x, box->center.y}, s[2] = {box->size.x, box->size.y};
  // The condition is written as a negated "is valid" test so that a NaN, which fails every
  // comparison, is refused too.
  for (int i = 0; i < 2; ++i)
    if (!(s[i] > 0 && s[i] <= cell[i]))
      fail("size", "expected x and y above 0 and at most the cell (" + Number(cell[i]) + ")");
  // With a cell of 1 and a size of 0.75, a centre at 0.125 passes: it is below 0.375, and 0.125 +
  // 0.375 just reaches 0.5. A centre at 0.25 reaches 0.625, past the cell's edge, and is refused.
  for (int i = 0; i < 2; ++i)
    if (!(std::fabs(c[i]) < s[i] / 2 && std::fabs(c[i]) + s[i] / 2 <= cell[i] / 2))
      fail("center", "the box must cover the tile's centre and stay within its cell (|center| + size / 2 at most " +
                         Number(cell[i] / 2) + " on x and y)");
  // The plane is z = 0 in the box's own coordinates, and touching it with a face is enough: size.z
  // 1 allows center.z up to 0.5 either way.
  if (!(std::fabs(box->center.z) <= box->size.z / 2)) fail("center", "the box must reach the board's plane (|center.z| at most size.z / 2)");
}
}  // namespace

void RegisterComponentReaders() {
  using Engine::ComponentData;
  Engine::TemplateLoader::Register<Tile>("Tile", [](Tile& t, const ComponentData& d) {
    t.renderer = d.RefOf<Engine::Renderer>("renderer");
    t.borders = d.Refs<Engine::Renderer>("borders");
  });
  // Tiles are found under the finger by raycasts against their boxes.
  Engine::TemplateLoader::Register<Engine::BoxCollider>("BoxCollider", [](Engine::BoxCollider& b, const ComponentData& d) {
    b.center = d.Vector3("center", {0, 0, 0});
    b.size = d.Vector3("size", {1, 1, 1});
    // Zero is allowed for a collider in general; CheckTileTemplate is stricter and wants x and y
    // above 0.
    for (float v : {b.size.x, b.size.y, b.size.z})
      if (!(v >= 0.0f)) d.Fail("size", "expected sizes of 0 or more");
  });
  Engine::TemplateLoader::Register<Gear>("Gear", [](Gear& g, const ComponentData& d) {
    auto names = d.Strings("connectDirections");
    // The file's order is kept, because CheckGearTemplate compares the sockets with the traits
    // position by position.
    for (std::size_t i = 0; i < names.size(); ++i) {
      auto dir = DirectionFromName(names[i]);
      if (!dir) d.Fail("connectDirections[" + std::to_string(i) + "]", "unknown Direction \"" + names[i] + "\"");
      g.connectDirections.push_back(*dir);
    }
    g.gearTrans.clear();
    for (std::size_t i = 0; i < d.Strings("gearTrans").size(); ++i)
      g.gearTrans.emplace_back(d.Object(d.Strings("gearTrans")[i], "gearTrans[" + std::to_string(i) + "]")->transform());
    g.meshRenderers = d.Refs<Engine::Renderer>("meshRenderers");
    g.glows = d.Refs<Engine::Renderer>("glows");
    g.turnBadges = d.Refs<Engine::SpriteRenderer>("turnBadges");
  });
}

// The position in a list is the enum value, so entry i of "gearList" is the template for GearType
// i. Reordering either the file or the enum alone would pair kinds with the wrong templates.
std::shared_ptr<ObjectPooler> LoadObjectPooler(const std::string& path, const std::optional<TileRules>& tiles) {
  Engine::Json j = Engine::ReadJsonFile(path, "Object pooler");
  if (!j.is_object()) throw DataError("Object pooler " + path + ": expected a JSON object");
  auto pooler = std::make_shared<ObjectPooler>();
  // Shared by all three lists, so that a failure in a later list also removes the templates loaded
  // for an earlier one.
  std::vector<Engine::Ref<Engine::GameObject>> loaded;
  // Each list is indexed by the values of its kind: it has at most one entry per value.
  auto readList = [&](const char* key, std::vector<Engine::GameObject*>& out, bool isGears, std::size_t kinds) {
    // The tile list is recognised by its address; effects are neither gears nor tiles and get no
    // check beyond loading.
    const bool isTiles = &out == &pooler->tileList;
    if (!j.contains(key) || !j[key].is_array())
      throw DataError("Object pooler " + path + ": field \"" + key + "\": expected a list of template files");
    const auto& list = j[key];
    // A shorter list is accepted. Kinds past its end simply have no template, which
    // CheckLevelsAgainstTemplates reports if a level uses one.
    if (list.size() > kinds)
      throw DataError("Object pooler " + path + ": field \"" + key + "\": expected at most " + std::to_string(kinds) +
                      " entries (one per value), found " + std::to_string(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
      // A null keeps its place in the list, so the entries after it still line up with their enum
      // values.
      if (list[i].is_null()) {
        out.push_back(nullptr);
        continue;
      }
      if (!list[i].is_string())
        throw DataError("Object pooler " + path + ": field \"" + std::string(key) + "[" + std::to_string(i) + "]\": expected a file name or null");
      Engine::GameObject* t = LoadTemplate(path, list[i].get<std::string>());
      // Recorded before the checks below, so that a template refused by them is destroyed with the
      // others.
      loaded.emplace_back(t);
      out.push_back(t);
      if (isGears) CheckGearTemplate(t, static_cast<GearType>(i), list[i].get<std::string>());
      if (isTiles && tiles) CheckTileTemplate(t, static_cast<TileType>(i), DirOf(path) + "/" + list[i].get<std::string>(), *tiles);
    }
  };
  try {
    readList("tileList", pooler->tileList, false, kAllTileTypes.size());
    readList("gearList", pooler->gearList, true, kAllGearTypes.size());
    // The count is taken from GearWin as the last effect. A kind added after it would make a full
    // list too long here until this line changes.
    readList("effectList", pooler->effectList, false, static_cast<std::size_t>(EffectType::GearWin) + 1);
  } catch (...) {
    // Nothing half-loaded stays behind.
    for (auto& t : loaded)
      if (t) Engine::DestroyImmediate(t.get());
    // Rethrows the original exception unchanged, after the cleanup.
    throw;
  }
  return pooler;
}

std::shared_ptr<SpriteCollection> LoadSpriteCollection(const std::string& path) {
  Engine::Json j = Engine::ReadJsonFile(path, "Colour collection");
  if (!j.is_object()) throw DataError("Colour collection " + path + ": expected a JSON object");
  auto s = std::make_shared<SpriteCollection>();
  // A sprite name that is absent or not a string becomes an empty string without an error, while
  // every colour below is required and throws when missing.
  auto str = [&](const char* key) { return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string(); };
  s->roundedLeftBg = str("roundedLeftBg");
  s->backRoundedLeftBg = str("backRoundedLeftBg");
  s->squareBg = str("squareBg");
  s->lightOffSprite = str("lightOffSprite");
  s->lightOnSprite = str("lightOnSprite");
  s->backgroundColor = ReadColor(j, "backgroundColor", path);
  s->idleGearColor = ReadColor(j, "idleGearColor", path);
  s->rotateGearColor = ReadColor(j, "rotateGearColor", path);
  s->stuckGearColor = ReadColor(j, "stuckGearColor", path);
  s->pickupBgColor = ReadColor(j, "pickupBgColor", path);
  return s;
}

// Stops at the first cell without a template, going through each level column by column.
void CheckLevelsAgainstTemplates(const LevelDatabase& levels, const ObjectPooler& pooler) {
  for (const auto& level : levels.levels) {
    for (int x = 0; x < level->size.x; ++x)
      for (int y = 0; y < level->size.y; ++y) {
        // Built only for the message.
        auto cell = [x, y] {
          std::string c(1, '[');
          c += std::to_string(x);
          c += "][";
          c += std::to_string(y);
          c += ']';
          return c;
        };
        TileType t = level->Tiles(x, y);
        auto ti = static_cast<std::size_t>(t);
        // Covers both ways a template can be absent: a list too short for the value, and a null
        // entry. The bound is tested first, so the index is valid. No tile type is exempt, unlike
        // the gears below.
        if (ti >= pooler.tileList.size() || !pooler.tileList[ti])
          throw DataError("Level file " + level->sourcePath + ": field \"Tiles" + cell() + "\": there is no template for TileType " +
                          std::string(ToString(t)));
        GearType g = level->Gears(x, y);
        // A cell without a gear needs no template, so the gear list may hold null for None.
        if (g == GearType::None) continue;
        auto gi = static_cast<std::size_t>(g);
        if (gi >= pooler.gearList.size() || !pooler.gearList[gi])
          throw DataError("Level file " + level->sourcePath + ": field \"Gears" + cell() + "\": there is no template for GearType " +
                          std::string(ToString(g)));
      }
  }
}

}  // namespace BoardAssets
