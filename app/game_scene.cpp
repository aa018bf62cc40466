// SPDX-License-Identifier: MIT
#include "app/game_scene.h"

#include "core/pool/fast_pool_manager.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/shape_readers.h"
#include "platform/scene.h"
#include "puzzle/board_assets.h"
#include "puzzle/game_configuration.h"
#include "puzzle/game_controller.h"
#include "shell/board_marks_scene.h"
#include "shell/game_manager.h"
#include "shell/kept_board.h"
#include "shell/music_box_assets.h"
#include "shell/music_box_scene.h"
#include "shell/play_layout.h"
#include "shell/screens_scene.h"
#include "shell/ui_main_manager.h"
#include "shell/input_controller.h"
#include "shell/level_editor.h"
#include "shell/project_constants.h"
#include "shell/sound_controller.h"
#include "shell/sound_data.h"

namespace App {

namespace {
// The play area is portrait: the music box above, the board below; PlayLayout (shell/
// play_layout.h) fits the view to the board at every level start and when the window changes.
// The camera shows at least 13 world units from top to bottom (a board of 7 columns and the
// box); the positions below are only where things wait for the first layout. The board node
// stays at the origin: tiles are placed at positions local to it that are computed from its
// world position, so anywhere else would count its offset twice.
constexpr float kCameraSize = 6.5f;
constexpr float kCameraY = 2.2f;
constexpr float kMusicBoxY = 5.6f;
// The front face of the drag surface lies in the board's plane; the box reaches behind it. A held
// gear floats a third of a unit in front of it, so it is drawn over the gears it passes.
constexpr float kDragSurfaceZ = 0.0f;
// One tile a world unit wide and high; the tile templates' boxes fit it.
constexpr Engine::Vec2 kCellSize{1.0f, 1.0f};
}  // namespace

void RegisterComponentReaders() {
  Engine::RegisterShapeReaders();
  BoardAssets::RegisterComponentReaders();
  // The effects the pooler names, and their particles.
  MusicBoxAssets::RegisterComponentReaders();
}

void LoadGameData(GameData& data) {
  RegisterComponentReaders();
  const std::string poolerPath = Engine::Assets::Path("board/object_pooler.json");
  // A finger finds a tile by a raycast against the tile layer, in cells of the board's cell size.
  data.pooler = BoardAssets::LoadObjectPooler(poolerPath, BoardAssets::TileRules{ProjectConstants::Tile, kCellSize});
  data.colors = BoardAssets::LoadSpriteCollection(Engine::Assets::Path("board/sprite_collection.json"));
  data.config = GameConfigurationFiles::Load(GameConfigurationFiles::DefaultPath());
  BoardAssets::CheckLevelsAgainstTemplates(*data.levels, *data.pooler);
  data.musicBox = std::make_shared<MusicBoxData>(MusicBoxAssets::LoadDefaultMusicBox());
  data.fireworks = std::make_shared<FireworksData>(MusicBoxAssets::LoadDefaultFireworks());
  data.effectSounds = SoundFiles::Load(Engine::Assets::Path("sounds/effects.json"));
  data.music = SoundFiles::Load(Engine::Assets::Path("sounds/music.json"));
}

void RegisterGameScene(const GameData& data) {
  SoundController::RegisterTemplate(data.effectSounds, data.music);
  Engine::Scene::Register("Game", [data] {
    Engine::GameObject* cam = Engine::GameObject::Create("Main Camera");
    cam->transform()->position({0, kCameraY, -10});
    auto* camera = cam->AddComponent<Engine::Camera>();
    camera->isMain = true;
    camera->orthographicSize = kCameraSize;
    camera->backgroundColor = data.colors->backgroundColor;

    Engine::GameObject::Create("FastPoolManager")->AddComponent<Korvane::Core::Runtime::Pool::FastPoolManager>();

    Engine::GameObject* gmObject = Engine::GameObject::Create("GameManager");
    auto* gm = gmObject->AddComponent<GameManager>();
    gm->levelDatabase = data.levels;
    gm->Pooler = data.pooler;
    gm->SpriteCollection = data.colors;
    gm->GameConfig = data.config;
    gm->startLevel = data.codeLevel;

    Engine::GameObject* board = Engine::GameObject::Create("Board");

    Engine::GameObject* gcObject = Engine::GameObject::Create("GameController");
    auto* gc = gcObject->AddComponent<GameController>();
    gc->services = gm;
    gc->gridTrans = board->transform();
    gc->cellSize = kCellSize;
    Engine::GameObject* top = Engine::GameObject::Create("MusicBoxPlace");
    top->transform()->position({0, kMusicBoxY, 0});
    gc->musicBox = BuildMusicBoxScene(top->transform(), *data.musicBox);
    // The fireworks rise from around the board's centre and burst over the board.
    gc->fireworkEffs = BuildFireworks(Engine::GameObject::Create("Fireworks")->transform(), *data.fireworks);
    // After both: the board the last run left goes to the controller before its first start.
    Engine::GameObject::Create("KeptBoard")->AddComponent<KeptBoardKeeper>();

    Engine::GameObject* play = Engine::GameObject::Create("GameplayVCam");
    play->transform()->position({0, kCameraY, -10});
    auto* playCam = play->AddComponent<Engine::VirtualCamera>();
    playCam->orthographicSize = kCameraSize;
    Engine::GameObject* win = Engine::GameObject::Create("WinVCam");
    win->transform()->position({0, kMusicBoxY - 1.0f, -10});
    auto* winCam = win->AddComponent<Engine::VirtualCamera>();
    winCam->orthographicSize = kCameraSize * 0.7f;
    winCam->priority = 20;
    winCam->enabled(false);
    gc->gameplayVCam = playCam;
    gc->winVcam = winCam;
    // What the rule says beyond the gears' state: the held gear's drop preview, the jam explained.
    gc->dropPreview = Engine::GameObject::Create("DropPreview")->AddComponent<DropPreviewMarks>();
    gc->jamHighlight = Engine::GameObject::Create("JamHighlight")->AddComponent<JamHighlight>();

    // The screens: level label and buttons, the result panel.
    ScreensOptions screens;
    screens.referenceHalfHeight = kCameraSize;
    screens.pieces = data.pooler.get();
    screens.boardColor = data.colors->backgroundColor;
    UIMainManager* ui = BuildScreens(screens);

    // --- Sound and touch input ---
    // The sound controller is kept across scene loads: made once, from its template.
    SoundController::InstanceOrCreate();
    Engine::GameObject::Create("InputController")->AddComponent<InputController>();
    BuildHintMarks();
    BuildKeys(ui->transform()->parent());
    // The drag surface: a held gear slides over its front face (tiles lie at z = 0, the camera
    // looks along +z from z = -10).
    Engine::GameObject* drag = Engine::GameObject::Create("DragSurface");
    drag->layer = ProjectConstants::TransparentFX;
    drag->transform()->position({0, kCameraY, kDragSurfaceZ + 0.5f});
    auto* dragBox = drag->AddComponent<Engine::BoxCollider>();
    dragBox->size = {60, 60, 1};
    // --- end of sound and touch input ---

    // The view fitted to the board, the box above it, clear of the bars.
    auto* layout = Engine::GameObject::Create("PlayLayout")->AddComponent<PlayLayout>();
    layout->musicBox = top->transform();
    layout->gameplayVCam = playCam;
    layout->winVCam = winCam;
    layout->dragSurface = dragBox;
    // The game's layout (the one tools ask about): in a wide window the box goes beside the board.
    layout->settings = GamePlayLayoutSettings();
    layout->settings.uiHalfHeight = screens.referenceHalfHeight;
    layout->settings.uiHalfWidth = screens.referenceHalfWidth;
    Engine::Transform* topBar = ui->transform()->parent()->Find("mainUIPanel/TopBar");
    for (const char* end : {"coinBarPanelGo"})
      if (Engine::Transform* t = topBar ? topBar->Find(end) : nullptr) layout->topBarLeft.emplace_back(t);
    for (const char* end : {"levelSelectButton", "settingButGo"})
      if (Engine::Transform* t = topBar ? topBar->Find(end) : nullptr) layout->topBarRight.emplace_back(t);

    // The level editor on the same board, with its screen, switching the layout to its own.
    auto* editor = Engine::GameObject::Create("LevelEditor")->AddComponent<LevelEditor>();
    editor->openAtStart = data.edit;
    editor->openAtStartBoard = data.editBoard;
    editor->panel = ui->editorPanel;
    editor->layout = layout;
    if (EditorPanel* p = ui->editorPanel.get()) p->layout = layout;
  });
}

}  // namespace App
