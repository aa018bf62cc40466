// SPDX-License-Identifier: MIT
#include "shell/kept_board.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/data_file.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/output_file.h"
#include "platform/prefs.h"
#include "puzzle/game_controller.h"
#include "puzzle/level_data.h"
#include "shell/game_manager.h"

namespace KeptBoard {

namespace {
// Carries a level's history across runs as JSON text. At Awake the keeper reads the file against
// the current level's board and hands the result to the level controller; on pause and quit it
// writes the history back or removes the file. Read accepts a file whole or not at all, while Text
// trims a long history to the step limit that Read enforces, so the two must change together. Save
// adds every failed write or removal to one shared counter.
int g_failed = 0;
// A board of at most the largest level has at most this many steps kept (a longer history keeps
// its last ones): the file stays far below the data files' bound.
constexpr std::size_t kMaxSteps = 200;
}  // namespace

std::string Path() {
  const std::string prefs = Engine::PlayerPrefs::path();
  // An empty path travels on as "no file": Read then finds nothing and Save succeeds without
  // touching the disk.
  if (prefs.empty()) return {};
  return (std::filesystem::path(prefs).parent_path() / kFileName).string();
}

// Each step starts as a copy of `first` and takes only its pieces from the file, so the tiles are
// the level's own. A missing file or another level's gives nothing silently; a malformed one logs
// a warning through `fail` or the catch below.
std::optional<LevelHistory> Read(const std::string& path, int level, const Rules::Board& first) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return std::nullopt;
  try {
    const Engine::Json j = Engine::ReadJsonFile(path, "Saved board");
    auto fail = [&](const std::string& why) -> std::optional<LevelHistory> {
      Engine::Log::Warning("Saved board " + path + ": " + why + "; the level starts afresh");
      return std::nullopt;
    };
    long long savedLevel = 0, at = 0;
    if (!j.is_object() || !j.contains("level") || !Engine::JsonToWhole(j["level"], 1, 2147483647, savedLevel))
      return fail("field \"level\": expected a level number");
    // Tested before the steps are looked at, so a file left by another level is passed over
    // without a warning.
    if (savedLevel != level) return std::nullopt;  // another level's: nothing to take up
    if (!j.contains("steps") || !j["steps"].is_array() || j["steps"].empty() || j["steps"].size() > kMaxSteps)
      return fail("field \"steps\": expected 1 to " + std::to_string(kMaxSteps) + " steps");
    const Engine::Json& steps = j["steps"];
    // The list is known to be non-empty here, so the upper bound is at least 0. With 3 steps, `at`
    // may be 0 to 2 and is a valid index into the boards built below.
    if (!j.contains("at") || !Engine::JsonToWhole(j["at"], 0, static_cast<long long>(steps.size()) - 1, at))
      return fail("field \"at\": expected a step of the list");
    LevelHistory h;
    h.at = static_cast<std::size_t>(at);
    for (std::size_t s = 0; s < steps.size(); ++s) {
      const Engine::Json& step = steps[s];
      const std::string where = "field \"steps[" + std::to_string(s) + "]";
      long long moves = 0;
      if (!step.is_object() || !step.contains("moves") || !Engine::JsonToWhole(step["moves"], 0, 1000000, moves))
        return fail(where + ".moves\": expected a whole number from 0");
      // The exact size match is what lets the loop below index the pieces by the level's cells.
      if (!step.contains("pieces") || !step["pieces"].is_array() || step["pieces"].size() != first.CellCount())
        return fail(where + ".pieces\": expected " + std::to_string(first.CellCount()) + " pieces");
      Rules::Board b = first;
      for (std::size_t i = 0; i < first.CellCount(); ++i) {
        long long piece = 0;
        if (!Engine::JsonToWhole(step["pieces"][i], 0, static_cast<long long>(GearType::Block), piece))
          return fail(where + ".pieces[" + std::to_string(i) + "]\": expected a gear value from 0 to " +
                      std::to_string(static_cast<int>(GearType::Block)));
        b.SetPieceAt(i, static_cast<GearType>(piece));
      }
      h.boards.push_back(std::move(b));
      h.moves.push_back(static_cast<int>(moves));
    }
    return h;
  } catch (const Engine::DataError& e) {
    Engine::Log::Warning(std::string(e.what()) + "; the level starts afresh");
    return std::nullopt;
  }
}

std::string Text(int level, const LevelHistory& history) {
  // The level's first board, then the last steps (those an undo reaches back to and a redo on
  // to), kMaxSteps at most: an undo stops at the oldest kept.
  std::vector<std::size_t> kept;
  if (!history.boards.empty()) kept.push_back(0);
  // One place of the limit goes to the first board. With 250 boards, `from` is 250 - 199 = 51, so
  // board 0 and boards 51 to 249 are kept, 200 in all; with 200 or fewer it is 1 and nothing is
  // dropped.
  const std::size_t from = history.boards.size() > kMaxSteps ? history.boards.size() - (kMaxSteps - 1) : 1;
  for (std::size_t s = from; s < history.boards.size(); ++s) kept.push_back(s);
  std::size_t at = 0;
  // Translates the current step into the trimmed list: the last kept board not beyond it wins. In
  // the case of 250 boards, step 100 becomes 50, because entry k holds board 50 + k from k = 1 on.
  for (std::size_t k = 0; k < kept.size(); ++k)
    if (kept[k] <= history.at) at = k;
  std::string out = "{\"level\": " + std::to_string(level) + ", \"at\": " + std::to_string(at) + ", \"steps\": [";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const Rules::Board& board = history.boards[kept[k]];
    out += k == 0 ? "\n  " : ",\n  ";
    out += "{\"moves\": " + std::to_string(history.moves[kept[k]]) + ", \"pieces\": [";
    for (std::size_t i = 0; i < board.CellCount(); ++i) {
      if (i > 0) out += ", ";
      out += std::to_string(static_cast<int>(board.PieceAt(i)));
    }
    out += "]}";
  }
  out += "\n]}\n";
  return out;
}

bool Save(const std::string& path, int level, const LevelHistory* history) {
  if (path.empty()) return true;
  if (!history) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // Removing a file that does not exist sets no error, so clearing twice in a row still
    // succeeds.
    if (!ec) return true;
    ++g_failed;
    Engine::Log::Error("Cannot remove the saved board " + path + ": " + ec.message());
    return false;
  }
  std::string why;
  Engine::OutputOptions options;
  options.sync = true;
  if (Engine::WriteWholeFile(path, Text(level, *history), why, options)) return true;
  ++g_failed;
  Engine::Log::Error("Cannot save the board to " + path + ": " + why);
  return false;
}

int failedSaves() { return g_failed; }
void ResetFailedSaves() { g_failed = 0; }

}  // namespace KeptBoard

void KeptBoardKeeper::Awake() {
  const GameManager* gm = GameManager::Instance();
  GameController* gc = GameController::Instance();
  if (!gm || !gc || !gm->CurrentLevel || !gm->PlayerProfile()) return;
  if (std::optional<LevelHistory> h = KeptBoard::Read(KeptBoard::Path(), gm->PlayerProfile()->GameLevel, gm->CurrentLevel->ToBoard()))
    gc->ResumeAtNextStart(std::move(*h));
}

void KeptBoardKeeper::OnApplicationPause(bool pause) {
  if (pause) Keep();
}

void KeptBoardKeeper::OnApplicationQuit() { Keep(); }

void KeptBoardKeeper::Keep() const {
  const GameManager* gm = GameManager::Instance();
  const GameController* gc = GameController::Instance();
  if (!gm || !gm->PlayerProfile()) return;
  const int level = gm->PlayerProfile()->GameLevel;
  // A level under way keeps its board; one that is over (won) or has no move keeps nothing.
  if (gc && gc->battleState == BattleState::WaitForInput && gc->HistoryDepth() + gc->RedoDepth() > 0) {
    // Redo steps count as well as undo steps: a board undone back to its start with 3 moves to
    // redo is still kept. The local copy outlives the call that is given its address.
    const LevelHistory h = gc->History();
    KeptBoard::Save(KeptBoard::Path(), level, &h);
  } else {
    KeptBoard::Save(KeptBoard::Path(), level, nullptr);
  }
}
