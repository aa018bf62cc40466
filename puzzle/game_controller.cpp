#include "puzzle/game_controller.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "puzzle/gear.h"
#include "puzzle/object_pooler.h"
#include "puzzle/tile.h"
#include "shell/game_manager.h"
#include "shell/music_box.h"

GameController::GameController() {
  curGears.reserve(50);
  visitedGears.reserve(50);
}

void GameController::Init() {
  gearList.reserve(100);
  mainCamera = Engine::Camera::main();
}

void GameController::Start() { StartLevel(); }

void GameController::StartLevel() {
  battleState = BattleState::WaitForInput;
  isPreviousStepStuck = false;
  if (gameplayVCam) gameplayVCam->enabled(true);
  if (winVcam) winVcam->enabled(false);
  musicBox->Reset();
  GenerateMap();
  DoCheckRotateGear();
}

void GameController::GenerateMap() {
  GameManager* gm = GameManager::Instance();
  const LevelData& level = *gm->CurrentLevel;
  gridSize_ = level.size;
  Grid = Engine::Array2D<Engine::Ref<Tile>>(gridSize_.x, gridSize_.y);
  gearList.clear();
  for (auto& list : gearCategoryDict) list.clear();
  gearCategoryDict[static_cast<int>(GearCategory::Start)].reserve(2);
  gearCategoryDict[static_cast<int>(GearCategory::End)].reserve(2);
  gearCategoryDict[static_cast<int>(GearCategory::Normal)].reserve(25);

  Engine::Vec3 origin = gridTrans->position();
  startPos = origin;
  startPos.x = origin.x - (cellSize.x * static_cast<float>(level.size.x) * 0.5f - cellSize.x * 0.5f);
  startPos.y = origin.y + (cellSize.y * static_cast<float>(level.size.y) * 0.5f - cellSize.y * 0.5f);

  ObjectPooler& pooler = *gm->Pooler;
  for (int x = 0; x < level.size.x; ++x) {
    for (int y = 0; y < level.size.y; ++y) {
      Engine::Vec3 position{startPos.x + cellSize.x * static_cast<float>(x), startPos.y - cellSize.y * static_cast<float>(y), startPos.z};
      const TileType tileType = level.Tiles(x, y);
      Tile* tile = pooler.InstantiateTile(tileType, position, gridTrans.get());
      Grid(x, y) = tile;
      Gear* gear = nullptr;
      const GearType gearType = level.Gears(x, y);
      if (gearType != GearType::None) {
        gear = pooler.InstantiateGear(gearType, position, nullptr);
        gear->SetInfo(gearType, tile);
        gearList.emplace_back(gear);
        const auto v = static_cast<std::uint8_t>(gearType);
        if (v >= 3 && v <= 9)
          gearCategoryDict[static_cast<int>(GearCategory::Normal)].emplace_back(gear);
        else if (gearType == GearType::End)
          gearCategoryDict[static_cast<int>(GearCategory::End)].emplace_back(gear);
        else if (gearType == GearType::Start)
          gearCategoryDict[static_cast<int>(GearCategory::Start)].emplace_back(gear);
      }
      tile->SetInfo(x, y, tileType, gear);
    }
  }
}

Tile* GameController::GetNeighborTile(Engine::Vec2i tilePos, Direction direction) const {
  int x = tilePos.x, y = tilePos.y;
  switch (direction) {
    case Direction::Up: y -= 1; break;
    case Direction::Right: x += 1; break;
    case Direction::Down: y += 1; break;
    case Direction::Left: x -= 1; break;
    default: break;
  }
  if (x >= gridSize_.x || x < 0 || y >= gridSize_.y || y < 0) return nullptr;
  return Grid(x, y).get();
}

void GameController::RemoveAllObject() {
  ObjectPooler& pooler = *GameManager::Instance()->Pooler;
  for (auto& g : gearList) pooler.DestroyGear(g->gearType, g->gameObject());
  for (int x = 0; x < gridSize_.x; ++x)
    for (int y = 0; y < gridSize_.y; ++y) {
      Tile* t = Grid(x, y).get();
      pooler.DestroyeTile(t->tileType, t->gameObject());
    }
  gearList.clear();
  for (auto& list : gearCategoryDict) list.clear();
  Grid = {};
  gridSize_ = {0, 0};
}

void GameController::RestartGame() {
  RemoveAllObject();
  StartLevel();
}

void GameController::SetCamera() {
  const Engine::Bounds b = cameraBox->bounds();
  mainCamera->orthographicSize =
      b.extents.x * static_cast<float>(Engine::Screen::height()) / static_cast<float>(Engine::Screen::width());
}

Engine::Vec3 GameController::CellPosition(int x, int y) const {
  const Engine::Vec3 origin = gridTrans->position();
  const float left = origin.x - (cellSize.x * static_cast<float>(gridSize_.x) * 0.5f - cellSize.x * 0.5f);
  const float top = origin.y + (cellSize.y * static_cast<float>(gridSize_.y) * 0.5f - cellSize.y * 0.5f);
  return {left + cellSize.x * static_cast<float>(x), top - cellSize.y * static_cast<float>(y), origin.z};
}

const std::vector<Engine::Ref<Gear>>& GameController::CategoryList(GearCategory c) const {
  return gearCategoryDict[static_cast<int>(c)];
}
