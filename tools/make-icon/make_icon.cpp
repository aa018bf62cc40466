// SPDX-License-Identifier: MIT
// Draws the game's icon from its own art (app/game_icon.h). Writes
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

#include "app/game_icon.h"
#include "platform/assets.h"
#include "platform/draw.h"
#include "platform/scene.h"
#include "platform/sdl/cairo_canvas.h"
#include "platform/shape_readers.h"
#include "puzzle/board_assets.h"
#include "tools/make-icon/svg_simplify.h"

namespace fs = std::filesystem;

namespace {
constexpr int kPngSizes[] = {48, 64, 128, 256};
constexpr int kSvgSize = 256;
// What the SVG keeps: points within this many of its units (1/256 of its side) of the drawing,
// a tenth of a pixel at 512 pixels, the largest size it is drawn at.
constexpr double kSvgTolerance = 0.05;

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
    App::BuildIconScene();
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
