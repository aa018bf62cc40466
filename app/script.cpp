// SPDX-License-Identifier: MIT
#include "app/script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/data_file.h"
#include "platform/log.h"
#include "shell/board_edit.h"

namespace App {

namespace {
// A drag moves the finger over this many frames between going down and being lifted.
constexpr int kDragFrames = 10;

// Splits at whitespace of any length, so no word is ever empty and a blank line gives an empty
// vector. The parser relies on both: it skips a line without words and reads w[0] of the others
// unchecked.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Whole numbers from lo to hi. The whole word must be the number: a word with a NUL inside
// ("12\0junk") is not one.
bool ToInt(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll reports overflow through errno but never resets it on success, so a value left by an
  // earlier call would refuse a good number.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // On overflow strtoll returns a clamped value, which only errno tells from a real one. Comparing
  // `end` with the word's full length refuses trailing characters such as the x of "12x". `out` is
  // written only on success.
  if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Finite numbers of at most kMaxPixel in size ("nan", "inf" and 1e30 are not pixels).
bool ToPixel(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s.c_str(), &end);
  // strtof takes "nan" and "inf" without an error, hence the separate test for finite values. It
  // also reads hexadecimal, so "0x10" is the pixel 16 here, while ToInt stops at the x and refuses
  // it.
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || std::fabs(v) > kMaxScriptPixel) return false;
  out = v;
  return true;
}
}  // namespace

// Goes through the text once and throws at the first bad line, so a caller gets either the whole
// script or nothing. Each line passes its verb's own checks first and then the hold and release
// rule, which needs the lines in order.
std::vector<ScriptCommand> ParseScriptText(const std::string& text, const std::string& name) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  int heldSince = 0;  // the line of the open `hold`, 0 when none is open
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the line feed. In a file with CRLF endings the carriage return would
    // stay at the end of a `type` or `clipboard` text, since the trimming there drops just spaces
    // and tabs.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto hash = line.find('#');
    // A # starts a comment wherever it stands, even inside a text: "type a#b" types "a". The uncut
    // `line` is kept for the error message.
    std::string body = hash == std::string::npos ? line : line.substr(0, hash);
    auto w = Words(body);
    if (w.empty()) continue;
    // Returns the error instead of throwing it, so that each use reads `throw fail(...)` and
    // visibly ends there. It captures by reference and so reports the line now being parsed.
    auto fail = [&](const std::string& expected) -> ScriptError {
      return ScriptError("Script " + name + " line " + std::to_string(number) + ": expected " + expected + ", found '" +
                         Engine::Excerpt(line, kMaxEchoedLine) + "'");
    };
    ScriptCommand c{};
    c.line = number;
    const std::string& verb = w[0];
    // The number of arguments after the verb. w is not empty here, so the unsigned subtraction
    // cannot wrap.
    auto argc = w.size() - 1;
    if (verb == "wait") {
      c.kind = ScriptCommand::Kind::Wait;
      // The count is tested first: with any other number of words the || stops before w[1] is
      // read. The branches below depend on the same order.
      if (argc != 1 || !ToInt(w[1], 0, kMaxScriptWait, c.frames))
        throw fail("'wait FRAMES' with a whole number of frames from 0 to " + std::to_string(kMaxScriptWait));
    } else if (verb == "drag") {
      c.kind = ScriptCommand::Kind::Drag;
      long long v[4];
      bool ok = argc == 4;
      // With a wrong count `ok` starts false and the loop never runs, so w[i + 1] stays in range.
      // The elements of v are used only after all four were parsed.
      for (std::size_t i = 0; ok && i < 4; ++i) ok = ToInt(w[i + 1], -kMaxScriptTile, kMaxScriptTile, v[i]);
      if (!ok)
        throw fail("'drag X1 Y1 X2 Y2' with four whole tile coordinates from " + std::to_string(-kMaxScriptTile) + " to " +
                   std::to_string(kMaxScriptTile));
      // Whole numbers within kMaxScriptTile are exact in a float, so the cast back to int in Step
      // gives the same tile.
      c.a = static_cast<float>(v[0]);
      c.b = static_cast<float>(v[1]);
      c.c = static_cast<float>(v[2]);
      c.d = static_cast<float>(v[3]);
    } else if (verb == "down" || verb == "move" || verb == "up") {
      c.kind = verb == "down" ? ScriptCommand::Kind::Down : verb == "move" ? ScriptCommand::Kind::Move : ScriptCommand::Kind::Up;
      if (argc != 2 || !ToPixel(w[1], c.a) || !ToPixel(w[2], c.b))
        throw fail("'" + verb + " PX PY' with two pixel coordinates from -" + std::to_string(static_cast<int>(kMaxScriptPixel)) +
                   " to " + std::to_string(static_cast<int>(kMaxScriptPixel)));
    } else if (verb == "hold") {
      c.kind = ScriptCommand::Kind::Hold;
      long long v[2];
      bool ok = argc == 2;
      for (std::size_t i = 0; ok && i < 2; ++i) ok = ToInt(w[i + 1], -kMaxScriptTile, kMaxScriptTile, v[i]);
      if (!ok)
        throw fail("'hold X Y' with two whole tile coordinates from " + std::to_string(-kMaxScriptTile) + " to " +
                   std::to_string(kMaxScriptTile));
      c.a = static_cast<float>(v[0]);
      c.b = static_cast<float>(v[1]);
    } else if (verb == "release") {
      c.kind = ScriptCommand::Kind::Release;
      if (argc != 0) throw fail("'release' with nothing after it");
      if (heldSince == 0) throw fail("'hold X Y' before 'release'");
    } else if (verb == "tap") {
      c.kind = ScriptCommand::Kind::Tap;
      if (argc != 1) throw fail("'tap NAME' with the field name of one button or panel");
      c.text = w[1];
    } else if (verb == "key") {
      c.kind = ScriptCommand::Kind::Key;
      // A key's name may hold a space ("Keypad Enter"): the combo is the rest of the line.
      std::string combo;
      // The words are joined again with single spaces, so "key Keypad   Enter" looks up "Keypad
      // Enter".
      for (std::size_t i = 1; i < w.size(); ++i) combo += (i > 1 ? " " : "") + w[i];
      std::optional<Engine::KeyEvent> k = argc >= 1 ? Engine::Keys::ParseCombo(combo) : std::nullopt;
      if (!k) throw fail("'key COMBO' with an SDL key name (Right, space, Return, PageUp, F11, z, [ ...) after any of ctrl+, shift+, alt+");
      c.key = *k;
    } else if (verb == "pad") {
      c.kind = ScriptCommand::Kind::Pad;
      std::optional<Engine::PadButton> b = argc == 1 ? Engine::Pads::FromName(w[1]) : std::nullopt;
      if (!b) throw fail("'pad BUTTON' with a pad button (a, b, x, y, back, start, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright)");
      c.pad = *b;
    } else if (verb == "clipboard" || verb == "type") {
      c.kind = verb == "clipboard" ? ScriptCommand::Kind::Clipboard : ScriptCommand::Kind::Type;
      // The text is the rest of the line, as written (inner spaces kept, the ends trimmed).
      const std::size_t from = body.find(verb) + verb.size();
      // The verb is the body's first word, so its first occurrence is the verb itself. From
      // "clipboard  a  b " the result is "a  b". With nothing after the verb `first` is npos and
      // the text is empty, which `clipboard` accepts and `type` refuses.
      const std::size_t first = body.find_first_not_of(" \t", from);
      const std::size_t last = body.find_last_not_of(" \t");
      c.text = first == std::string::npos ? std::string() : body.substr(first, last - first + 1);
      if (verb == "type" && c.text.empty()) throw fail("'type TEXT' with the text to type");
    } else if (verb == "edit") {
      c.kind = ScriptCommand::Kind::Edit;
      const std::string usage =
          "'edit' and one of new, open FILE, level N, mine FILE, select ENTRY, paint X Y, resize SIDE +1|-1, undo, redo, save, copy, "
          "name TEXT, test, back, close";
      if (argc < 1) throw fail(usage);
      // The edit verb travels in c.text and its operand in c.arg or the floats; the edit action is
      // handed the whole command and tells the cases apart by c.text.
      c.text = w[1];
      const std::string& v = c.text;
      auto rest = [&] {
        // The search starts behind the word "edit" and takes the first match, the edit verb
        // itself, so a text that repeats the verb stays whole: "edit name My name" gives "My
        // name".
        const std::size_t from = body.find(v, body.find("edit") + 4) + v.size();
        const std::size_t first = body.find_first_not_of(" \t", from);
        const std::size_t last = body.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : body.substr(first, last - first + 1);
      };
      if (v == "new" || v == "undo" || v == "redo" || v == "save" || v == "copy" || v == "test" || v == "back" || v == "close") {
        if (argc != 1) throw fail("'edit " + v + "' with nothing after it");
      } else if (v == "open" || v == "mine") {
        if (argc != 2) throw fail("'edit " + v + " FILE' with one file name");
        c.arg = w[2];
      } else if (v == "level") {
        long long n = 0;
        if (argc != 2 || !ToInt(w[2], 1, 1000000, n)) throw fail("'edit level N' with a level number from 1 to 1000000");
        // A float holds whole numbers exactly up to 2^24, well above the limit of 1000000, so the
        // level number survives the conversion.
        c.a = static_cast<float>(n);
      } else if (v == "select") {
        std::string names;
        // The names come from the palette, so the error message follows any change to its entries.
        for (const BoardEdit::Entry& e : BoardEdit::Palette()) names += (names.empty() ? "" : ", ") + e.name;
        if (argc != 2 || BoardEdit::EntryOf(w[2]) < 0) throw fail("'edit select ENTRY' with one of " + names);
        c.arg = w[2];
      } else if (v == "paint") {
        long long x = 0, y = 0;
        // No board is known while parsing, so this is a fixed range and not the size of the board
        // being edited.
        if (argc != 3 || !ToInt(w[2], 0, 63, x) || !ToInt(w[3], 0, 63, y)) throw fail("'edit paint X Y' with two tile coordinates from 0 to 63");
        c.a = static_cast<float>(x);
        c.b = static_cast<float>(y);
      } else if (v == "resize") {
        const char* sides[] = {"top", "right", "bottom", "left"};
        int side = -1;
        // The argc test in the loop's condition guards w[2]. With another count, or an unknown
        // side, `side` stays -1 and the line is refused.
        for (int k = 0; k < 4 && argc == 3; ++k)
          if (w[2] == sides[k]) side = k;
        const bool delta = argc == 3 && (w[3] == "+1" || w[3] == "1" || w[3] == "-1");
        if (side < 0 || !delta) throw fail("'edit resize SIDE DELTA' with a side (top, right, bottom, left) and +1 or -1");
        // The order of `sides` fixes the value: top gives 1, right 2, bottom 3 and left 4.
        // Reordering the names would resize another side.
        c.a = static_cast<float>(side + 1);  // a Direction value
        c.b = w[3] == "-1" ? -1.0f : 1.0f;
      } else if (v == "name") {
        c.arg = rest();
        if (c.arg.empty()) throw fail("'edit name TEXT' with the level's new name");
      } else {
        throw fail(usage);
      }
    } else if (verb == "pause" || verb == "resume" || verb == "quit") {
      c.kind = verb == "pause" ? ScriptCommand::Kind::Pause : verb == "resume" ? ScriptCommand::Kind::Resume : ScriptCommand::Kind::Quit;
      if (argc != 0) throw fail("'" + verb + "' with nothing after it");
    } else if (verb == "screenshot" || verb == "dump") {
      c.kind = verb == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Screenshot;
      if (argc != 1) throw fail("'" + verb + " FILE' with one file name");
      c.text = w[1];
    } else {
      throw fail("one of wait, drag, down, move, up, hold, release, tap, key, pad, clipboard, type, edit, pause, resume, screenshot, dump, quit");
    }
    using K = ScriptCommand::Kind;
    // Tested before heldSince changes, so a second `hold` is compared with the first one and not
    // with itself. Commands not named here, such as `wait`, `move` or `tap`, may come while a gear
    // is held.
    if (heldSince != 0 && (c.kind == K::Hold || c.kind == K::Drag || c.kind == K::Down || c.kind == K::Up))
      throw fail("'release' first (a gear is held since line " + std::to_string(heldSince) + ")");
    if (c.kind == K::Hold) heldSince = number;
    if (c.kind == K::Release) heldSince = 0;
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<ScriptCommand> ParseScript(const std::string& path) {
  std::string text;
  // The reader answers with the reason for a failure, empty on success, and refuses a file above
  // the size limit. The path also serves as the script's name in later messages.
  const std::string why = Engine::TryReadDataFile(path, Engine::kMaxDataFileBytes, text);
  if (!why.empty()) throw ScriptError("Script " + path + ": " + why);
  return ParseScriptText(text, path);
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, ScriptActions actions, std::string name)
    : commands_(std::move(commands)), actions_(std::move(actions)), name_(std::move(name)) {}

// Plays one frame of a running drag and returns true when it used the frame, so Step starts
// nothing else in it. A negative dragFrame_ means no drag. Step has already sent the press, so
// frames 1 to 9 move the finger and frame 10 moves and lifts it.
bool ScriptRunner::StepDrag() {
  if (dragFrame_ < 0) return false;
  ++dragFrame_;
  // For a drag from x = 100 to x = 200, frame 3 gives t = 0.3 and x = 130.
  float t = static_cast<float>(dragFrame_) / kDragFrames;
  float x = dragFrom_[0] + (dragTo_[0] - dragFrom_[0]) * t;
  float y = dragFrom_[1] + (dragTo_[1] - dragFrom_[1]) * t;
  if (dragFrame_ < kDragFrames) {
    if (actions_.move) actions_.move(x, y);
  } else {
    // The last frame uses the stored target itself, not the interpolated point, so rounding cannot
    // shift the drop. The move comes before the lift, so the pointer is already there when it is
    // released.
    if (actions_.move) actions_.move(dragTo_[0], dragTo_[1]);
    if (actions_.up) actions_.up(dragTo_[0], dragTo_[1]);
    dragFrame_ = -1;
  }
  return true;
}

// A running drag comes first, then a wait, then new commands until one of them takes the frame by
// returning. Commands that `break` instead, such as `pause` and `dump`, run in the same frame as
// the next one.
void ScriptRunner::Step() {
  if (StepDrag()) return;
  // The frame that reaches zero goes on to the next command. After `wait 3` the next two calls
  // return here and the third continues, so that command runs exactly three frames after the wait
  // was read.
  if (waitLeft_ > 0) {
    --waitLeft_;
    if (waitLeft_ > 0) return;
  }
  while (next_ < commands_.size()) {
    // The index advances before the command runs, so a command that returns is not repeated in the
    // next frame.
    const ScriptCommand& c = commands_[next_++];
    using K = ScriptCommand::Kind;
    switch (c.kind) {
      case K::Wait:
        waitLeft_ = c.frames;
        // `wait 0` costs no frame: the next command runs at once.
        if (waitLeft_ > 0) return;
        break;
      case K::Pause:
        if (actions_.pause) actions_.pause(true);
        break;
      case K::Resume:
        if (actions_.pause) actions_.pause(false);
        break;
      case K::Dump:
        // A failed dump is counted and the script goes on; failedDumps() gives the total to the
        // caller.
        if (actions_.dump && !actions_.dump(c.text)) ++failedDumps_;
        break;
      case K::Screenshot:
        if (actions_.screenshot) actions_.screenshot(c.text);
        // The picture is drawn at the end of this frame: the next command waits for the next
        // frame, or its first effects (a tap's opening fade, a key) would be in the picture.
        return;
      case K::Quit:
        if (actions_.quit) actions_.quit();
        return;
      case K::Down:
        if (actions_.down) actions_.down(c.a, c.b);
        return;  // one pointer event per frame
      case K::Move:
        if (actions_.move) actions_.move(c.a, c.b);
        return;
      case K::Up:
        if (actions_.up) actions_.up(c.a, c.b);
        return;
      case K::Key:
        if (actions_.key) actions_.key(c.key);
        return;  // one key a frame, as a hand presses them
      case K::Pad:
        if (actions_.pad) actions_.pad(c.pad);
        return;
      case K::Clipboard:
        if (actions_.clipboard) actions_.clipboard(c.text);
        break;
      case K::Type:
        if (actions_.type) actions_.type(c.text);
        return;  // delivered in the next frame's input, as a key is
      case K::Edit:
        if (actions_.edit)
          if (const std::string why = actions_.edit(c); !why.empty())
            Engine::Log::Error("Script " + name_ + " line " + std::to_string(c.line) + ": edit " + c.text + ": " + why);
        return;  // one edit a frame, as a hand makes them
      case K::Tap:
        // An unset action is reported like an unknown name. The script goes on after the message,
        // and the frame is used up either way.
        if (!actions_.tap || !actions_.tap(c.text))
          Engine::Log::Error("Script " + name_ + " line " + std::to_string(c.line) + ": there is no button or panel named '" +
                             Engine::Excerpt(c.text, kMaxEchoedLine) + "'");
        return;
      case K::Hold: {
        float px, py;
        // px and py have no value until tileCentre returns true. On failure no press is sent, and
        // the `break` lets the next command run in this frame.
        if (!actions_.tileCentre || !actions_.tileCentre(static_cast<int>(c.a), static_cast<int>(c.b), px, py)) {
          Engine::Log::Error("Script " + name_ + " line " + std::to_string(c.line) + ": hold needs a board on screen");
          break;
        }
        // Kept for `release`, which takes no coordinates; the `move` commands in between do not
        // change it.
        holdAt_[0] = px;
        holdAt_[1] = py;
        if (actions_.down) actions_.down(px, py);
        return;
      }
      case K::Release:
        // Lifted where it went down: on the held gear's own tile, so the gear goes home.
        if (actions_.up) actions_.up(holdAt_[0], holdAt_[1]);
        return;
      case K::Drag: {
        float fx, fy, tx, ty;
        // Both ends are resolved before the press, so a drag that cannot be placed leaves no
        // finger down.
        if (!actions_.tileCentre || !actions_.tileCentre(static_cast<int>(c.a), static_cast<int>(c.b), fx, fy) ||
            !actions_.tileCentre(static_cast<int>(c.c), static_cast<int>(c.d), tx, ty)) {
          Engine::Log::Error("Script " + name_ + " line " + std::to_string(c.line) + ": drag needs a board on screen");
          break;
        }
        dragFrom_[0] = fx;
        dragFrom_[1] = fy;
        dragTo_[0] = tx;
        dragTo_[1] = ty;
        // Zero arms StepDrag, which plays frame 1 on the next call. The pixel positions are fixed
        // here and are not computed again if the view changes during the drag.
        dragFrame_ = 0;
        if (actions_.down) actions_.down(fx, fy);
        return;
      }
    }
  }
}

}  // namespace App
