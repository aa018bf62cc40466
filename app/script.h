// SPDX-License-Identifier: MIT
// Scripted input and events: one command a line, run in order, each after the previous one
// finished. Parsing happens before the game starts, so a malformed line stops it at once.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/pads.h"

namespace App {

struct ScriptCommand {
  enum class Kind { Wait, Drag, Down, Move, Up, Tap, Pause, Resume, Screenshot, Dump, Quit, Hold, Release, Key, Pad, Clipboard, Type, Edit };
  Kind kind;
  int line = 0;
  long long frames = 0;          // wait
  float a = 0, b = 0, c = 0, d = 0;  // drag X1 Y1 X2 Y2, down/move/up PX PY, hold X Y
  std::string text;              // tap NAME, screenshot FILE, dump FILE, clipboard TEXT, type TEXT; edit: the verb
  std::string arg;               // edit open FILE, mine FILE, select NAME, name TEXT
  Engine::KeyEvent key;          // key COMBO
  Engine::PadButton pad = Engine::PadButton::A;  // pad BUTTON
};

// Limits of the script's numbers (README): a wait of at most kMaxScriptWait frames (as --frames),
// tile coordinates within kMaxScriptTile of the board's corner, pixels within kMaxScriptPixel.
inline constexpr long long kMaxScriptWait = 1000000;
inline constexpr long long kMaxScriptTile = 1000;
inline constexpr float kMaxScriptPixel = 100000.0f;
// An error line shows at most this many characters of the line it refuses.
inline constexpr std::size_t kMaxEchoedLine = 80;

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScriptError "Script FILE line N: expected ..., found '...'". A `hold` keeps the finger
// down until its `release`: between the two, only `move` of the pointer commands may come (a
// `hold`, `drag`, `down` or `up` there is refused), and a `release` needs a `hold` before it.
std::vector<ScriptCommand> ParseScript(const std::string& path);
std::vector<ScriptCommand> ParseScriptText(const std::string& text, const std::string& name);

// What the commands do; the game fills these in.
struct ScriptActions {
  std::function<void(bool pause)> pause;
  // False when the file could not be written (the action logged why).
  std::function<bool(const std::string& file)> dump;
  std::function<void(const std::string& file)> screenshot;
  std::function<void()> quit;
  // Pointer events in window pixels.
  std::function<void(float x, float y)> down, move, up;
  // The centre of tile (x, y) in window pixels (a coordinate off the board means a point
  // beside it); empty when there is no board.
  std::function<bool(int x, int y, float& px, float& py)> tileCentre;
  // Presses a button or panel of the screens by field name; false when there is none.
  std::function<bool(const std::string& name)> tap;
  // A key press, queued as the window queues one.
  std::function<void(const Engine::KeyEvent& key)> key;
  // A game pad's button press (in a window, on the window's virtual pad).
  std::function<void(Engine::PadButton button)> pad;
  // Puts text on the clipboard, as a player copying it in another program would.
  std::function<void(const std::string& text)> clipboard;
  // Types text into the field that asks for it, as the system's text input delivers it.
  std::function<void(const std::string& text)> type;
  // The level editor's commands (`edit VERB ...`): why it cannot be done now (the editor is not
  // open, the file does not load), or empty.
  std::function<std::string(const ScriptCommand& c)> edit;
};

// Steps the script once per frame (call it from the frame's input phase).
class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptCommand> commands, ScriptActions actions, std::string name);
  void Step();
  bool Finished() const { return next_ >= commands_.size() && dragFrame_ < 0 && waitLeft_ <= 0; }
  // Dumps that could not be written so far.
  int failedDumps() const { return failedDumps_; }

 private:
  bool StepDrag();

  std::vector<ScriptCommand> commands_;
  ScriptActions actions_;
  std::string name_;
  std::size_t next_ = 0;
  long long waitLeft_ = 0;
  int dragFrame_ = -1;
  int failedDumps_ = 0;
  float dragFrom_[2] = {0, 0};
  float dragTo_[2] = {0, 0};
  // Where the finger of the last `hold` went down: the held gear's home.
  float holdAt_[2] = {0, 0};
};

}  // namespace App
