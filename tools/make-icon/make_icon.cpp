// Draws the game's icon from its own art: the Start and the End gear of the templates, meshing
// on a diagonal, drawn by the game's wheel and sprite renderers through the draw pass. Writes
//   OUTDIR/scalable/apps/NAME.svg and OUTDIR/<n>x<n>/apps/NAME.png for each PNG size,
// the layout of an icon theme (share/icons/hicolor). Usage: make-icon OUTDIR NAME ASSETDIR
// (the game's data, the source tree's assets/).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/scene.h"
#include "platform/sdl/cairo_canvas.h"
#include "platform/shape_readers.h"
#include "platform/template_loader.h"
#include "puzzle/board_assets.h"
#include "puzzle/gear.h"
#include "puzzle/rules/board.h"
#include "puzzle/rules/check.h"
#include "tools/make-icon/svg_simplify.h"

namespace fs = std::filesystem;

namespace {
constexpr int kPngSizes[] = {48, 64, 128, 256};
constexpr int kSvgSize = 256;
// What the SVG keeps: points within this many of its units (1/256 of its side) of the drawing,
// a tenth of a pixel at 512 pixels, the largest size it is drawn at.
constexpr double kSvgTolerance = 0.05;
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

void BuildScene() {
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
}

bool WritePng(int size, const fs::path& file) {
  Engine::CairoCanvas canvas;
  canvas.picturesEnabled(false);
  if (!canvas.Resize(size, size)) return false;
  Engine::DrawScene(canvas, size, size);
  std::string error;
  if (!canvas.WritePng(file.string(), &error)) {
    std::fprintf(stderr, "make-icon: %s: %s\n", file.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Cairo's SVG, then written again as small as kSvgTolerance allows (svg_simplify.h).
bool WriteSvg(const fs::path& file) {
  const fs::path drawn = file.string() + ".cairo";
  std::string error;
  if (!Engine::CairoCanvas::WriteSvg(drawn.string(), kSvgSize, kSvgSize, [](Engine::CairoCanvas& c) { Engine::DrawScene(c, kSvgSize, kSvgSize); },
                                     &error)) {
    std::fprintf(stderr, "make-icon: %s: cannot write the SVG (%s)\n", file.c_str(), error.c_str());
    return false;
  }
  std::stringstream text;
  text << std::ifstream(drawn, std::ios::binary).rdbuf();
  std::error_code ec;
  fs::remove(drawn, ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << MakeIcon::SimplifySvg(text.str(), kSvgTolerance);
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-icon: %s: cannot write the SVG\n", file.c_str());
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-icon OUTDIR NAME ASSETDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::string name = argv[2];
  Engine::Assets::SetDir(argv[3]);
  int status = 0;
  try {
    Engine::RegisterShapeReaders();
    BoardAssets::RegisterComponentReaders();
    BuildScene();
    fs::create_directories(out / "scalable" / "apps");
    if (!WriteSvg(out / "scalable" / "apps" / (name + ".svg"))) status = 1;
    for (int size : kPngSizes) {
      const fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
      fs::create_directories(dir);
      if (!WritePng(size, dir / (name + ".png"))) status = 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-icon: %s\n", e.what());
    status = 1;
  }
  Engine::Scene::Clear();
  return status;
}
