// SPDX-License-Identifier: MIT
// The game's command line and run, in four steps that each stand alone (and are tested alone):
//   options   parse the flags (their limits are in --help);
//   loading   read and check every data file before anything starts;
//   running   build the scene and run frames headless or in a window;
//   finishing the last screenshot, the quit sequence, the dump, and the exit status.
// Every exit frees what the run made.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "app/script.h"
#include "platform/window.h"

namespace App {

// Exit statuses (README, "Command line").
inline constexpr int kExitOk = 0;
// A data file that does not fit or cannot be read, or a file the run had to write (the
// progress, a dump, a screenshot) that could not be written.
inline constexpr int kExitData = 1;
// The command line or a script.
inline constexpr int kExitUsage = 2;

// --frames and a script's wait: at most this many frames (about 4.6 hours at 60 frames a second).
inline constexpr std::int64_t kMaxFrames = 1000000;

struct Options {
  bool headless = false;
  std::int64_t frames = -1;
  std::string dataDir;
  std::string platform = "desktop";
  std::string levels;
  std::string levelFile;
  std::string script;
  std::string screenshot;
  std::string dumpState;
  std::optional<std::uint32_t> seed;
  // --size WxH: the window's size, or the picture's when headless (0: the default 540 x 960).
  int width = 0;
  int height = 0;
  // --verbose: info lines on standard error too (they always go to the log file).
  bool verbose = false;
  // --code CODE: play the level of a share code; --edit [FILE]: open the level editor (on a copy
  // of FILE when given).
  std::string code;
  bool edit = false;
  std::string editFile;
};

// The log file in the data folder (README, "Saves").
inline constexpr const char* kLogFileName = "cogsong.log";
// The window's class and the desktop file's id.
inline constexpr const char* kDesktopId = "io.github.cogsong.Cogsong";
// The store's keys of the window's last place (window coordinates).
inline constexpr const char* kWindowX = "window_x";
inline constexpr const char* kWindowY = "window_y";
inline constexpr const char* kWindowWidth = "window_w";
inline constexpr const char* kWindowHeight = "window_h";

// --size: each side from kMinSide to kMaxSide pixels; a window is never made smaller than
// kMinWindowWidth x kMinWindowHeight.
inline constexpr int kMinSide = 64;
inline constexpr int kMaxSide = 8192;
inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMinWindowHeight = 400;

// Parses the command line. Returns the options, or the exit status when the run ends here
// (--help and --version: 0; a wrong flag: kExitUsage with one error line).
struct ParsedOptions {
  std::optional<Options> options;
  int status = kExitOk;
};
ParsedOptions ParseOptions(int argc, char** argv);

// Everything the run reads, checked before anything starts: the script, the levels and every
// designer file, then the preference store. Returns kExitOk, or the exit status after one error
// line (a bad file changes nothing, and what loading made is freed).
struct LoadedRun {
  std::vector<ScriptCommand> script;
  GameData data;
  // Where the window opens (a window run with a display), from the display and the place the
  // last run left it at.
  std::optional<Engine::WindowRect> windowPlace;
};
int LoadRun(const Options& o, LoadedRun& run);

// Builds the scene and runs frames with the driver the options choose, then finishes the run.
// Returns the exit status.
int PlayRun(const Options& o, LoadedRun& run);

// After the last frame, whichever driver ran: the last picture, the quit handlers (once), the
// dump. kExitData when anything the run had to write failed (a save of the progress, a dump, a
// screenshot, the script's too); each failure has its error line already.
int FinishRun(const Options& o, int failedScriptDumps);

// Frees everything a run made (scene, templates, hooks, audio backend, render target, store).
void ReleaseRun();

int RunGame(int argc, char** argv);

}  // namespace App
