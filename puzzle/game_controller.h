// The level controller: builds the board from the current level, links the gears, runs the
// rotation check after every drop and plays its outcome, and ends the level.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "core/singleton/singleton.h"
#include "platform/array2d.h"
#include "platform/camera.h"
#include "platform/routine.h"
#include "puzzle/direction_dict.h"
#include "puzzle/game_types.h"

class Gear;
class Tile;
class MusicBox;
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
  Engine::Ref<MusicBox> musicBox;
  Engine::Ref<Engine::VirtualCamera> gameplayVCam;
  Engine::Ref<Engine::VirtualCamera> winVcam;

  Engine::Vec2i gridSize() const { return gridSize_; }
  Engine::Array2D<Engine::Ref<Tile>> Grid;
  float RotateSpeed = 100.0f;
  std::vector<Engine::Ref<Gear>> gearList;
  BattleState battleState = BattleState::WaitForInput;

  void Init() override;
  void Start() override;

  void StartLevel();
  Tile* GetNeighborTile(Engine::Vec2i tilePos, Direction direction) const;
  void RestartGame();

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
  void GenerateMap();
  void RemoveAllObject();
  void SetCamera();
  bool CheckRotateGear();
  void CheckRotateFromStart(Gear* startGear);
  Engine::Routine CoApplyRotate(bool isStuck);
  Engine::Routine PlayWinEff();

  Engine::Vec2i gridSize_{};
  Engine::Vec3 startPos{};
  // Indexed by GearCategory value (1..3); cleared and refilled at every build.
  std::vector<Engine::Ref<Gear>> gearCategoryDict[4];
  bool isPreviousStepStuck = false;
  Engine::Ref<Engine::Camera> mainCamera;

  // Working storage of the rotation check, made once and cleared (rotation_solver.cpp).
  // visitedGears: per board cell (column * rows + row), the stamp of the walk layer in which
  // the gear standing there was reached; walkStamp is the last stamp handed out, so clearing
  // the set for a new walk is taking a new stamp.
  std::vector<std::uint32_t> visitedGears;
  std::uint32_t walkStamp = 0;
  // Every gear the current walk has reached, with its cell, once each, layer after layer.
  std::vector<std::pair<Gear*, std::size_t>> curGears;
  DirectionDict<Engine::Ref<Gear>> nextGearDict;
};
