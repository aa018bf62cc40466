// The real program under Ctrl-C: SIGINT during a long search stops it cleanly, with what was
// found printed and status 130.
#include <gtest/gtest.h>
#include <signal.h>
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
  // The End walled in by Blocks on Locked tiles: millions of boards of FourDirs, none won.
  std::ofstream(huge) << R"({"size": {"x": 6, "y": 5}, "Tiles": [[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[1,0,0,0,0],[0,1,0,0,0]],
      "Gears": [[1,3,3,3,3],[0,3,3,3,3],[0,0,0,0,0],[0,0,0,0,0],[10,0,0,0,0],[2,10,0,0,0]]})";
  int out[2], err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::execl(COGSONG_LEVELS_BIN, COGSONG_LEVELS_BIN, "solve", "--max-states", "100000000", small.c_str(), huge.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The first progress line of the long search: it is under way.
  std::string progress;
  char c;
  while (progress.find('\n') == std::string::npos && ::read(err[0], &c, 1) == 1) progress += c;
  ASSERT_NE(progress.find(huge + ": 1000 states"), std::string::npos) << progress;
  ::kill(pid, SIGINT);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  while (::read(err[0], buf, sizeof buf) > 0) {
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(out[0]);
  ::close(err[0]);
  fs::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping cleanly";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(text.rfind(small + ": par 1, 1 shortest solution, 4 states searched\n  1. (1, 1) to (1, 0)\n" + huge + ": interrupted after ", 0), 0u)
      << text;
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
