// SPDX-License-Identifier: MIT
// Every source of the layers includes only what the layer table of HACKING.md allows; the
// checker itself, on small fixture texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "layer_check.h"

namespace {

namespace fs = std::filesystem;
// The root comes from a macro that the build must define. Both tests over the tree start here and
// cut paths relative to it.
const fs::path kSource = COGSONG_SOURCE_DIR;

// Binary mode keeps the line ends as they are on disk, which the licence test compares byte for
// byte. A file that cannot be opened reads as "".
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The parser skips text until a line starts with exactly this header row, and the first line
// without a leading bar ends the table. Only names in backticks that end in a slash count as
// allowed folders, so the SDL2 here adds nothing. The last row names two folders, so eight rows
// give nine entries.
const char* kTable = R"(Some text.

| layer | may include |
|---|---|
| `platform/` | the standard library |
| `platform/sdl/` | `platform/`, SDL2 |
| `core/` | `platform/` |
| `puzzle/rules/` | the standard library and nlohmann-json only |
| `puzzle/` | `puzzle/rules/`, `core/`, `platform/` |
| `shell/` | `puzzle/`, `puzzle/rules/`, `core/`, `platform/` |
| `app/` | everything |
| `tests/`, `bench/` | everything |

More text.
)";

// Runs the parser and the checker together and returns whole messages, so a case pins the line
// number, the reason and the order at once.
std::vector<std::string> Check(const std::string& path, const std::string& text) {
  std::vector<std::string> out;
  for (const auto& v : Layers::CheckFile(Layers::ParseTable(kTable), path, text)) out.push_back(Layers::Describe(v));
  return out;
}

TEST(LayerCheck, ReadsTheTableRowsAndTheLongestFolderAFileBelongsTo) {
  const Layers::Table t = Layers::ParseTable(kTable);
  EXPECT_EQ(t.allowed.size(), 9u);
  EXPECT_EQ(t.allowed.at("puzzle/"), (std::set<std::string>{"puzzle/rules/", "core/", "platform/"}));
  // The right cell of this row has no backticks, so the set is empty; the folder may still include
  // itself, because CheckFile compares the target with the layer first.
  EXPECT_TRUE(t.allowed.at("puzzle/rules/").empty());
  EXPECT_TRUE(t.allowed.at("bench/").count("*"));
  // Both "puzzle/" (7 characters) and "puzzle/rules/" (13) start this path, and the longer one
  // wins whatever the map's order.
  EXPECT_EQ(Layers::LayerOf(t, "puzzle/rules/check.cpp"), "puzzle/rules/");
  EXPECT_EQ(Layers::LayerOf(t, "puzzle/gear.cpp"), "puzzle/");
  EXPECT_EQ(Layers::LayerOf(t, "platform/sdl/window.h"), "platform/sdl/");
  // No folder matches, and CheckFile reports nothing for such a path.
  EXPECT_EQ(Layers::LayerOf(t, "README.md"), "");
}

TEST(LayerCheck, AnIncludeOfALayerAboveFailsWithFileLineAndLayers) {
  struct Case {
    const char* path;
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"puzzle/gear.cpp", "#include \"puzzle/gear.h\"\n#include \"shell/game_manager.h\"\n",
       {"puzzle/gear.cpp:2: #include shell/game_manager.h (puzzle/ may not include shell/)"}},
      {"puzzle/rules/check.cpp", "#include <vector>\n#include <nlohmann/json.hpp>\n  #include \"platform/math.h\"\n",
       {"puzzle/rules/check.cpp:3: #include platform/math.h (puzzle/rules/ may not include platform/)"}},
      {"puzzle/rules/x.h", "#include <gmpxx.h>\n", {"puzzle/rules/x.h:1: #include gmpxx.h (puzzle/rules/ includes only the standard library and nlohmann-json)"}},
      {"core/a.cpp", "#include \"platform/sdl/cairo_canvas.h\"\n", {"core/a.cpp:1: #include platform/sdl/cairo_canvas.h (core/ may not include platform/sdl/)"}},
      {"shell/a.cpp", "#include <SDL2/SDL.h>\n", {"shell/a.cpp:1: #include SDL2/SDL.h (only platform/sdl/ includes SDL, Cairo or Pango)"}},
      {"platform/ui.cpp", "#include <pango/pangocairo.h>\n",
       {"platform/ui.cpp:1: #include pango/pangocairo.h (only platform/sdl/ includes SDL, Cairo or Pango)"}},
      {"shell/a.cpp", "#include \"tests/game/board_rig.h\"\n", {"shell/a.cpp:1: #include tests/game/board_rig.h (shell/ may not include tests/)"}},
      // Allowed: a lower layer, its own folder, a file beside it, a folder outside the table.
      {"shell/a.cpp", "#include \"puzzle/rules/board.h\"\n#include \"shell/b.h\"\n#include \"c.h\"\n#include \"extern/x.h\"\n", {}},
      {"platform/sdl/a.cpp", "#include <SDL2/SDL.h>\n#include <cairo.h>\n#include <pango/pangocairo.h>\n#include \"platform/scene.h\"\n", {}},
      {"app/a.cpp", "#include \"platform/sdl/mixer_audio.h\"\n#include \"shell/x.h\"\n", {}},
      {"puzzle/a.cpp", "// #include \"shell/x.h\" in a comment\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Check(c.path, c.text), c.want);
  }
}

TEST(LayerCheck, EverySourceOfTheTreeKeepsToTheLayerTableOfTheDeveloperGuide) {
  const Layers::Table table = Layers::ParseTable(Read(kSource / "HACKING.md"));
  // Must stop the test here: with an empty table every path has the layer "", CheckFile returns at
  // once and the loop below would find no problems.
  ASSERT_TRUE(table.allowed.count("puzzle/rules/")) << "HACKING.md has no layer table";
  ASSERT_TRUE(table.allowed.count("shell/"));
  std::vector<std::string> problems;
  int files = 0;
  for (const char* root : {"platform", "core", "puzzle", "shell", "app", "tools"}) {
    // The directory iterator throws on a folder that does not exist, so an absent root is skipped.
    if (!fs::exists(kSource / root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      ++files;
      // The table's folders are matched as prefixes with forward slashes, so an absolute path
      // would belong to no layer.
      const std::string rel = fs::relative(entry.path(), kSource).generic_string();
      for (const auto& v : Layers::CheckFile(table, rel, Read(entry.path()))) problems.push_back(Layers::Describe(v));
    }
  }
  // Guards against a walk that finds few or no sources, which would leave the problem list empty
  // and pass.
  EXPECT_GT(files, 100);
  std::string list;
  for (const auto& p : problems) list += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << problems.size() << " includes break the layers:" << list;
}

// The project is MIT-licensed; a packager reads the licence of each source from its first line.
TEST(LayerCheck, EverySourceOfTheTreeStartsWithItsLicenceLine) {
  // The line break is part of the match, so extra text after the licence name or a carriage return
  // before the break counts as missing.
  const std::string line = "// SPDX-License-Identifier: MIT\n";
  std::vector<std::string> missing;
  for (const char* root : {"platform", "core", "puzzle", "shell", "app", "tools", "tests", "bench"}) {
    if (!fs::exists(kSource / root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
      // Only a match at position 0 counts; a blank line or a byte order mark ahead of the licence
      // fails.
      if (Read(entry.path()).rfind(line, 0) != 0) missing.push_back(fs::relative(entry.path(), kSource).generic_string());
    }
  }
  std::string list;
  for (const auto& p : missing) list += "\n  " + p;
  // The message drops the last character of the expected line, its line break, so the quoted text
  // stays on one line.
  EXPECT_TRUE(missing.empty()) << "sources without \"" << line.substr(0, line.size() - 1) << "\" as their first line:" << list;
}

}  // namespace
