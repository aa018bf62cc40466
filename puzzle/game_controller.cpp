// SPDX-License-Identifier: MIT
#include "puzzle/game_controller.h"

#include <stdexcept>
#include <utility>

#include "core/events/event_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "puzzle/gear.h"
#include "puzzle/level_data.h"
#include "puzzle/object_pooler.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/tile.h"

namespace {
// The rule links and drives a piece by the sockets of its kind's traits, the scene by its
// template's: they must be the same. The template loader refuses data that differs; a template
// made in code that differs is a programmer's mistake.
void RequireTraitSockets(const Gear& gear, GearType type) {
  // The sizes are compared first and the loop runs only while they agree, so it never indexes past
  // the kind's sockets. Order counts as well: the same sockets listed in another order are a
  // mismatch.
  const GearTraits& t = Traits(type);
  bool same = gear.connectDirections.size() == t.socketCount;
  for (std::size_t k = 0; same && k < gear.connectDirections.size(); ++k) same = gear.connectDirections[k] == t.sockets[k];
  if (!same) throw std::logic_error("Gear template of " + std::string(t.name) + ": its sockets are not those of its kind (gear_traits.h)");
}
}  // namespace

GameController::GameController() { startWheels_.reserve(2); }

PuzzleServices& GameController::Services() const {
  if (!services) throw std::logic_error("GameController: no services were handed down (set GameController::services when building the scene)");
  return *services;
}

void GameController::Init() {
  gearList.reserve(100);
  mainCamera = Engine::Camera::main();
}

void GameController::Start() { StartLevel(); }

// Builds without tearing down: objects of an earlier board must already be back in their pools, as
// RestartGame sees to, because BuildBoard merely clears the lists that record them.
void GameController::StartLevel() {
  EndWinEffects();
  battleState = BattleState::WaitForInput;
  isPreviousStepStuck = false;
  if (gameplayVCam) gameplayVCam->enabled(true);
  if (winVcam) winVcam->enabled(false);
  musicBox->Reset();
  Services().CurrentLevelData().ToBoard(board_);
  // The exchange empties resume_ whether or not the history turns out to fit, so a saved history
  // is tried at one level start and cannot come back at a later one.
  std::optional<LevelHistory> saved = std::exchange(resume_, std::nullopt);
  if (saved && Resumes(*saved, board_)) {
    // The board as an earlier run left it, with its history.
    history_.resize(saved->boards.size());
    // The boards are moved out of the saved history, so after this loop only its position may
    // still be read from it.
    for (std::size_t i = 0; i < history_.size(); ++i) history_[i] = {std::move(saved->boards[i]), saved->moves[i]};
    at_ = saved->at;
    // board_ is a copy: moves change it in place, while the history entry must stay as it was
    // recorded.
    board_ = history_[at_].board;
  } else {
    // The history starts again with the first board; its first entry keeps its storage, so a
    // restart of the same level allocates nothing for it.
    history_.resize(1);
    history_[0].board = board_;
    history_[0].moves = 0;
    at_ = 0;
  }
  BuildBoard();
  Announce(BoardChangedEvent::Reason::LevelStart);
  DoCheckRotateGear();
}

bool GameController::Resumes(const LevelHistory& h, const Rules::Board& first) {
  // The level's own first board (a level changed since starts afresh), and boards of its pieces
  // and tiles only; moves from 0.
  if (h.boards.empty() || h.boards.size() != h.moves.size() || h.at >= h.boards.size() || !(h.boards.front() == first) ||
      h.moves.front() != 0)
    return false;
  // Counts the cells of each piece kind, empty cells included. Pieces may stand elsewhere in a
  // saved board, but the counts must match: if the first board has 7 empty cells and 2 pieces of
  // one kind, a board with 8 empty cells is refused. The mask keeps the index within the 16 slots.
  std::vector<int> kinds(16, 0);
  for (std::size_t i = 0; i < first.CellCount(); ++i) ++kinds[static_cast<std::size_t>(first.PieceAt(i)) & 15u];
  for (std::size_t s = 0; s < h.boards.size(); ++s) {
    const Rules::Board& b = h.boards[s];
    // The sizes must agree before the loop below, which uses one index for both boards.
    if (b.width() != first.width() || b.height() != first.height() || h.moves[s] < 0) return false;
    std::vector<int> count(16, 0);
    for (std::size_t i = 0; i < b.CellCount(); ++i) {
      if (b.TileAt(i) != first.TileAt(i)) return false;
      ++count[static_cast<std::size_t>(b.PieceAt(i)) & 15u];
    }
    if (count != kinds) return false;
  }
  return true;
}

// Splits the steps into parallel lists of boards and move counts, the form Resumes checks. With no
// history the lists are empty, and Resumes refuses such a history.
LevelHistory GameController::History() const {
  LevelHistory h;
  for (const Step& s : history_) {
    h.boards.push_back(s.board);
    h.moves.push_back(s.moves);
  }
  h.at = at_;
  return h;
}

// Expects board_ to be set already. The per-cell lists are sized to it first, since PlaceTile and
// PlaceGear write into them by index.
void GameController::BuildBoard() {
  gridSize_ = {board_.width(), board_.height()};
  Grid.Reset(gridSize_.x, gridSize_.y);
  gearList.clear();
  cellGears_.assign(board_.CellCount(), nullptr);
  builtGears_.clear();
  builtTiles_.assign(board_.CellCount(), {});
  for (auto& list : gearCategoryDict) list.clear();
  gearCategoryDict[static_cast<int>(GearCategory::Start)].reserve(2);
  gearCategoryDict[static_cast<int>(GearCategory::End)].reserve(2);
  gearCategoryDict[static_cast<int>(GearCategory::Normal)].reserve(25);

  Engine::Vec3 origin = gridTrans->position();
  startPos = origin;
  // The centre of the first column: half the board's width to the left, then half a cell back.
  // With 4 columns of width 1 around 0 it is 0 - (2 - 0.5) = -1.5, and the columns stand at -1.5,
  // -0.5, 0.5 and 1.5.
  startPos.x = origin.x - (cellSize.x * static_cast<float>(gridSize_.x) * 0.5f - cellSize.x * 0.5f);
  // Rows count downwards, so row 0 is the top one and y is subtracted when cells are placed.
  startPos.y = origin.y + (cellSize.y * static_cast<float>(gridSize_.y) * 0.5f - cellSize.y * 0.5f);

  ObjectPooler& pooler = Services().BoardPooler();
  // Column by column, as board_'s index runs, so a full build fills gearList and builtGears_ in
  // board order.
  for (int x = 0; x < gridSize_.x; ++x) {
    for (int y = 0; y < gridSize_.y; ++y) {
      Engine::Vec3 position{startPos.x + cellSize.x * static_cast<float>(x), startPos.y - cellSize.y * static_cast<float>(y), startPos.z};
      const std::size_t i = board_.Index({x, y});
      const TileType tileType = board_.TileAt(i);
      Tile* tile = PlaceTile(pooler, i, tileType, position);
      // The tile comes first because the gear is given its tile; the tile then receives the gear,
      // or null for an empty cell, which closes the link both ways.
      tile->SetInfo(x, y, tileType, PlaceGear(pooler, i, board_.PieceAt(i), position, tile));
    }
  }
}

Tile* GameController::GetNeighborTile(Engine::Vec2i tilePos, Direction direction) const {
  const Rules::Cell n = Rules::Neighbour({tilePos.x, tilePos.y}, direction);
  // Null beyond the edge. After a teardown the grid size is 0 by 0, so every cell counts as
  // outside.
  if (n.x >= gridSize_.x || n.x < 0 || n.y >= gridSize_.y || n.y < 0) return nullptr;
  return Grid(n.x, n.y).get();
}

bool GameController::HoldsTile(const Tile* tile) const {
  if (!tile) return false;
  // The tile's own coordinates serve only to find the cell; a tile from an earlier board may still
  // carry coordinates that fit this one, so comparing the pointers decides.
  const Engine::Vec2i c = tile->GridCoord();
  return board_.Contains({c.x, c.y}) && Grid(c.x, c.y).get() == tile;
}

bool GameController::HoldsGear(const Gear* gear) const {
  const Tile* tile = gear ? gear->CurTile.get() : nullptr;
  return HoldsTile(tile) && tile->curGear.get() == gear;
}

bool GameController::ApplyMove(const Rules::Move& move) {
  if (!board_.Contains(move.from)) return false;
  Tile* origin = Grid(move.from.x, move.from.y).get();
  Gear* gear = origin ? origin->curGear.get() : nullptr;
  if (!gear) return false;
  // On success the rule has already changed board_, while the tiles, the gear and cellGears_ still
  // show the old state; the lines below bring them into step before anything is recorded or
  // announced.
  if (!Rules::ApplyMove(board_, move)) {
    // A refused drop changes only the gear's position: its links, the history and the board stay
    // as they were, and no event is raised.
    gear->transform()->position(origin->transform()->position());
    return false;
  }
  Tile* target = Grid(move.to.x, move.to.y).get();
  gear->transform()->position(target->transform()->position());
  origin->curGear = nullptr;
  gear->CurTile = target;
  target->curGear = gear;
  // A legal target cell held no gear, so the swap carries the gear over and leaves null behind.
  std::swap(cellGears_[board_.Index(move.from)], cellGears_[board_.Index(move.to)]);
  Record();
  Announce(BoardChangedEvent::Reason::Move);
  return true;
}

// Drops the boards ahead of the current step, then appends. With 5 entries and at_ at 2 after two
// undos, the history shrinks to 3, the new board becomes entry 3 and nothing is left to redo.
void GameController::Record() {
  const int moves = Moves() + 1;
  if (!history_.empty()) history_.resize(at_ + 1);
  history_.push_back({board_, moves});
  at_ = history_.size() - 1;
}

void GameController::Announce(BoardChangedEvent::Reason reason) {
  boardChangedEvent_.reason = reason;
  Korvane::Core::Runtime::EventManager::EventManager::Instance().Raise(boardChangedEvent_);
}

const Rules::Board& GameController::FirstBoard() const {
  // Static, so the reference returned when there is no history stays valid after the call.
  static const Rules::Board kNone;
  return history_.empty() ? kNone : history_.front().board;
}

bool GameController::Undo() {
  if (!CanUndo()) return false;
  // The position moves before ShowBoard announces the change, so Moves and the history depths
  // already describe the new step when the event is raised.
  --at_;
  ShowBoard(history_[at_].board, BoardChangedEvent::Reason::Undo);
  return true;
}

bool GameController::Redo() {
  if (!CanRedo()) return false;
  ++at_;
  ShowBoard(history_[at_].board, BoardChangedEvent::Reason::Redo);
  return true;
}

bool GameController::Restart() {
  if (!CanRestart()) return false;
  history_.resize(at_ + 1);
  // The first board is appended as a new step instead of stepping back to entry 0. From entry 3
  // with 3 moves, a restart makes entry 4 with 0 moves, and an undo returns to entry 3 and its
  // count of 3.
  history_.push_back({history_.front().board, 0});
  at_ = history_.size() - 1;
  ShowBoard(history_[at_].board, BoardChangedEvent::Reason::Restart);
  return true;
}

// Needs a target of the same size, since one index serves both boards. When no cell differs
// nothing is touched, but the event and the check still follow.
void GameController::ShowBoard(const Rules::Board& target, BoardChangedEvent::Reason reason) {
  // The cells whose piece differs (the tiles never change within a level).
  std::size_t diff[2] = {0, 0};
  // Counting stops at the third difference, which is enough to rule out a single move; diff keeps
  // the first two cells.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < board_.CellCount() && changed <= 2; ++i)
    if (board_.PieceAt(i) != target.PieceAt(i)) {
      if (changed < 2) diff[changed] = i;
      ++changed;
    }
  // A single move means two cells differ, exactly one of them is empty now, and the target has
  // their contents exchanged. A piece and a gap trading places qualifies; two pieces trading
  // places, or a different kind turning up in the gap, leads to a full rebuild.
  const bool oneMove = changed == 2 && (board_.PieceAt(diff[0]) == GearType::None) != (board_.PieceAt(diff[1]) == GearType::None) &&
                       board_.PieceAt(diff[0]) == target.PieceAt(diff[1]) && board_.PieceAt(diff[1]) == target.PieceAt(diff[0]);
  if (oneMove) {
    // The piece goes back (or forth) by itself, wherever it stands, a Locked tile included: the
    // rest of the board keeps turning. It lands as a dropped piece does, still.
    const bool fromFirst = board_.PieceAt(diff[0]) != GearType::None;
    const Rules::Cell from = board_.CellAt(fromFirst ? diff[0] : diff[1]);
    const Rules::Cell to = board_.CellAt(fromFirst ? diff[1] : diff[0]);
    Tile* origin = Grid(from.x, from.y).get();
    Tile* dest = Grid(to.x, to.y).get();
    Gear* gear = origin->curGear.get();
    gear->ResetRotate(true);
    gear->transform()->position(dest->transform()->position());
    origin->curGear = nullptr;
    gear->CurTile = dest;
    dest->curGear = gear;
    std::swap(cellGears_[board_.Index(from)], cellGears_[board_.Index(to)]);
    board_ = target;
  } else if (changed > 0) {
    // Anything else is built afresh, as a level start builds it.
    const Rules::Board copy = target;
    // The teardown resets board_ to 0 by 0, so the new board is assigned after it and before
    // BuildBoard, which reads it. The history and at_ are left alone.
    RemoveAllObject();
    musicBox->Reset();
    board_ = copy;
    BuildBoard();
  }
  Announce(reason);
  DoCheckRotateGear();
}

// A target without cells is ignored. On a board of equal size RebuildCell writes each changed cell
// into board_, so board_ equals the target after the loop without being assigned.
void GameController::EditBoard(const Rules::Board& target) {
  if (target.CellCount() == 0) return;
  if (target.width() == board_.width() && target.height() == board_.height()) {
    for (std::size_t i = 0; i < board_.CellCount(); ++i)
      if (board_.TileAt(i) != target.TileAt(i) || board_.PieceAt(i) != target.PieceAt(i)) RebuildCell(i, target.TileAt(i), target.PieceAt(i));
  } else {
    RemoveAllObject();
    musicBox->Reset();
    board_ = target;
    BuildBoard();
  }
  // Leaves exactly one entry, creating it if there was none, so an edit can be neither undone nor
  // redone.
  history_.resize(1);
  history_[0].board = board_;
  history_[0].moves = 0;
  at_ = 0;
  // A held gear's preview and a jam's explanation are of the board before.
  GearDropped();
  hasJam_ = false;
  if (jamHighlight) jamHighlight->Stop();
  Announce(BoardChangedEvent::Reason::Edit);
  DoCheckRotateGear();
}

// Records the tile's kind beside its object because the pooler needs both to take it back. The
// caller still has to call SetInfo, once the cell's gear is known.
Tile* GameController::PlaceTile(ObjectPooler& pooler, std::size_t i, TileType tileType, const Engine::Vec3& position) {
  const Rules::Cell c = board_.CellAt(i);
  Tile* tile = pooler.InstantiateTile(tileType, position, gridTrans.get());
  Grid(c.x, c.y) = tile;
  builtTiles_[i] = {tile->gameObject(), tileType};
  return tile;
}

Gear* GameController::PlaceGear(ObjectPooler& pooler, std::size_t i, GearType gearType, const Engine::Vec3& position, Tile* tile) {
  // cellGears_ is not written for an empty cell; both callers have already set that entry to null.
  if (gearType == GearType::None) return nullptr;
  Gear* gear = pooler.InstantiateGear(gearType, position, nullptr);
  // Checked before the gear enters any list, so a mismatched template never becomes part of the
  // board's records.
  RequireTraitSockets(*gear, gearType);
  gear->SetInfo(gearType, tile);
  gearList.emplace_back(gear);
  builtGears_.push_back({gear->gameObject(), gearType});
  cellGears_[i] = gear;
  const GearTraits& traits = Traits(gearType);
  if (traits.hasCategory) gearCategoryDict[static_cast<int>(traits.category)].emplace_back(gear);
  return gear;
}

void GameController::RebuildCell(std::size_t i, TileType tileType, GearType gearType) {
  ObjectPooler& pooler = Services().BoardPooler();
  const Rules::Cell c = board_.CellAt(i);
  Tile* tile = Grid(c.x, c.y).get();
  if (Gear* old = cellGears_[i].get()) {
    // The old kind must be read before board_ is updated at the end, since the gear goes back to
    // the pool under it. The gear also leaves every list before it is given back, so none still
    // refers to a pooled gear.
    const GearType kind = board_.PieceAt(i);
    std::erase_if(gearList, [old](const Engine::Ref<Gear>& g) { return g.get() == old; });
    for (auto& list : gearCategoryDict) std::erase_if(list, [old](const Engine::Ref<Gear>& g) { return g.get() == old; });
    std::erase_if(builtGears_, [old](const Pooled<GearType>& p) { return p.object.get() == old->gameObject(); });
    pooler.DestroyGear(kind, old->gameObject());
    cellGears_[i] = nullptr;
  }
  const Engine::Vec3 position = CellPosition(c.x, c.y);
  // When only the piece differs the tile stays in place; otherwise PlaceTile overwrites its
  // entries in Grid and builtTiles_.
  if (board_.TileAt(i) != tileType) {
    pooler.DestroyeTile(builtTiles_[i].kind, builtTiles_[i].object.get());
    tile = PlaceTile(pooler, i, tileType, position);
  }
  tile->SetInfo(c.x, c.y, tileType, PlaceGear(pooler, i, gearType, position, tile));
  // board_ is updated last because the steps above compare with and read the cell's old contents.
  board_.SetTile(c, tileType);
  board_.SetPieceAt(i, gearType);
}

// The objects go back to the pools first, as builtGears_ and builtTiles_ are the record of what to
// return; only then are the lists cleared. The history survives, which lets ShowBoard rebuild from
// it.
void GameController::RemoveAllObject() {
  ObjectPooler& pooler = Services().BoardPooler();
  pooler.DestroyGears(builtGears_);
  // Last built first: each tile is then the board's last child, and leaving it costs the same
  // on any size of board (the first built first would shift all the others each time).
  for (std::size_t cell = builtTiles_.size(); cell-- > 0;) pooler.DestroyeTile(builtTiles_[cell].kind, builtTiles_[cell].object.get());
  gearList.clear();
  cellGears_.clear();
  builtGears_.clear();
  builtTiles_.clear();
  for (auto& list : gearCategoryDict) list.clear();
  Grid.Release();
  gridSize_ = {0, 0};
  board_.Reset(0, 0);
  // Nothing is held on a board that is gone, and its jam is no more.
  GearDropped();
  hasJam_ = false;
  if (jamHighlight) jamHighlight->Stop();
}

void GameController::RestartGame() {
  RemoveAllObject();
  StartLevel();
}

void GameController::SetCamera() {
  const Engine::Bounds b = cameraBox->bounds();
  // An orthographic size is half the view's height, so this fits the box's width to the screen's
  // width: a half width of 5 on a 1080 by 1920 screen gives 5 * 1920 / 1080, about 8.9. The box's
  // height plays no part.
  mainCamera->orthographicSize =
      b.extents.x * static_cast<float>(Engine::Screen::height()) / static_cast<float>(Engine::Screen::width());
}

// Uses the same layout as BuildBoard but reads gridTrans afresh instead of startPos. With 3
// columns of width 1 around 0, left is -1, so x = 2 gives 1 and x = -1, off the board, gives -2.
Engine::Vec3 GameController::CellPosition(int x, int y) const {
  const Engine::Vec3 origin = gridTrans->position();
  const float left = origin.x - (cellSize.x * static_cast<float>(gridSize_.x) * 0.5f - cellSize.x * 0.5f);
  const float top = origin.y + (cellSize.y * static_cast<float>(gridSize_.y) * 0.5f - cellSize.y * 0.5f);
  return {left + cellSize.x * static_cast<float>(x), top - cellSize.y * static_cast<float>(y), origin.z};
}

const std::vector<Engine::Ref<Gear>>& GameController::CategoryList(GearCategory c) const {
  return gearCategoryDict[static_cast<int>(c)];
}
