// SPDX-License-Identifier: MIT
// The real program under Ctrl-C: SIGINT during a long search stops it cleanly, with what was
// found printed and status 130. Its standard error is a terminal (a pseudo-terminal here), so
// the progress bar shows when the long search is under way.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LevelsProgram, CtrlCStopsALongSearchWithWhatWasFound) {
  const fs::path dir = fs::temp_directory_path() / ("cogsong_levels_sigint_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string small = (dir / "small.json").string(), huge = (dir / "huge.json").string();
  std::ofstream(small) << R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 5], [2, 0]]})";
  // Millions of networks of thirteen FourDirs and no win: the End's neighbours are a fixed Block
  // and a fixed StraightV that faces nothing.
  std::ofstream(huge) << R"({"size": {"x": 10, "y": 7},
      "Tiles": [[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],
                [0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,1],[0,0,0,0,0,1,0]],
      "Gears": [[3,3,3,0,0,0,0],[3,3,0,0,0,0,0],[3,0,0,0,0,0,0],[3,0,0,0,0,0,0],[3,0,0,1,0,0,0],
                [3,0,0,0,0,0,0],[3,0,0,0,0,0,0],[3,0,0,0,0,0,0],[3,0,0,0,0,0,4],[3,0,0,0,0,10,2]]})";
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string side = ::ptsname(terminal);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int err = ::open(side.c_str(), O_RDWR | O_NOCTTY);
    ::dup2(out[1], 1);
    ::dup2(err, 2);
    ::close(out[0]);
    ::execl(COGSONG_LEVELS_BIN, COGSONG_LEVELS_BIN, "solve", "--max-states", "100000000", small.c_str(), huge.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The bar of the long search: it is under way.
  std::string progress;
  char c;
  while (progress.find(" networks") == std::string::npos && ::read(terminal, &c, 1) == 1) progress += c;
  ASSERT_NE(progress.find(huge + ": "), std::string::npos) << progress;
  ::kill(pid, SIGINT);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(out[0]);
  ::close(terminal);
  fs::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping cleanly";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(text.rfind(small + ": par 1, 1 answer, ", 0), 0u) << text;
  EXPECT_NE(text.find("\n  1. (1, 1) to (1, 0)\n" + huge + ": interrupted after "), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
