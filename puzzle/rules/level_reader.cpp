#include "puzzle/rules/level_reader.h"

#include <nlohmann/json.hpp>

namespace Rules {

namespace {
[[noreturn]] void Fail(const std::string& path, const std::string& field, const std::string& what) {
  throw LevelError("Level file " + path + ": field \"" + field + "\": " + what);
}

// A whole number of the JSON within [lo, hi]. A number too large for a signed 64-bit integer is
// read as unsigned and so is never taken for a negative one.
bool WholeIn(const nlohmann::json& v, long long lo, long long hi, long long& out) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(hi)) return false;
    out = static_cast<long long>(u);
    return out >= lo;
  }
  out = v.get<long long>();
  return out >= lo && out <= hi;
}

int ReadDimension(const nlohmann::json& size, const char* key, const std::string& path) {
  std::string field = std::string("size.") + key;
  if (!size.contains(key)) Fail(path, field, "missing");
  const auto& v = size[key];
  if (!v.is_number_integer()) Fail(path, field, "expected a whole number");
  long long n = 0;
  if (!WholeIn(v, 1, kMaxLevelSide, n))
    Fail(path, field, "expected a number from 1 to " + std::to_string(kMaxLevelSide) + ", found " + v.dump());
  return static_cast<int>(n);
}

// Reads one grid into the board through `set(cell, value)`.
template <class T, class Convert, class Set>
void ReadGrid(const nlohmann::json& root, const char* key, int w, int h, const std::string& path, Convert convert,
              const char* enumName, Set set) {
  if (!root.contains(key)) Fail(path, key, "missing");
  const auto& cols = root[key];
  if (!cols.is_array()) Fail(path, key, "expected an array of columns");
  if (static_cast<int>(cols.size()) != w)
    Fail(path, key, "expected " + std::to_string(w) + " columns (size.x), found " + std::to_string(cols.size()));
  for (int x = 0; x < w; ++x) {
    const auto& col = cols[static_cast<std::size_t>(x)];
    std::string colField = std::string(key) + "[" + std::to_string(x) + "]";
    if (!col.is_array()) Fail(path, colField, "expected an array of rows");
    if (static_cast<int>(col.size()) != h)
      Fail(path, colField, "expected " + std::to_string(h) + " rows (size.y), found " + std::to_string(col.size()));
    for (int y = 0; y < h; ++y) {
      const auto& cell = col[static_cast<std::size_t>(y)];
      std::string cellField = colField + "[" + std::to_string(y) + "]";
      if (!cell.is_number_integer()) Fail(path, cellField, std::string("expected a ") + enumName + " value");
      long long raw = -1;
      std::optional<T> value;
      if (WholeIn(cell, 0, 255, raw)) value = convert(raw);
      if (!value) Fail(path, cellField, "unknown " + std::string(enumName) + " value " + cell.dump());
      set(Cell{x, y}, *value);
    }
  }
}
}  // namespace

Board ReadLevel(const nlohmann::json& root, const std::string& path) {
  if (!root.is_object()) throw LevelError("Level file " + path + ": expected a JSON object");
  if (!root.contains("size")) Fail(path, "size", "missing");
  const auto& size = root["size"];
  if (!size.is_object()) Fail(path, "size", "expected {\"x\": columns, \"y\": rows}");
  const int w = ReadDimension(size, "x", path), h = ReadDimension(size, "y", path);
  Board board(w, h);
  ReadGrid<TileType>(root, "Tiles", w, h, path, TileTypeFromValue, "TileType", [&](Cell c, TileType t) { board.SetTile(c, t); });
  ReadGrid<GearType>(root, "Gears", w, h, path, GearTypeFromValue, "GearType", [&](Cell c, GearType g) { board.SetPiece(c, g); });
  return board;
}

}  // namespace Rules
