// SPDX-License-Identifier: MIT
// The game's command line on any arguments (the input's NUL bytes separate them): the options
// come out within their limits, or the run ends here with status 0 (--help, --version) or 2
// and exactly one error line, which names no more than a line can hold.
#include <cstdint>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "fuzz_support.h"
#include "platform/log.h"
#include "platform/text.h"

using FuzzSupport::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  std::vector<std::string> words(1, "cogsong");
  words.emplace_back();
  for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
    if (data[i] == 0)
      words.emplace_back();
    else
      words.back().push_back(static_cast<char>(data[i]));
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Engine::LogCapture log;
  const App::ParsedOptions parsed = App::ParseOptions(static_cast<int>(words.size()), argv.data());
  if (parsed.options) {
    const App::Options& o = *parsed.options;
    Expect(parsed.status == App::kExitOk, "options come with status 0");
    Expect(log.Lines().empty(), "accepted options log nothing");
    Expect(o.frames >= -1 && o.frames <= App::kMaxFrames, "--frames within its limit");
    Expect(o.width == 0 || (o.width >= App::kMinSide && o.width <= App::kMaxSide && o.height >= App::kMinSide && o.height <= App::kMaxSide),
           "--size within its limits");
    Expect(o.levels.empty() || o.levelFile.empty(), "--levels and --level-file are not both taken");
    Expect(o.platform == "desktop" || o.platform == "android" || o.platform == "ios", "a known platform");
    return 0;
  }
  Expect(parsed.status == App::kExitOk || parsed.status == App::kExitUsage, "help, version or a wrong command line");
  if (parsed.status == App::kExitUsage) {
    Expect(log.Lines().size() == 1 && log.Lines()[0].level == Engine::LogLevel::Error, "one error line");
    const std::string& line = log.Lines()[0].text;
    Expect(line.size() < 400, "the line is cut");
    Expect(Engine::Text::Printable(line) == line, "the line holds no control character and no stray byte");
  }
  return 0;
}
