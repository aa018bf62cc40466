// SPDX-License-Identifier: MIT
// A headless board for tests and benchmarks: the real GameManager, GameController, ObjectPooler
// and template pools, with tile and gear templates made in code (or the shipped ones). The code
// templates follow the wheel art (cell size 1, world y up): sockets in the usual order, wheel
// children placed where the artwork puts them, one renderer per wheel.
//
//   BoardRig rig;                     // after Scene::Clear / Time::Reset
//   rig.Build(BoardRig::Level(3, 1, {{0, 0, GearType::Start}, {1, 0, GearType::FourDir}}));
//   Gear* f = rig.At(1, 0);
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/pool/fast_pool_manager.h"
#include "platform/frame.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/assets.h"
#include "platform/shape_readers.h"
#include "app/game_scene.h"
#include "puzzle/board_assets.h"
#include "puzzle/game_configuration.h"
#include "puzzle/game_controller.h"
#include "puzzle/gear.h"
#include "puzzle/level_data.h"
#include "puzzle/object_pooler.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/sprite_collection.h"
#include "puzzle/tile.h"
#include "shell/game_manager.h"
#include "shell/music_box_scene.h"

// Paints nothing; gives a wheel or a tile a material to colour.
class RigRenderer : public Engine::Renderer {
  ENGINE_COMPONENT(RigRenderer)
 public:
  RigRenderer() = default;
  void Draw(Engine::Canvas&) override {}
};

class BoardRig {
 public:
  struct Piece {
    int x;
    int y;
    GearType type;
  };

  // Wheel art: centre offsets of the Smallest wheels of a corner piece.
  static constexpr float kCornerA = 0.0728f;
  static constexpr float kCornerB = 0.3253f;

  // Sockets of each piece type, in socket order.
  static std::vector<Direction> Sockets(GearType type) {
    const GearTraits& t = Traits(type);
    return {t.sockets.begin(), t.sockets.begin() + t.socketCount};
  }

  // Centre of the wheel at `socket` relative to the piece centre.
  static Engine::Vec3 WheelOffset(GearType type, Direction socket) {
    const float a = kCornerA, b = kCornerB;
    auto toward = [](Direction d, float r) -> Engine::Vec3 {
      switch (d) {
        case Direction::Up: return {0, r, 0};
        case Direction::Right: return {r, 0, 0};
        case Direction::Down: return {0, -r, 0};
        case Direction::Left: return {-r, 0, 0};
        default: return {};
      }
    };
    switch (type) {
      case GearType::StraightV:
      case GearType::StartghtH: return toward(socket, 0.25f);
      case GearType::Cross_U_R: return socket == Direction::Up ? Engine::Vec3{a, b, 0} : Engine::Vec3{b, a, 0};
      case GearType::Cross_R_D: return socket == Direction::Right ? Engine::Vec3{b, -a, 0} : Engine::Vec3{a, -b, 0};
      case GearType::Cross_D_L: return socket == Direction::Down ? Engine::Vec3{-a, -b, 0} : Engine::Vec3{-b, -a, 0};
      case GearType::Cross_L_U: return socket == Direction::Left ? Engine::Vec3{-b, a, 0} : Engine::Vec3{-a, b, 0};
      default: return {};
    }
  }

  // A level of w x h Normal tiles with the given pieces.
  static std::shared_ptr<LevelData> Level(int w, int h, std::initializer_list<Piece> pieces) {
    return Level(w, h, std::vector<Piece>(pieces));
  }
  static std::shared_ptr<LevelData> Level(int w, int h, const std::vector<Piece>& pieces) {
    auto level = std::make_shared<LevelData>();
    level->size = {w, h};
    level->OnSizeChanged();
    for (const Piece& p : pieces) level->Gears(p.x, p.y) = p.type;
    return level;
  }

  // The shipped offset tables.
  static std::shared_ptr<GameConfiguration> ShippedConfig() { return GameConfigurationFiles::Load(GameConfigurationFiles::DefaultPath()); }

  // The shipped tile and gear templates (assets/board, assets/templates).
  static std::shared_ptr<ObjectPooler> ShippedTemplates() {
    App::RegisterComponentReaders();
    return BoardAssets::LoadObjectPooler(Engine::Assets::Path("board/object_pooler.json"));
  }

  // Templates made in code unless `pooler` is given.
  explicit BoardRig(std::shared_ptr<GameConfiguration> config = ShippedConfig(), std::shared_ptr<ObjectPooler> pooler = nullptr)
      : config_(std::move(config)) {
    if (!pooler) {
      pooler = std::make_shared<ObjectPooler>();
      pooler->tileList = {TileTemplate("Tile_Normal"), TileTemplate("Tile_Locked")};
      pooler->gearList.push_back(nullptr);
      for (int v = 1; v <= 10; ++v) pooler->gearList.push_back(GearTemplate(static_cast<GearType>(v)));
    }
    colors_ = std::make_shared<SpriteCollection>();
    colors_->idleGearColor = {0.5f, 0.5f, 0.5f, 1};
    colors_->rotateGearColor = {0.2f, 0.8f, 0.2f, 1};
    colors_->stuckGearColor = {0.9f, 0.1f, 0.1f, 1};
    colors_->pickupBgColor = {0.9f, 0.9f, 0.3f, 1};
    pooler_ = pooler;
  }

  // Builds the level: the first time by creating the scene (the level starts before the first
  // frame, and one frame runs), later through RestartGame.
  void Build(std::shared_ptr<LevelData> level) {
    if (!gc) {
      auto db = std::make_shared<LevelDatabase>();
      db->levels.push_back(level);
      BuildScene(db);
    } else {
      gm->CurrentLevel = level;
      gc->RestartGame();
    }
  }

  // Creates the scene with a whole database (played from the saved level number); `extra`
  // adds more objects to the same scene build (the screens, say). One frame runs.
  void BuildScene(std::shared_ptr<LevelDatabase> db, const std::function<void()>& extra = {}) {
    Engine::Scene::Build([&] {
        Engine::GameObject::Create("PoolManager")->AddComponent<Korvane::Core::Runtime::Pool::FastPoolManager>();
        gm = Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        gm->levelDatabase = db;
        gm->GameConfig = config_;
        gm->Pooler = pooler_;
        gm->SpriteCollection = colors_;
        gc = Engine::GameObject::Create("GameController")->AddComponent<GameController>();
        gc->services = gm;
        gc->gridTrans = Engine::GameObject::Create("Grid")->transform();
        gc->musicBox = BuildMusicBoxScene(nullptr);
        if (extra) extra();
      });
    Engine::Frame::Run(1.0f / 60);
  }

  Gear* At(int x, int y) const {
    Tile* t = gc->Grid(x, y).get();
    return t ? t->curGear.get() : nullptr;
  }
  Engine::Transform* Wheel(int x, int y, std::size_t i = 0) const { return At(x, y)->gearTrans.at(i).get(); }

  GameManager* gm = nullptr;
  GameController* gc = nullptr;

 private:
  static Engine::GameObject* TileTemplate(const std::string& name) {
    Engine::GameObject* t = Engine::GameObject::CreateTemplate(name);
    Tile* tile = t->AddComponent<Tile>();
    tile->renderer = t->AddComponent<RigRenderer>();
    tile->tileType = name == "Tile_Locked" ? TileType::Locked : TileType::Normal;
    return t;
  }

  static Engine::GameObject* GearTemplate(GearType type) {
    Engine::GameObject* t = Engine::GameObject::CreateTemplate("Gear_" + std::string(ToString(type)));
    Gear* gear = t->AddComponent<Gear>();
    gear->connectDirections = Sockets(type);
    // A single wheel sits at the centre; a two-wheel piece has one at each socket; a Block none.
    std::vector<Direction> wheels;
    if (IsSingleWheel(type))
      wheels = {Direction::None};
    else if (IsTwoWheel(type))
      wheels = gear->connectDirections;
    for (Direction socket : wheels) {
      Engine::GameObject* w = Engine::GameObject::CreateTemplate("Wheel_" + std::string(ToString(socket)));
      w->transform()->SetParent(t->transform(), false);
      w->transform()->localPosition(WheelOffset(type, socket));
      gear->gearTrans.emplace_back(w->transform());
      gear->meshRenderers.emplace_back(w->AddComponent<RigRenderer>());
    }
    return t;
  }

  std::shared_ptr<GameConfiguration> config_;
  std::shared_ptr<ObjectPooler> pooler_;
  std::shared_ptr<SpriteCollection> colors_;
};
