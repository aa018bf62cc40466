// SPDX-License-Identifier: MIT
// The log file: lines logged before it opens reach it first (the last 200, oldest first), then
// every later line, each after its time stamp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/log.h"

namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(LogFile, TheLastLinesBeforeItOpensComeFirstOldestFirstThenEveryLaterLine) {
  const auto dir = std::filesystem::temp_directory_path() / ("cogsong_log_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "cogsong.log";
  std::filesystem::remove(file);
  Engine::Log::SetEcho(false);
  // More lines than the ring holds, so it has wrapped round.
  for (int i = 0; i < 250; ++i) Engine::Log::Info("early ", std::to_string(i));
  ASSERT_TRUE(Engine::Log::OpenFile(file.string()));
  Engine::Log::Warning("after the open");
  Engine::Log::CloseFile();
  Engine::Log::SetEcho(true);

  const std::vector<std::string> lines = Lines(file);
  std::vector<std::string> early;
  for (const std::string& l : lines)
    if (l.find("[info] early ") != std::string::npos) early.push_back(l.substr(l.find("[info] early ")));
  ASSERT_EQ(early.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(early[static_cast<std::size_t>(i)], "[info] early " + std::to_string(50 + i));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("[warning] after the open"), std::string::npos);
  // Each line starts with its local date and time.
  EXPECT_EQ(lines.back()[4], '-');
  EXPECT_EQ(lines.back()[13], ':');
  std::filesystem::remove_all(dir);
}

}  // namespace
