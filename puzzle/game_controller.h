// SPDX-License-Identifier: MIT
// The level controller, the midend between the rule and the scene. It owns the current board as
// the rule's value (Rules::Board) and keeps the scene in step with it: it builds the tiles and
// gears from the current level, applies a move the touch input asks for (the board, the tiles'
// curGear, the gear's CurTile and its position), runs the rule's check after every drop and
// copies its result onto the gears (IsConnectedToSource, rotateDir, nearbyRotateDir, the wheel
// angles), logs a jam, plays the outcome at the end of the frame and ends the level.
//
// What it needs from the game around the board comes through `services` and `musicBox`
// (puzzle_services.h), handed down by whoever builds the scene; a won level is announced as a
// LevelWonEvent.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/singleton/singleton.h"
#include "platform/array2d.h"
#include "platform/camera.h"
#include "platform/routine.h"
#include "puzzle/direction_dict.h"
#include "puzzle/puzzle_services.h"
#include "puzzle/rules/board.h"
#include "puzzle/drop_preview_marks.h"
#include "puzzle/jam_highlight.h"
#include "puzzle/object_pooler.h"
#include "puzzle/rules/check.h"
#include "puzzle/rules/drop_preview.h"
#include "puzzle/rules/game_types.h"

class Gear;
class Tile;
namespace Engine {
class ParticleSystem;
class BoxCollider2D;
}  // namespace Engine

class GameController : public Korvane::Core::Runtime::Singleton::Singleton<GameController> {
  ENGINE_COMPONENT(GameController)
 public:
  GameController();

  Engine::Ref<Engine::BoxCollider2D> cameraBox;
  // Centre of the board and parent of every tile.
  Engine::Ref<Engine::Transform> gridTrans;
  Engine::Vec2 cellSize{1, 1};
  std::vector<Engine::Ref<Engine::ParticleSystem>> fireworkEffs;
  Engine::Ref<MusicBoxBase> musicBox;
  Engine::Ref<Engine::VirtualCamera> gameplayVCam;
  Engine::Ref<Engine::VirtualCamera> winVcam;

  Engine::Vec2i gridSize() const { return gridSize_; }
  Engine::Array2D<Engine::Ref<Tile>> Grid;
  float RotateSpeed = 100.0f;
  std::vector<Engine::Ref<Gear>> gearList;
  BattleState battleState = BattleState::WaitForInput;
  // The game's data (the game manager), handed down when the scene is built.
  PuzzleServices* services = nullptr;
  // Views of what the rule says about the board, set by whoever builds the scene. Either may be
  // missing: the controller keeps what they would show all the same (the dump reads it).
  Engine::Ref<DropPreviewMarks> dropPreview;
  Engine::Ref<JamHighlight> jamHighlight;

  // `services`; throws std::logic_error when none was handed down.
  PuzzleServices& Services() const;

  void Init() override;
  void Start() override;

  void StartLevel();
  Tile* GetNeighborTile(Engine::Vec2i tilePos, Direction direction) const;
  void RestartGame();

  // The tile stands on the board now built, at its own cell.
  bool HoldsTile(const Tile* tile) const;
  // The gear stands on the board now built: its CurTile is a tile of the board, and that tile's
  // gear is this one. (A gear lifted before the board was rebuilt may be back in its pool.)
  bool HoldsGear(const Gear* gear) const;
  // The board now built, as the rule sees it (empty when none is).
  const Rules::Board& CurrentBoard() const { return board_; }
  // Applies a move: a legal one (see Rules::CanDrop) moves the piece on the board and on screen
  // (the two tiles' curGear, the gear's CurTile, the gear to the target tile's position); any
  // other sends the piece standing on move.from back to its tile's position. Returns whether the
  // piece moved. It does not run the check: the touch input runs it after every drop, refused
  // ones included.
  bool ApplyMove(const Rules::Move& move);

  // The level's history. Every move that moves a piece is recorded with the board after it;
  // undo and redo step back and forth through the boards and run the rotation check with its
  // playback, as a drop does; a new move after an undo drops the boards ahead of it. Restart
  // puts the level's first board back and is itself a step of the history (an undo takes the
  // board of before the restart back). A level start (StartLevel: a new level, or the same one
  // built again by RestartGame) clears the history. Nothing of it works once the level is won:
  // input is closed, the level is over.
  //
  // Moves: drops that moved a piece, along the line of boards that led to the board on screen
  // (an undo takes one back, a restart starts again from 0).
  int Moves() const { return history_.empty() ? 0 : history_[at_].moves; }
  // Steps Undo can take now (the dump's "history"), and steps Redo can take.
  int HistoryDepth() const { return static_cast<int>(at_); }
  int RedoDepth() const { return history_.empty() ? 0 : static_cast<int>(history_.size() - 1 - at_); }
  bool CanUndo() const { return battleState == BattleState::WaitForInput && at_ > 0; }
  bool CanRedo() const { return battleState == BattleState::WaitForInput && RedoDepth() > 0; }
  // The board differs from the level's first one.
  bool CanRestart() const { return battleState == BattleState::WaitForInput && !history_.empty() && !(board_ == history_.front().board); }
  // Each returns whether the board changed; then the check has run on the new board.
  bool Undo();
  bool Redo();
  bool Restart();
  // The board the level started with (empty when none is built).
  const Rules::Board& FirstBoard() const;
  // The history as it stands (to keep across runs: ResumeAtNextStart gives it back).
  LevelHistory History() const;
  // The history an earlier run left, for the next level start only: taken up there when its
  // first board is the level's own, else dropped (the level starts afresh).
  void ResumeAtNextStart(LevelHistory h) { resume_ = std::move(h); }
  // The touch input lifted the gear standing on `from`: the jam highlight stops, and with
  // showPreview the drop preview of that piece is computed (Rules::PreviewDrops on the board now
  // built; once, as the board does not change while the gear is held) and shown.
  void GearLifted(Rules::Cell from, bool showPreview);
  // The touch input let the held gear go: the preview is hidden (the check of the drop follows).
  void GearDropped();
  // While shown: what dropping the held gear on each empty tile would do, in board order.
  bool DropPreviewShown() const { return previewShown_; }
  const std::vector<Rules::DropMark>& DropPreview() const { return preview_; }

  // The jam the last check found: the stuck gear (the first in board order), the socket whose
  // drive disagrees with the first driven one, the chain of gears carrying each of the two
  // drives from its Start to the stuck gear (both end on it; the first arrives at firstSocket),
  // and the sense each drive gives the wheel at `socket`. Null when the last check found none.
  struct Jam {
    Rules::Cell gear;
    Direction firstSocket = Direction::None;
    Direction socket = Direction::None;
    std::vector<Rules::Cell> chains[2];
    RotateDirection senses[2] = {RotateDirection::None, RotateDirection::None};
  };
  const Jam* LastJam() const { return hasJam_ ? &jam_ : nullptr; }

  // The level editor's board. While editing, boards are built and checked as in play (the gears
  // turn, jam and shake) but the level never ends, a jam is no game event, and the board
  // changes only through EditBoard; the history holds the board as it is.
  bool Editing() const { return editing_; }
  void Editing(bool on) { editing_ = on; }
  // Puts `board` on screen as the board being made, of any size: on a board of the same size the
  // cells that differ are built again one by one (the rest stays as it is, turning), any other
  // is built afresh. Then BoardChangedEvent (Edit) and the check.
  void EditBoard(const Rules::Board& board);

  // Rotation check.
  void DoCheckRotateGear();
  // Level end.
  bool CheckFinishLevel();

  // The world position of the centre of cell (x, y) of the board now built; a cell off the
  // board gives the point where it would be. (Script drags aim at tiles through it.)
  Engine::Vec3 CellPosition(int x, int y) const;

  // The gears of a category, in build order.
  const std::vector<Engine::Ref<Gear>>& CategoryList(GearCategory c) const;
  Engine::Camera* mainCameraForTest() const { return mainCamera.get(); }

 private:
  friend struct GameControllerTestAccess;
  // Whether a saved history belongs to the level whose first board is `first`.
  static bool Resumes(const LevelHistory& h, const Rules::Board& first);
  // Builds the tiles and gears of board_ (the level's own board, or one of its history).
  void BuildBoard();
  void RemoveAllObject();
  // Gives cell `i`'s gear (and its tile, when `tile` differs from it) back to the pools and
  // builds the cell again with `tile` and `piece`.
  void RebuildCell(std::size_t i, TileType tile, GearType piece);
  // Cell i's tile and piece taken from the pooler and entered in the controller's lists (no
  // piece for GearType::None).
  Tile* PlaceTile(ObjectPooler& pooler, std::size_t i, TileType tile, const Engine::Vec3& position);
  Gear* PlaceGear(ObjectPooler& pooler, std::size_t i, GearType piece, const Engine::Vec3& position, Tile* tile);
  // Puts `target` (a board of the same size) on screen: a single move away, the gear moves;
  // otherwise the board is built again. Then the check runs.
  void ShowBoard(const Rules::Board& target, BoardChangedEvent::Reason reason);
  void Record();
  void Announce(BoardChangedEvent::Reason reason);
  void SetCamera();
  bool CheckRotateGear();
  // Links every gear of the board to its neighbours and copies a check's result onto it.
  void ShowCheck(const Rules::CheckResult& result);
  // Keeps the explanation of a jam (or forgets the last one) from a check's result.
  void KeepJam(const Rules::CheckResult& result);
  // The kept jam as the highlight draws it, in world coordinates.
  const JamHighlight::Drawing& JamDrawing();
  // The world point of the wheel of the piece on `c` at `socket` (the piece's centre when it
  // has none there).
  Engine::Vec2 WheelPoint(Rules::Cell c, Direction socket) const;
  Engine::Routine CoApplyRotate(bool isStuck);
  Engine::Routine PlayWinEff();
  // A level's win ends with it: the fireworks still to come are not set off and those in the
  // sky are taken down (a quick Continue otherwise brought them over the next board).
  void EndWinEffects();
  Engine::Coroutine winEffects_;

  Engine::Vec2i gridSize_{};
  Engine::Vec3 startPos{};
  // Indexed by GearCategory value (1..3); cleared and refilled at every build.
  std::vector<Engine::Ref<Gear>> gearCategoryDict[4];
  bool isPreviousStepStuck = false;
  Engine::Ref<Engine::Camera> mainCamera;

  // The board as the rule's value, kept in step with the tiles and gears.
  Rules::Board board_;
  // The gear standing on each cell of board_ (by board_'s column-major index; null where none),
  // kept in step with the tiles' curGear: the check reads the pieces through it without
  // visiting each tile.
  std::vector<Engine::Ref<Gear>> cellGears_;
  // What the teardown gives back to the pools, kept at the build so that it reads none of the
  // pieces' components: the gears' objects and kinds in gearList's order, the tiles' by
  // board_'s index.
  std::vector<Pooled<GearType>> builtGears_;
  std::vector<Pooled<TileType>> builtTiles_;
  // The rule's working storage, grown to the board and reused; the Start wheels' angles of a check.
  Rules::Workspace workspace_;
  std::vector<Rules::Euler> startWheels_;
  LevelWonEvent levelWonEvent_;
  BoardChangedEvent boardChangedEvent_;

  struct Step {
    Rules::Board board;
    int moves = 0;
  };
  std::vector<Step> history_;
  std::size_t at_ = 0;
  std::optional<LevelHistory> resume_;
  // The drop preview of the held gear (its own workspace: the check's result above stays), and
  // its marks as drawn.
  Rules::PreviewWorkspace previewWorkspace_;
  std::vector<Rules::DropMark> preview_;
  std::vector<DropPreviewMarks::Mark> previewMarks_;
  bool previewShown_ = false;
  Jam jam_;
  bool hasJam_ = false;
  JamHighlight::Drawing jamDrawing_;
  bool editing_ = false;
};
