// SPDX-License-Identifier: MIT
// The board as it was left: the level's history (every board along the line, the moves to each,
// the one on screen) is kept beside the store, in board.json, written as safely as the store (a
// temporary file, synced, renamed over the old one) whenever the game pauses or quits; the next
// run's first level start takes it up when it is still that level's (the level controller
// checks that its first board is the level's own: a level changed since starts afresh).
//
//   {"level": 12, "at": 2, "steps": [{"moves": 0, "pieces": [1, 0, 3, ...]}, ...]}
//
// "pieces" are a board's gear values column by column (the tiles are the level's). Nothing is
// kept for a level that is over (won) or that has no move to keep: the file is removed then.
#pragma once
#include <optional>
#include <string>

#include "platform/scene.h"
#include "puzzle/puzzle_services.h"

namespace KeptBoard {

inline constexpr const char* kFileName = "board.json";

// The file beside the store's (empty when the store has no file).
std::string Path();

// The history of level number `level` the file holds, its boards built on `first` (the level's
// first board: its size and tiles); nothing when there is no file or it is another level's.
// A file that does not fit (not JSON, a piece that is no piece, a board of another size) is
// one warning, and nothing.
std::optional<LevelHistory> Read(const std::string& path, int level, const Rules::Board& first);

// The file's text for a history of level number `level`.
std::string Text(int level, const LevelHistory& history);

// Writes `history` (or, without one, removes the file). False, with one error line, when it
// cannot; the old file is then left as it was.
bool Save(const std::string& path, int level, const LevelHistory* history);
// Saves that failed since the last ResetFailedSaves (a run reports them in its exit status).
int failedSaves();
void ResetFailedSaves();

}  // namespace KeptBoard

// The game scene's keeper of the board as it was left. Created after the game manager and the
// level controller: at its Awake (the manager has chosen the level, the controller has not built
// it yet) it reads the file for the level to play and hands the history to the controller
// (GameController::ResumeAtNextStart); whenever the game pauses or quits it writes the board as
// it stands, or removes the file when the level is over or has no move to keep.
class KeptBoardKeeper : public Engine::Component {
  ENGINE_COMPONENT(KeptBoardKeeper)
 public:
  void Awake() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;

 private:
  void Keep() const;
};
