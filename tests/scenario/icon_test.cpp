// SPDX-License-Identifier: MIT
// The icon as make-icon writes it at build time: the scalable one is small, and drawn by another
// renderer (librsvg's rsvg-convert) it is the picture make-icon draws of the gears itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/rendering.h"
#include "run_game.h"

namespace fs = std::filesystem;

namespace {

struct Difference {
  double mean = 0;      // of every channel, 0 to 255
  int largest = 0;      // of any channel of any pixel
  int pixelsOver = 0;   // pixels with a channel more than kFar apart
};
constexpr int kFar = 48;

Difference Compare(const Engine::Rendering::Image& a, const Engine::Rendering::Image& b) {
  Difference d;
  double sum = 0;
  for (std::size_t i = 0; i < a.argb.size(); ++i) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int da = std::abs(static_cast<int>((a.argb[i] >> shift) & 0xff) - static_cast<int>((b.argb[i] >> shift) & 0xff));
      sum += da;
      worst = std::max(worst, da);
    }
    d.largest = std::max(d.largest, worst);
    d.pixelsOver += worst > kFar;
  }
  d.mean = sum / (4.0 * static_cast<double>(a.argb.size()));
  return d;
}

TEST(IconTest, TheScalableIconIsSmallAndDrawsAsThePictureOfTheGears) {
  const fs::path icons = fs::path(COGSONG_BIN).parent_path() / "icons";
  const fs::path svg = icons / "scalable/apps/io.github.cogsong.Cogsong.svg";
  const fs::path png = icons / "256x256/apps/io.github.cogsong.Cogsong.png";
  ASSERT_TRUE(fs::is_regular_file(svg)) << svg;
  EXPECT_LT(fs::file_size(svg), 60u * 1024u);

  Scenario::TempDir d("icon");
  const std::string drawn = d / "svg.png";
  const std::string command = "rsvg-convert -w 256 -h 256 -o '" + drawn + "' '" + svg.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << " (bash scripts/deps.sh test installs rsvg-convert)";
  Engine::Rendering::Image fromSvg, direct;
  ASSERT_TRUE(Engine::Rendering::LoadPng(drawn, fromSvg));
  ASSERT_TRUE(Engine::Rendering::LoadPng(png.string(), direct));
  ASSERT_EQ(fromSvg.width, direct.width);
  ASSERT_EQ(fromSvg.height, direct.height);
  const Difference diff = Compare(fromSvg, direct);
  EXPECT_LT(diff.mean, 0.35) << "largest " << diff.largest << ", pixels over " << kFar << ": " << diff.pixelsOver;
  EXPECT_LE(diff.pixelsOver, 8) << "mean " << diff.mean << ", largest " << diff.largest;
}

}  // namespace
