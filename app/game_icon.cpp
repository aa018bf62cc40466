// SPDX-License-Identifier: MIT
#include "app/game_icon.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/sdl/cairo_canvas.h"
#include "platform/template_loader.h"
#include "puzzle/game_configuration.h"
#include "puzzle/gear.h"
#include "puzzle/rules/board.h"
#include "puzzle/rules/check.h"

namespace App {

namespace {
// Half the height of the world square the icon shows: the two wheels' tips, their shadows and
// a thin margin.
constexpr float kHalfView = 0.96f;
// Two Big wheels one cell apart mesh along the diagonal as they do along a row (the angle rule
// of single-wheel pieces holds at 45 degrees too: it moves the contact by whole teeth).
constexpr float kOffset = 0.35355339f;  // 0.5 / sqrt(2)

Gear* Place(const std::string& file, GearType type, float x, float y) {
  Engine::GameObject* tmpl = Engine::TemplateLoader::LoadFile(Engine::Assets::Path("templates/" + file));
  Engine::GameObject* go = Engine::Instantiate(tmpl, Engine::Vec3{x, y, 0}, Engine::Quat::Euler(0, 0, 0));
  Gear* gear = go->GetComponent<Gear>();
  if (!gear || gear->gearTrans.empty()) throw std::runtime_error(file + ": no gear with a wheel");
  gear->gearType = type;
  return gear;
}
}  // namespace

std::vector<Engine::GameObject*> BuildIconScene() {
  Engine::GameObject* camGo = Engine::GameObject::Create("Main Camera");
  camGo->transform()->position({0, 0, -10});
  auto* cam = camGo->AddComponent<Engine::Camera>();
  cam->isMain = true;
  cam->orthographicSize = kHalfView;
  cam->backgroundColor = {0, 0, 0, 0};

  Gear* start = Place("gear_start.json", GearType::Start, -kOffset, kOffset);
  Gear* end = Place("gear_end.json", GearType::End, kOffset, -kOffset);
  // The End wheel takes the angle the rule gives a wheel driven by the Start wheel: a Start with
  // the End on its right, the Start's wheel as its template stands.
  Rules::Board board(2, 1);
  board.SetPiece({0, 0}, GearType::Start);
  board.SetPiece({1, 0}, GearType::End);
  const Engine::Vec3 e = start->gearTrans[0]->localEulerAngles();
  const Rules::Euler startWheel{e.x, e.y, e.z};
  Rules::CheckOptions options;
  options.startWheels = std::span<const Rules::Euler>(&startWheel, 1);
  Rules::Workspace workspace;
  const GameConfiguration tables;  // single wheels need no offset table
  const Rules::Euler w = Rules::Check(board, tables, workspace, options).At({1, 0}).wheels[0];
  end->gearTrans[0]->localEulerAngles({w.x, w.y, w.z});
  return {camGo, start->gameObject(), end->gameObject()};
}

std::vector<std::uint32_t> DrawGameIcon(int size) {
  std::vector<std::uint32_t> out;
  std::vector<Engine::GameObject*> made;
  try {
    made = BuildIconScene();
    Engine::CairoCanvas canvas;
    canvas.picturesEnabled(false);
    if (canvas.Resize(size, size)) {
      Engine::DrawScene(canvas, size, size);
      const Engine::Rendering::PixelBuffer p = canvas.pixels();
      out.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
      for (int y = 0; y < size; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * static_cast<std::size_t>(size)], p.data + static_cast<std::size_t>(y) * p.stride,
                    static_cast<std::size_t>(size) * 4);
    }
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("The window has no icon: ") + e.what());
    out.clear();
  }
  for (Engine::GameObject* go : made) Engine::DestroyImmediate(go);
  return out;
}

}  // namespace App
