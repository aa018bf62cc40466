// SPDX-License-Identifier: MIT
// The script parser and runner on any text: a script parses (every number within its limits)
// or is refused with a ScriptError whose one line stays short; a parsed script then runs for a
// bounded number of frames against stand-in actions without undefined behaviour.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/script.h"
#include "fuzz_support.h"

using FuzzSupport::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<App::ScriptCommand> commands;
  try {
    commands = App::ParseScriptText(text, "fuzz.txt");
  } catch (const App::ScriptError& e) {
    const std::string m = e.what();
    Expect(m.size() < 400, "the error line is cut");
    Expect(m.find('\n') == std::string::npos && m.find('\0') == std::string::npos, "the error is one line");
    return 0;
  }
  for (const auto& c : commands) {
    Expect(c.frames >= 0 && c.frames <= App::kMaxScriptWait, "waits within the limit");
    for (float v : {c.a, c.b, c.c, c.d}) Expect(std::isfinite(v) && std::fabs(v) <= App::kMaxScriptPixel, "coordinates within the limits");
  }
  App::ScriptActions a;
  int events = 0;
  a.pause = [&](bool) { ++events; };
  a.dump = [&](const std::string& f) { return f.size() % 2 == 0; };
  a.screenshot = [&](const std::string&) { ++events; };
  a.quit = [&] { ++events; };
  a.down = a.move = a.up = [&](float x, float y) {
    Expect(std::isfinite(x) && std::isfinite(y), "finite pointer positions");
    ++events;
  };
  a.tileCentre = [](int x, int y, float& px, float& py) {
    px = 270.0f + 60.0f * static_cast<float>(x);
    py = 600.0f + 60.0f * static_cast<float>(y);
    return x != 7;
  };
  a.tap = [](const std::string& name) { return name == "gameoverPanel"; };
  App::ScriptRunner runner(std::move(commands), a, "fuzz.txt");
  for (int frame = 0; frame < 2000 && !runner.Finished(); ++frame) runner.Step();
  return 0;
}
