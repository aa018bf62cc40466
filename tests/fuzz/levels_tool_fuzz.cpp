// SPDX-License-Identifier: MIT
// The level tool's command line and the names it is given, on any arguments (the input's NUL
// bytes separate them; "@L" and "@D" stand for a small level file and a database beside it, so
// that names reach the readers, and any other word may be a name of any bytes, taken within the
// harness's scratch folder): the run ends
// with one of its statuses, and what it writes on standard error is lines of printable text
// (a name that is not UTF-8 shows its stray bytes as \xNN; nothing is thrown at it). A
// generate is stopped at once by the cancel flag: the arguments are what is fuzzed, not the
// generator.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/text.h"
#include "tools/cogsong-levels/levels_tool.h"

using FuzzSupport::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  static const std::string level = FuzzSupport::Write(
      "l.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]], "par": 1})");
  static const std::string database = FuzzSupport::Write("d.json", R"({"levels": ["l.json"], "chapters": [{"name": "One", "first": "l.json"}]})");
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() < 32; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back().push_back(static_cast<char>(data[i]));
  }
  // Names are taken from the scratch folder: what the tool reads or writes stays there.
  static const bool inScratch = ::chdir(FuzzSupport::ScratchDir().c_str()) == 0;
  Expect(inScratch, "the harness works in its scratch folder");
  bool generate = false;
  for (std::string& a : args) {
    if (a == "@L") a = level;
    if (a == "@D") a = database;
    if (!a.empty() && a[0] == '/') a.erase(0, 1);
    if (a.rfind("--out=/", 0) == 0) a.erase(6, 1);
    generate = generate || a == "generate";
  }
  std::ostringstream out, err;
  std::atomic<bool> cancel{generate};
  const LevelsTool::Io io{out, err, false, &cancel};
  const int status = LevelsTool::Run(args, io);
  Expect(status == LevelsTool::kExitOk || status == LevelsTool::kExitFault || status == LevelsTool::kExitUsage ||
             status == LevelsTool::kExitInterrupted,
         "one of the tool's statuses");
  std::istringstream lines(err.str());
  for (std::string line; std::getline(lines, line);)
    Expect(Engine::Text::Printable(line) == line, "standard error holds printable lines");
  return 0;
}
