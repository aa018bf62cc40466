// SPDX-License-Identifier: MIT
// What the player can ask for, whatever asks: a button of the level bar, a key, the script.
// Each does nothing (and returns false) when it cannot be done now: the level is over (won),
// a gear is held, or there is nothing to undo, redo or restart.
#pragma once
#include <optional>
#include <string>

#include "puzzle/rules/board.h"
#include "shell/game_manager.h"

namespace GameCommands {

bool Undo();
bool Redo();
// Puts the level's first board back (undoable).
bool Restart();
bool CanUndo();
bool CanRedo();
bool CanRestart();

// The level buttons: the next or previous level number, the board built afresh.
bool NextLevel();
bool PreviousLevel();
// Plays level number `levelNumber` (the level list).
bool GoToLevel(int levelNumber);

// A hint: the next move of a shortest solution, for gold (HintController).
bool Hint();

// Escape: closes the top pop-up panel, or puts a held gear back; with neither, opens the
// settings (unless openSettings is false: a pad's B). Returns whether it did something.
bool BackOut(bool openSettings = true);
// Plays a level from outside the database (one of the player's, a code's, the daily board),
// closing the pop-ups; its best is kept under `bestKey`.
bool PlayOutside(const Rules::Board& board, std::optional<int> par, GameManager::Source source, const std::string& title,
                 const std::string& bestKey);

// The level editor: a new level, and back from a test of the level being made.
bool MakeLevel();
bool BackToEditor();

// A pad's Start: closes the top pop-up panel when one is open, else opens the settings.
bool ToggleSettings();

}  // namespace GameCommands
