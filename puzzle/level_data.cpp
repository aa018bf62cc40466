#include "puzzle/level_data.h"

#include <algorithm>
#include "platform/data_file.h"
#include "platform/json.h"

void LevelData::OnSizeChanged() {
  if (size.x <= 0 || size.y <= 0) return;
  if (Tiles.IsMissing() || Gears.IsMissing()) {
    Tiles = Engine::Array2D<TileType>(size.x, size.y, TileType::Normal);
    Gears = Engine::Array2D<GearType>(size.x, size.y, GearType::None);
    return;
  }
  const int keptWidth = std::min(size.x, Tiles.GetLength(0));
  const int keptHeight = std::min(size.y, Tiles.GetLength(1));
  Engine::Array2D<TileType> tiles(size.x, size.y, TileType::Normal);
  Engine::Array2D<GearType> gears(size.x, size.y, GearType::None);
  for (int x = 0; x < keptWidth; ++x)
    for (int y = 0; y < keptHeight; ++y) {
      tiles(x, y) = Tiles(x, y);
      gears(x, y) = Gears(x, y);
    }
  Tiles = std::move(tiles);
  Gears = std::move(gears);
}

std::shared_ptr<LevelData> LevelDatabase::GetLevel(int levelIndex) const {
  const long long count = static_cast<long long>(levels.size());
  if (count == 0) throw std::out_of_range("The level database holds no level");
  // Truncating remainder: its sign follows the dividend.
  const long long index = (static_cast<long long>(levelIndex) - 1) % count;
  if (index < 0 || index >= count)
    throw std::out_of_range("Level number " + std::to_string(levelIndex) + " maps outside the level database");
  return levels[static_cast<std::size_t>(index)];
}

int LevelDatabase::IndexOf(const LevelData* level) const {
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i].get() == level) return static_cast<int>(i);
  return -1;
}

namespace LevelFiles {
namespace {
[[noreturn]] void Fail(const std::string& path, const std::string& field, const std::string& what) {
  throw DataError("Level file " + path + ": field \"" + field + "\": " + what);
}

int ReadDimension(const Engine::Json& size, const char* key, const std::string& path) {
  std::string field = std::string("size.") + key;
  if (!size.contains(key)) Fail(path, field, "missing");
  const auto& v = size[key];
  if (!v.is_number_integer()) Fail(path, field, "expected a whole number");
  long long n = 0;
  if (!Engine::JsonToWhole(v, 1, kMaxBoardSide, n))
    Fail(path, field, "expected a number from 1 to " + std::to_string(kMaxBoardSide) + ", found " + Engine::JsonText(v));
  return static_cast<int>(n);
}

template <class T, class Convert>
Engine::Array2D<T> ReadGrid(const Engine::Json& root, const char* key, int w, int h, const std::string& path,
                            Convert convert, const char* enumName) {
  if (!root.contains(key)) Fail(path, key, "missing");
  const auto& cols = root[key];
  if (!cols.is_array()) Fail(path, key, "expected an array of columns");
  if (static_cast<int>(cols.size()) != w)
    Fail(path, key, "expected " + std::to_string(w) + " columns (size.x), found " + std::to_string(cols.size()));
  Engine::Array2D<T> grid(w, h);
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
      auto value = convert(cell.get<long long>());
      if (!value) Fail(path, cellField, "unknown " + std::string(enumName) + " value " + std::to_string(cell.get<long long>()));
      grid(x, y) = *value;
    }
  }
  return grid;
}

std::string DirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
}  // namespace

std::shared_ptr<LevelData> LoadLevel(const std::string& path) {
  Engine::Json root = Engine::ReadJsonFile(path, "Level file");
  if (!root.is_object()) throw DataError("Level file " + path + ": expected a JSON object");
  if (!root.contains("size")) Fail(path, "size", "missing");
  const auto& size = root["size"];
  if (!size.is_object()) Fail(path, "size", "expected {\"x\": columns, \"y\": rows}");
  auto level = std::make_shared<LevelData>();
  level->sourcePath = path;
  level->size = {ReadDimension(size, "x", path), ReadDimension(size, "y", path)};
  level->Tiles = ReadGrid<TileType>(root, "Tiles", level->size.x, level->size.y, path, TileTypeFromValue, "TileType");
  level->Gears = ReadGrid<GearType>(root, "Gears", level->size.x, level->size.y, path, GearTypeFromValue, "GearType");
  return level;
}

std::shared_ptr<LevelDatabase> LoadDatabase(const std::string& path) {
  Engine::Json root = Engine::ReadJsonFile(path, "Level database");
  if (!root.is_object() || !root.contains("levels"))
    throw DataError("Level database " + path + ": field \"levels\": missing");
  const auto& list = root["levels"];
  if (!list.is_array()) throw DataError("Level database " + path + ": field \"levels\": expected an array of file names");
  if (list.empty()) throw DataError("Level database " + path + ": field \"levels\": the list is empty; it needs at least one level");
  auto db = std::make_shared<LevelDatabase>();
  const std::string dir = DirectoryOf(path);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_string())
      throw DataError("Level database " + path + ": field \"levels[" + std::to_string(i) + "]\": expected a file name");
    std::string name = list[i].get<std::string>();
    std::string levelPath = !name.empty() && name[0] == '/' ? name : dir + "/" + name;
    db->levels.push_back(LoadLevel(levelPath));
  }
  return db;
}

std::shared_ptr<LevelDatabase> SingleLevelDatabase(const std::string& levelPath) {
  auto db = std::make_shared<LevelDatabase>();
  db->levels.push_back(LoadLevel(levelPath));
  return db;
}
}  // namespace LevelFiles
