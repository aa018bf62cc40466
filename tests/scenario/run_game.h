// SPDX-License-Identifier: MIT
// Runs the real game binary and collects what it printed, for the scenario tests.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Scenario {

struct RunResult {
  int status = -1;  // exit code, or 128 + signal
  std::string out;
  std::string err;
  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
  }
  int CountErr(const std::string& line) const {
    int n = 0;
    for (auto& l : ErrLines()) n += l == line;
    return n;
  }
  int CountPrefix(const std::string& prefix) const {
    int n = 0;
    for (auto& l : ErrLines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() /
            ("cogsong_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  static inline int counter_ = 0;
};

// The program under test: the build's cogsong, or COGSONG_BIN_OVERRIDE when set (to run the
// same rows against another build of the game, such as one from before a change).
inline std::string Program() {
  const char* over = std::getenv("COGSONG_BIN_OVERRIDE");
  return over && *over ? std::string(over) : std::string(COGSONG_BIN);
}

struct RunOptions {
  std::string program;                                     // empty: Program()
  std::vector<std::pair<std::string, std::string>> env;    // set in the child only
  std::vector<std::string> unsetEnv;                       // removed in the child only
  std::string cwd;                                         // the child's current folder (empty: ours)
  unsigned timeoutSeconds = 120;                           // then the child gets SIGALRM
  unsigned rssLimitMb = 2048;                              // a sanitizer build stops there
  int uid = -1;                                            // run as this user (root only)
  long fileSizeLimit = -1;                                 // RLIMIT_FSIZE in bytes: a write past it fails (EFBIG), as on a full disk
  long addressSpaceLimit = -1;                             // RLIMIT_AS in bytes (`ulimit -v`): an allocation past it fails
};

// A run under way (StartGame), waited for by WaitGame.
struct StartedGame {
  pid_t pid = -1;
  std::unique_ptr<TempDir> io;
};

inline StartedGame StartGame(const std::vector<std::string>& args, const RunOptions& opt = {}) {
  StartedGame started;
  started.io = std::make_unique<TempDir>("io");
  std::string outPath = *started.io / "out.txt", errPath = *started.io / "err.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    FILE* o = std::freopen(outPath.c_str(), "w", stdout);
    FILE* e = std::freopen(errPath.c_str(), "w", stderr);
    (void)o;
    (void)e;
    std::vector<char*> argv;
    std::string bin = opt.program.empty() ? Program() : opt.program;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Leaks count as failures; a run that reads without bound is stopped at its memory limit
    // instead of taking the machine's memory.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOptions = asan && *asan ? std::string(asan) + ":" : std::string("detect_leaks=1:");
    asanOptions += "hard_rss_limit_mb=" + std::to_string(opt.rssLimitMb);
    // The scenarios read the game's English words, whatever the language of the machine they
    // run on (a scenario asks for another through env).
    ::setenv("LANGUAGE", "en", 1);
    for (const auto& [k, v] : opt.env) {
      if (k == "ASAN_OPTIONS")
        asanOptions += ":" + v;
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    ::setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
    for (const std::string& k : opt.unsetEnv) ::unsetenv(k.c_str());
    if (!opt.cwd.empty() && ::chdir(opt.cwd.c_str()) != 0) std::_Exit(125);
    if (opt.uid >= 0 && (::setgid(static_cast<gid_t>(opt.uid)) != 0 || ::setuid(static_cast<uid_t>(opt.uid)) != 0))
      std::_Exit(126);
    if (opt.fileSizeLimit >= 0) {
      // The write fails with EFBIG instead of the signal ending the program.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(opt.fileSizeLimit), static_cast<rlim_t>(opt.fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(126);
    }
    if (opt.addressSpaceLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(opt.addressSpaceLimit), static_cast<rlim_t>(opt.addressSpaceLimit)};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(126);
    }
    // The alarm outlives exec: a run that hangs ends with SIGALRM, status 128 + 14.
    ::alarm(opt.timeoutSeconds);
    ::execv(bin.c_str(), argv.data());
    std::_Exit(127);
  }
  started.pid = pid;
  return started;
}

inline RunResult WaitGame(StartedGame& started) {
  int ws = 0;
  ::waitpid(started.pid, &ws, 0);
  RunResult r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  r.out = ReadFile(*started.io / "out.txt");
  r.err = ReadFile(*started.io / "err.txt");
  started.io.reset();
  return r;
}

inline RunResult RunGame(const std::vector<std::string>& args, const RunOptions& opt = {}) {
  StartedGame started = StartGame(args, opt);
  return WaitGame(started);
}

}  // namespace Scenario
