// SPDX-License-Identifier: MIT
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

#include "platform/json.h"
#include "platform/log.h"

namespace fs = std::filesystem;
namespace Prefs = Engine::PlayerPrefs;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class PrefsTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("cogsong_prefs_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    Prefs::Reset();
    fs::remove_all(dir);
  }
  void WriteRaw(const std::string& text) { std::ofstream(dir / "prefs.json", std::ios::binary) << text; }
};

TEST_F(PrefsTest, ReadWithDefaultsWriteAndFlush) {
  Prefs::Open(dir.string());
  EXPECT_EQ(Prefs::GetInt("Gold", 0), 0);
  EXPECT_EQ(Prefs::GetInt("game_lvl", 1), 1);
  EXPECT_FALSE(fs::exists(dir / "prefs.json"));  // written only when flushed
  Prefs::SetInt("game_lvl", 3);
  Prefs::SetInt("Gold", -2);
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(Read(dir / "prefs.json"), R"({"Gold": -2, "game_lvl": 3})");
  Prefs::Open(dir.string());
  EXPECT_EQ(Prefs::GetInt("game_lvl", 1), 3);
  EXPECT_EQ(Prefs::GetInt("Gold", 0), -2);
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideWithOneWarning) {
  const std::string bad[] = {"{\"Gold\": 1", "[1, 2]", "{\"Gold\": \"lots\"}", "{\"Gold\": 1.5}", "{\"Gold\": 99999999999}", "",
                             "{\"Gold\": 1e400}", "{\"Gold\": 18446744073709551615}",
                             "{\"Gold\": 1" + std::string(Prefs::kMaxFileBytes, ' ') + "}"};
  for (const std::string& text : bad) {
    fs::remove(dir / "prefs.json.bad");
    WriteRaw(text);
    Engine::LogCapture log;
    Prefs::Open(dir.string());
    EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1) << text.substr(0, 40);
    EXPECT_EQ(log.Lines().size(), 1u) << text.substr(0, 40);
    EXPECT_FALSE(fs::exists(dir / "prefs.json")) << text.substr(0, 40);
    EXPECT_TRUE(Read(dir / "prefs.json.bad") == text) << text.substr(0, 40);
    EXPECT_EQ(Prefs::GetInt("Gold", 0), 0);
  }
}

// What the store writes it reads back: the bound of the file it reads is the bound of the file it
// writes, to the byte, and the bound holds every key a real database makes (10,000 levels won,
// each in the most moves a best can name).
TEST_F(PrefsTest, TheStoreWritesOnlyWhatItReadsBack) {
  Prefs::Open(dir.string());
  for (int n = 1; n <= 10000; ++n) Prefs::SetInt("best_" + std::to_string(n), std::numeric_limits<int>::min());
  Prefs::SetInt("Gold", std::numeric_limits<int>::max());
  ASSERT_TRUE(Prefs::Save());
  const auto saved = Prefs::All();
  Prefs::Open(dir.string());
  EXPECT_EQ(Prefs::All(), saved);
  EXPECT_FALSE(fs::exists(dir / "prefs.json.bad"));

  // A key whose length makes the file exactly the bound saves and reopens; one byte more fails
  // like a full disk does, and the file on disk stays as it was.
  const std::size_t rest = Prefs::Serialize(saved).size() + std::string(R"(, "": 1)").size();
  Prefs::SetInt(std::string(Prefs::kMaxFileBytes - rest, 'k'), 1);
  ASSERT_EQ(Prefs::Serialize(Prefs::All()).size(), Prefs::kMaxFileBytes);
  ASSERT_TRUE(Prefs::Save());
  const std::string atBound = Read(dir / "prefs.json");
  Prefs::Open(dir.string());
  EXPECT_EQ(Prefs::All().size(), saved.size() + 1);
  EXPECT_FALSE(fs::exists(dir / "prefs.json.bad"));
  Prefs::SetInt("x", 1);
  Engine::LogCapture log;
  EXPECT_FALSE(Prefs::Save());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Error);
  EXPECT_NE(log.Lines()[0].text.find("more than the 1048576 a preferences file may hold"), std::string::npos) << log.Lines()[0].text;
  EXPECT_EQ(Prefs::failedSaves(), 1);
  EXPECT_EQ(Read(dir / "prefs.json"), atBound);
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// Each corrupt file is kept under its own number; once the kept ones reach the cap, the next
// is left where it is and nothing is saved over it.
TEST_F(PrefsTest, CorruptFilesAreKeptNumberedUpToTheCap) {
  for (int n = 1; n <= Prefs::kMaxKeptCorruptFiles; ++n) {
    WriteRaw("broken " + std::to_string(n));
    Engine::LogCapture log;
    EXPECT_TRUE(Prefs::Open(dir.string()));
    const fs::path kept = n == 1 ? dir / "prefs.json.bad" : dir / ("prefs.json.bad." + std::to_string(n));
    EXPECT_EQ(Read(kept), "broken " + std::to_string(n));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("moved it to " + kept.string()), std::string::npos) << log.Lines()[0].text;
  }
  EXPECT_EQ(Read(dir / "prefs.json.bad"), "broken 1");  // the first is still the first
  WriteRaw("broken again");
  Engine::LogCapture log;
  EXPECT_FALSE(Prefs::Open(dir.string()));
  ASSERT_EQ(log.CountLevel(Engine::LogLevel::Error), 1);
  EXPECT_NE(log.Texts()[0].find("10 corrupt copies are kept already"), std::string::npos) << log.Texts()[0];
  Prefs::SetInt("Gold", 4);
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(Read(dir / "prefs.json"), "broken again");
  EXPECT_EQ(Prefs::failedSaves(), 1);
}

// Fails one file operation of the store with a chosen errno, as a full disk or a broken device
// would; every other operation is the real one.
class FailingOps : public Prefs::FileOps {
 public:
  enum class Op { OpenRead, OpenWrite, Read, Write, Fsync, Close, Rename };
  FailingOps(Op op, int err) : op_(op), err_(err) { Prefs::SetFileOps(this); }
  ~FailingOps() override { Prefs::SetFileOps(nullptr); }
  int Open(const char* path, int flags, mode_t mode) override {
    const bool write = (flags & O_ACCMODE) != O_RDONLY;
    if ((op_ == Op::OpenRead && !write) || (op_ == Op::OpenWrite && write)) return Fail();
    return FileOps::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* b, std::size_t n) override { return op_ == Op::Read ? Fail() : FileOps::Read(fd, b, n); }
  ssize_t Write(int fd, const void* b, std::size_t n) override {
    // A full disk takes part of the data, then refuses the rest.
    if (op_ == Op::Write) return n > 4 && !wrotePart_ ? (wrotePart_ = true, FileOps::Write(fd, b, 4)) : Fail();
    return FileOps::Write(fd, b, n);
  }
  int Fsync(int fd) override { return op_ == Op::Fsync ? Fail() : FileOps::Fsync(fd); }
  int Close(int fd) override {
    const int rc = FileOps::Close(fd);  // the descriptor is gone either way, as with a real EIO
    return op_ == Op::Close ? Fail() : rc;
  }
  int Rename(const char* a, const char* b) override { return op_ == Op::Rename ? Fail() : FileOps::Rename(a, b); }

 private:
  int Fail() {
    errno = err_;
    return -1;
  }
  Op op_;
  int err_;
  bool wrotePart_ = false;
};

TEST_F(PrefsTest, AFailingWriteSyncCloseOrRenameKeepsTheOldFileByteForByte) {
  using Op = FailingOps::Op;
  struct Case {
    Op op;
    int err;
    const char* reason;
  };
  const Case cases[] = {
      {Op::OpenWrite, EROFS, "cannot create"},      {Op::OpenWrite, ENOSPC, "No space left on device"},
      {Op::Write, ENOSPC, "write failed: No space left on device"}, {Op::Fsync, EIO, "sync failed: Input/output error"},
      {Op::Close, EIO, "close failed: Input/output error"},         {Op::Rename, EIO, "rename failed: Input/output error"},
  };
  const std::string old = R"({"Gold": 7, "game_lvl": 3})";
  for (const Case& c : cases) {
    WriteRaw(old);
    ASSERT_TRUE(Prefs::Open(dir.string()));
    Prefs::SetInt("Gold", 8);
    Engine::LogCapture log;
    {
      FailingOps ops(c.op, c.err);
      EXPECT_FALSE(Prefs::Save()) << c.reason;
    }
    ASSERT_EQ(log.Lines().size(), 1u) << c.reason;
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("Could not save preferences to " + (dir / "prefs.json").string()), std::string::npos);
    EXPECT_NE(log.Lines()[0].text.find(c.reason), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(Read(dir / "prefs.json"), old) << c.reason;
    EXPECT_EQ(Prefs::failedSaves(), 1);
    EXPECT_EQ(Prefs::GetInt("Gold", 0), 8);  // still in memory; the next save may succeed
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "a temporary file was left behind: " << c.reason;
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(Read(dir / "prefs.json"), R"({"Gold": 8, "game_lvl": 3})");
  }
}

// Only a file that does not exist means a new player. One that exists and cannot be read is
// left as it is, with one error line, and nothing is saved over it.
TEST_F(PrefsTest, AFileThatCannotBeReadIsNeverSavedOver) {
  using Op = FailingOps::Op;
  struct Case {
    const char* name;
    Op op;
    int err;  // 0: no injected failure
    std::string make;
    const char* reason;
  };
  const Case cases[] = {
      {"no permission", Op::OpenRead, EACCES, "file", "Permission denied"},
      {"read error", Op::Read, EIO, "file", "Input/output error"},
      {"a folder", Op::OpenRead, 0, "folder", "it is a folder"},
      {"a FIFO", Op::OpenRead, 0, "fifo", "it is not a regular file"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string old = R"({"Gold": 99, "game_lvl": 42})";
    if (c.make == "file") WriteRaw(old);
    if (c.make == "folder") fs::create_directories(dir / "prefs.json" / "inside");
    if (c.make == "fifo") {
      ASSERT_EQ(::mkfifo((dir / "prefs.json").c_str(), 0644), 0);
    }
    Engine::LogCapture log;
    {
      std::unique_ptr<FailingOps> ops;
      if (c.err) ops = std::make_unique<FailingOps>(c.op, c.err);
      EXPECT_FALSE(Prefs::Open(dir.string())) << c.name;
    }
    ASSERT_EQ(log.Lines().size(), 1u) << c.name;
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("cannot be read (" + std::string(c.reason) + ")"), std::string::npos) << log.Lines()[0].text;
    Prefs::SetInt("Gold", 0);
    EXPECT_FALSE(Prefs::Save()) << c.name;
    EXPECT_EQ(Prefs::failedSaves(), 1);
    if (c.make == "file") {
      EXPECT_EQ(Read(dir / "prefs.json"), old) << c.name;
    } else if (c.make == "folder") {
      EXPECT_TRUE(fs::is_directory(dir / "prefs.json" / "inside"));
    } else {
      EXPECT_TRUE(fs::is_fifo(dir / "prefs.json"));
    }
    EXPECT_FALSE(fs::exists(dir / "prefs.json.bad")) << c.name;
  }
}

TEST_F(PrefsTest, ASymbolicLinkIsFollowedAndKept) {
  fs::create_directories(dir / "synced");
  std::ofstream(dir / "synced" / "real.json") << R"({"Gold": 1})";
  fs::create_symlink("synced/real.json", dir / "prefs.json");
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(Prefs::GetInt("Gold", 0), 1);
  Prefs::SetInt("Gold", 2);
  ASSERT_TRUE(Prefs::Save());
  EXPECT_TRUE(fs::is_symlink(dir / "prefs.json"));
  EXPECT_EQ(Read(dir / "synced" / "real.json"), R"({"Gold": 2})");
  // A corrupt target is kept beside the target; the link stays.
  std::ofstream(dir / "synced" / "real.json") << "{";
  EXPECT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(Read(dir / "synced" / "real.json.bad"), "{");
  EXPECT_TRUE(fs::is_symlink(dir / "prefs.json"));
}

TEST_F(PrefsTest, TemporaryFilesOfKilledSavesAreRemovedAtOpen) {
  // The id of a process that has ended: a child that exited and was reaped.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = "prefs.json.tmp." + std::to_string(gone);
  std::ofstream(dir / stale) << "{\"Gold\": 5";
  const std::string live = "prefs.json.tmp." + std::to_string(::getppid());
  std::ofstream(dir / live) << "{";
  std::ofstream(dir / "prefs.json.tmp.notapid") << "{";
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_FALSE(fs::exists(dir / stale));
  EXPECT_TRUE(fs::exists(dir / live));  // a save of a running process may be under way
  EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp.notapid"));
}

TEST_F(PrefsTest, FailedFlushKeepsTheOldFileAndTheValues) {
  Prefs::Open(dir.string());
  Prefs::SetInt("Gold", 1);
  ASSERT_TRUE(Prefs::Save());
  const std::string before = Read(dir / "prefs.json");
  // A folder where the temporary file must go makes creating it fail.
  fs::create_directories(dir / ("prefs.json.tmp." + std::to_string(::getpid())));
  Prefs::SetInt("Gold", 2);
  Engine::LogCapture log;
  EXPECT_FALSE(Prefs::Save());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Error);
  EXPECT_NE(log.Lines()[0].text.find((dir / "prefs.json").string()), std::string::npos) << log.Lines()[0].text;
  EXPECT_EQ(Read(dir / "prefs.json"), before);
  EXPECT_EQ(Prefs::GetInt("Gold", 0), 2);
  fs::remove_all(dir / ("prefs.json.tmp." + std::to_string(::getpid())));
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(Read(dir / "prefs.json"), R"({"Gold": 2})");
}

TEST_F(PrefsTest, FlushIntoAFolderThatCannotExistFails) {
  std::ofstream(dir / "plainfile") << "x";
  Prefs::Open((dir / "plainfile" / "sub").string());
  Prefs::SetInt("Gold", 5);
  Engine::LogCapture log;
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Error), 1);
  EXPECT_EQ(Prefs::GetInt("Gold", 0), 5);
}

// A writer saves over and over with ever larger values while it is killed at random moments;
// the file left behind must always be whole: either an earlier save or a later one.
TEST_F(PrefsTest, KilledWhileSavingNeverLeavesABrokenFile) {
  std::mt19937 rng(1234);
  int lastSeen = -1;
  for (int round = 0; round < 60; ++round) {
    pid_t pid = ::fork();
    if (pid == 0) {
      Engine::Log::SetEcho(false);
      Prefs::Open(dir.string());
      int start = Prefs::GetInt("a", 0);
      for (int i = start + 1;; ++i) {
        // Several keys with the same value: a torn write would show different values.
        Prefs::SetInt("a", i);
        Prefs::SetInt("b", i);
        Prefs::SetInt("c", i);
        Prefs::Save();
      }
    }
    ::usleep(std::uniform_int_distribution<int>(200, 15000)(rng));
    ::kill(pid, SIGKILL);
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    if (!fs::exists(dir / "prefs.json")) {
      EXPECT_EQ(lastSeen, -1) << "the file vanished after round " << round;
      continue;
    }
    Engine::Json j = Engine::Json::parse(Read(dir / "prefs.json"), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "round " << round << ": " << Read(dir / "prefs.json");
    ASSERT_TRUE(j.is_object());
    int a = j["a"].get<int>();
    EXPECT_EQ(j["b"].get<int>(), a);
    EXPECT_EQ(j["c"].get<int>(), a);
    EXPECT_GE(a, lastSeen);
    lastSeen = a;
    // Temporary files of killed writers may remain; they never replace the real file.
  }
  EXPECT_GT(lastSeen, 0);
}

}  // namespace
