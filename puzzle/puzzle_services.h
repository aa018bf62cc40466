// SPDX-License-Identifier: MIT
// What the board needs from the game around it, and what it tells it. The puzzle never includes
// the shell: the game manager (shell/) implements PuzzleServices and the music box derives from
// MusicBoxBase; whoever builds the scene hands them to the level controller
// (GameController::services, GameController::musicBox). The level's end is announced through the
// event manager (LevelWonEvent), for the result panel and whoever else listens.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "core/events/game_event.h"
#include "platform/scene.h"
#include "puzzle/rules/board.h"

class LevelData;
class ObjectPooler;
class GameConfiguration;
class SpriteCollection;

// A level's history as a run left it: its boards in order (the level's first board first), the
// moves along the line to each, and the one on screen.
struct LevelHistory {
  std::vector<Rules::Board> boards;
  std::vector<int> moves;
  std::size_t at = 0;
};

// The designers' data the board is built and played from. Each reference holds while the scene
// that handed it down runs; CurrentLevelData changes when the game moves to another level.
class PuzzleServices {
 public:
  // The level to build (the game manager's CurrentLevel).
  virtual const LevelData& CurrentLevelData() const = 0;
  // Takes tiles and gears from their pools and gives them back.
  virtual ObjectPooler& BoardPooler() const = 0;
  // The rotation offset tables of the rule.
  virtual const GameConfiguration& RotationOffsets() const = 0;
  // The colours of wheels and tiles.
  virtual const SpriteCollection& Colors() const = 0;

 protected:
  ~PuzzleServices() = default;
};

// The scene piece that shows how the board is doing: the level controller resets it at every
// level start (before the board is built), sets it stuck or idle when a check's outcome plays
// (before the gears shake or turn), and plays its win animation when the level is won.
class MusicBoxBase : public Engine::Component {
 public:
  virtual void Reset() = 0;
  virtual void SetStuck() = 0;
  virtual void SetIdle() = 0;
  virtual void PlayWinAnim() = 0;

 protected:
  MusicBoxBase() = default;
  MusicBoxBase(const MusicBoxBase&) = default;
};

// Raised by the level controller at the moment a level is won, after the win sequence has
// started (music box timeline, fireworks) and before the board starts turning at the end of the
// frame. The result panel listens for it, and the profile (gold, best moves).
class LevelWonEvent : public Korvane::Core::Runtime::EventManager::GameEvent {
 public:
  // Moves of the line that won it (GameController::Moves()).
  int moves = 0;
};

// Raised by the level controller whenever the board on screen changes: a level starts (a new
// one, or the same one built again), a move moves a piece, an undo, a redo or a restart, or the
// level editor changes the board being made (Edit). It
// comes before the rotation check of the new board, so a level won at once is announced after
// it. Whatever shows something about the board listens (a pending result panel, a hint, the
// moves label).
class BoardChangedEvent : public Korvane::Core::Runtime::EventManager::GameEvent {
 public:
  enum class Reason : std::uint8_t { LevelStart, Move, Undo, Redo, Restart, Edit };
  Reason reason = Reason::LevelStart;
};
