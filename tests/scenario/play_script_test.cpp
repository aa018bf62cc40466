// SPDX-License-Identifier: MIT
// `make play` on a machine without a display: scripts/play.sh plays the first level headless,
// saves its picture and says where, and exits 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_game.h"

using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;

namespace {

TEST(PlayScript, WithoutADisplayTheFirstLevelIsPlayedHeadlessAndItsPictureSaved) {
  TempDir d("play");
  Scenario::RunOptions opt;
  opt.program = "/bin/bash";
  opt.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"COGSONG_BIN", COGSONG_BIN}, {"TMPDIR", d.path().string()}};
  const auto r = RunGame({std::string(COGSONG_SOURCE_DIR) + "/scripts/play.sh"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("No display found"), std::string::npos) << r.out;
  const std::string marker = "Screenshot of the first level: ";
  const std::size_t at = r.out.find(marker);
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string path = r.out.substr(at + marker.size(), r.out.find('\n', at) - at - marker.size());
  EXPECT_EQ(path.rfind(d.path().string(), 0), 0u) << path;
  EXPECT_EQ(ReadFile(path).substr(1, 3), "PNG") << path;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
}

}  // namespace
