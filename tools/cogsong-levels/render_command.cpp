// SPDX-License-Identifier: MIT
// cogsong-levels render: the board alone as the game draws it. The level controller builds the
// board from the shipped templates, colours and offset tables, as the game does, with a camera
// framing the board and nothing else in the scene (no music box, no screens, no tutorial's
// hint); one frame runs (the rotation check gives each wheel its angle and its colour) and the
// draw pass paints it into a picture. With --solution, the moves of a shortest solution show as
// brass arrows from each piece's tile to its target, each numbered in a disc at its tail.
#include <cmath>
#include <memory>

#include "app/game_scene.h"
#include "core/pool/fast_pool_manager.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/frame.h"
#include "platform/scene.h"
#include "platform/sdl/cairo_canvas.h"
#include "platform/shapes.h"
#include "platform/text.h"
#include "puzzle/board_assets.h"
#include "puzzle/game_configuration.h"
#include "puzzle/game_controller.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/solver.h"
#include "shell/ui_widgets.h"
#include "tools/cogsong-levels/render_command.h"

namespace LevelsTool {

namespace {

constexpr float kRadToDeg = 57.2957795f;
// Half a tile of margin round the board.
constexpr float kMargin = 0.5f;

// What the level controller is handed down: the level, the game's own data.
class Services final : public PuzzleServices {
 public:
  Services(std::shared_ptr<LevelData> level, std::shared_ptr<ObjectPooler> pooler, std::shared_ptr<GameConfiguration> config,
           std::shared_ptr<SpriteCollection> colors)
      : level_(std::move(level)), pooler_(std::move(pooler)), config_(std::move(config)), colors_(std::move(colors)) {}
  const LevelData& CurrentLevelData() const override { return *level_; }
  ObjectPooler& BoardPooler() const override { return *pooler_; }
  const GameConfiguration& RotationOffsets() const override { return *config_; }
  const SpriteCollection& Colors() const override { return *colors_; }

 private:
  std::shared_ptr<LevelData> level_;
  std::shared_ptr<ObjectPooler> pooler_;
  std::shared_ptr<GameConfiguration> config_;
  std::shared_ptr<SpriteCollection> colors_;
};

// The board has no music box in the picture.
class NoMusicBox final : public MusicBoxBase {
  ENGINE_COMPONENT(NoMusicBox)
 public:
  NoMusicBox() = default;
  void Reset() override {}
  void SetStuck() override {}
  void SetIdle() override {}
  void PlayWinAnim() override {}
};

Engine::SpriteRenderer* Sprite(Engine::GameObject* parent, const char* shape, Engine::Vec2 size, Engine::ColorRGBA color, int order) {
  Engine::GameObject* go = Engine::GameObject::Create("Part");
  go->transform()->SetParent(parent->transform(), false);
  auto* s = go->AddComponent<Engine::SpriteRenderer>();
  s->shape = shape;
  s->size = size;
  s->color(color);
  s->sortingOrder = order;
  return s;
}

// Move `number` of the solution: a shaft from the piece's centre to its target, a head inside
// the target tile (its tip at the centre), the number in a disc over the tail.
void Arrow(const GameController& gc, const Rules::Move& move, int number) {
  const Engine::Vec3 from = gc.CellPosition(move.from.x, move.from.y);
  const Engine::Vec3 to = gc.CellPosition(move.to.x, move.to.y);
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // The head's tip reaches the target tile's centre, so that arrows into two tiles side by side stay apart.
  const float reach = std::max(0.3f, length - 0.3f);
  Engine::GameObject* arrow = Engine::GameObject::Create("SolutionMove" + std::to_string(number));
  arrow->transform()->position(from);
  arrow->transform()->localEulerAngles({0, 0, std::atan2(dy, dx) * kRadToDeg - 90.0f});
  const int order = 40 + 3 * number;
  for (auto [w, c, o] : {std::tuple{0.22f, Widgets::kBrassDark, 0}, std::tuple{0.12f, Widgets::kBrass, 1}}) {
    Engine::SpriteRenderer* shaft = Sprite(arrow, "rounded", {w, reach}, c, order + o);
    shaft->transform()->localPosition({0, reach / 2, 0});
  }
  Sprite(arrow, "triangle", {0.56f, 0.48f}, Widgets::kBrassDark, order)->transform()->localPosition({0, reach, 0});
  Sprite(arrow, "triangle", {0.42f, 0.36f}, Widgets::kBrass, order + 1)->transform()->localPosition({0, reach - 0.02f, 0});
  // The disc and its number stay upright, wherever the arrow points.
  Engine::GameObject* label = Engine::GameObject::Create("SolutionNumber" + std::to_string(number));
  label->transform()->position({from.x + dx * 0.22f / std::max(length, 0.001f), from.y + dy * 0.22f / std::max(length, 0.001f), from.z});
  Sprite(label, "circle", {0.46f, 0.46f}, Widgets::kBrassDark, order + 2);
  Sprite(label, "circle", {0.38f, 0.38f}, Widgets::kCream, order + 2);
  Engine::GameObject* digits = Engine::GameObject::Create("Digits");
  digits->transform()->SetParent(label->transform(), false);
  digits->transform()->localPosition({0, -0.01f, 0});
  auto* text = digits->AddComponent<Engine::TextRenderer>();
  text->text = std::to_string(number);
  text->height = number < 10 ? 0.3f : 0.22f;
  text->bold = true;
  text->shadow = false;
  text->color(Widgets::kInk);
  text->sortingOrder = order + 2;
}

}  // namespace

int Render(const std::string& file, const RenderOptions& options, const Io& io) {
  const std::string shown = Engine::Text::Printable(file);
  std::shared_ptr<LevelData> level;
  std::shared_ptr<ObjectPooler> pooler;
  std::shared_ptr<SpriteCollection> colors;
  std::shared_ptr<GameConfiguration> config;
  try {
    level = LevelFiles::LoadLevel(file);
    App::RegisterComponentReaders();
    pooler = BoardAssets::LoadObjectPooler(Engine::Assets::Path("board/object_pooler.json"));
    colors = BoardAssets::LoadSpriteCollection(Engine::Assets::Path("board/sprite_collection.json"));
    config = GameConfigurationFiles::Load(GameConfigurationFiles::DefaultPath());
    LevelDatabase one;
    one.levels.push_back(level);
    BoardAssets::CheckLevelsAgainstTemplates(one, *pooler);
  } catch (const std::exception& e) {
    io.err << Engine::Text::Printable(e.what()) << "\n";
    return kExitFault;
  }
  std::vector<Rules::Move> moves;
  if (options.solution) {
    Rules::SolveOptions o;
    o.maxStates = options.maxStates;
    o.cancel = io.cancel;
    const Rules::SolveResult r = Rules::Solve(level->ToBoard(), *config, o);
    if (r.status != Rules::SolveStatus::Solved) {
      io.err << shown << ": no solution to draw: "
             << (r.status == Rules::SolveStatus::Unsolvable ? std::string("it cannot be won") : "the search " + std::string(Rules::ToString(r.status)))
             << "\n";
      return r.status == Rules::SolveStatus::Cancelled ? kExitInterrupted : kExitFault;
    }
    moves = r.moves;
  }
  const int w = level->size.x, h = level->size.y;
  const float halfHeight = static_cast<float>(h) / 2 + kMargin;
  const int pixelsHigh = static_cast<int>(std::lround((static_cast<float>(h) + 2 * kMargin) * static_cast<float>(options.tilePixels)));
  const int pixelsWide = static_cast<int>(std::lround((static_cast<float>(w) + 2 * kMargin) * static_cast<float>(options.tilePixels)));
  Services services(level, pooler, config, colors);
  GameController* gc = nullptr;
  Engine::Scene::Build([&] {
    Engine::GameObject* cam = Engine::GameObject::Create("Main Camera");
    cam->transform()->position({0, 0, -10});
    auto* camera = cam->AddComponent<Engine::Camera>();
    camera->isMain = true;
    camera->orthographicSize = halfHeight;
    camera->backgroundColor = colors->backgroundColor;
    Engine::GameObject::Create("FastPoolManager")->AddComponent<Korvane::Core::Runtime::Pool::FastPoolManager>();
    gc = Engine::GameObject::Create("GameController")->AddComponent<GameController>();
    gc->services = &services;
    gc->gridTrans = Engine::GameObject::Create("Board")->transform();
    gc->cellSize = {1.0f, 1.0f};
    gc->musicBox = Engine::GameObject::Create("MusicBox")->AddComponent<NoMusicBox>();
  });
  // The board is built and checked before the first frame; its outcome plays at the frame's end.
  Engine::Frame::Run(1.0f / 60);
  for (std::size_t i = 0; i < moves.size(); ++i) Arrow(*gc, moves[i], static_cast<int>(i) + 1);
  Engine::CairoCanvas canvas;
  std::string error;
  const bool drawn = canvas.Resize(pixelsWide, pixelsHigh);
  if (drawn) Engine::DrawScene(canvas, pixelsWide, pixelsHigh);
  const bool written = drawn && canvas.WritePng(options.png, &error);
  Engine::Scene::Clear();
  if (!written) {
    io.err << Engine::Text::Printable(options.png) << ": " << (drawn ? Engine::Text::Printable(error) : "the picture cannot be made") << "\n";
    return kExitFault;
  }
  io.out << "wrote " << Engine::Text::Printable(options.png) << ": " << shown << ", " << pixelsWide << " x " << pixelsHigh << " pixels";
  if (options.solution) io.out << ", the " << moves.size() << (moves.size() == 1 ? " move" : " moves") << " of a shortest solution";
  io.out << "\n";
  return kExitOk;
}

}  // namespace LevelsTool
