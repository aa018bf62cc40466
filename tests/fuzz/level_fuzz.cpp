// SPDX-License-Identifier: MIT
// The level loader on any file: it loads a level whose grids fit its size (within the board
// limit) and whose par is within its range, and a database whose chapters hold every level
// once (their names without control characters), or refuses it with a DataError naming the
// file; nothing else escapes. The first byte
// chooses between a level file and a level database naming two level files.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/text.h"
#include "puzzle/level_data.h"

using FuzzSupport::Expect;

namespace {
void CheckLevel(const LevelData& l) {
  Expect(l.size.x >= 1 && l.size.x <= kMaxBoardSide && l.size.y >= 1 && l.size.y <= kMaxBoardSide, "board size within the limit");
  Expect(!l.par || (*l.par >= 0 && *l.par <= Rules::kMaxPar), "a par within its range");
  Expect(l.Tiles.GetLength(0) == l.size.x && l.Tiles.GetLength(1) == l.size.y, "tile grid fits the size");
  Expect(l.Gears.GetLength(0) == l.size.x && l.Gears.GetLength(1) == l.size.y, "gear grid fits the size");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  if (size == 0) return 0;
  const bool database = data[0] & 1;
  try {
    if (database) {
      // The two levels a database may name, written once.
      static const bool levels = (FuzzSupport::Write("a.json", R"({"size": {"x": 2, "y": 1}, "Tiles": [[0], [1]], "Gears": [[1], [2]]})"),
                                  FuzzSupport::Write("b.json", R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[0]]})"), true);
      (void)levels;
      const std::string path = FuzzSupport::Write("db.json", data + 1, size - 1);
      auto db = LevelFiles::LoadDatabase(path);
      Expect(!db->levels.empty(), "a loaded database holds a level");
      for (const auto& l : db->levels) CheckLevel(*l);
      // Chapters, when there are any, follow one another and hold every level once.
      int next = 1;
      for (std::size_t c = 0; c < db->chapters.size(); ++c) {
        const LevelChapter& ch = db->chapters[c];
        Expect(ch.firstLevel == next && ch.levelCount >= 1 && !ch.name.empty(), "chapters follow one another");
        Expect(Engine::Text::Printable(ch.name) == ch.name, "a chapter's name holds no control character");
        for (int n = ch.firstLevel; n <= ch.LastLevel(); ++n)
          Expect(db->levels[static_cast<std::size_t>(n - 1)]->chapter == static_cast<int>(c), "a level knows its chapter");
        next = ch.LastLevel() + 1;
      }
      Expect(db->chapters.empty() || next == db->LevelCount() + 1, "the chapters hold every level");
    } else {
      const std::string path = FuzzSupport::Write("level.json", data + 1, size - 1);
      CheckLevel(*LevelFiles::LoadLevel(path));
    }
  } catch (const DataError& e) {
    // "Level file PATH: ..." or "Level database PATH: ...".
    Expect(std::string(e.what()).rfind("Level ", 0) == 0, "the error names the file");
  }
  return 0;
}
