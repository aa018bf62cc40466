// SPDX-License-Identifier: MIT
// Files written whole or not at all (platform/output_file.h), and the data folder's lock
// (platform/folder_lock.h).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folder_lock.h"
#include "platform/output_file.h"

namespace fs = std::filesystem;

namespace {

// The cases write through Engine::WriteWholeFile or Engine::OutputFile into a scratch folder of
// their own, then look at both the bytes of the target and the full listing of the folder. A
// temporary file left behind therefore shows up as an extra name, even where the target itself is
// right. Failures are made on purpose, by odd targets, by a replaced set of file operations or by
// a second writer. The last case uses the same folder as the thing that is locked.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("cogsong_output_" + std::to_string(::getpid()));
    // An earlier run that ended before TearDown may have left files under the same process id, and
    // they would break the checks of the listing.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A missing file reads as an empty string, so a test that expects content also fails when the
  // file is gone.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The stream is a temporary: it closes at the end of the statement, so the text is in the file
  // before the next call looks at it.
  static void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  // What the folder holds, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // The order in which a directory is listed is unspecified; sorting makes it comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

TEST_F(OutputFileTest, OnlyARegularFileIsWrittenAndWhatIsRefusedStaysAsItIs) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_directories(dir / "folder");
  const struct {
    // The NUL case gives its length, 9, because building the string from a plain literal would
    // stop at "out".
    std::string path;
    std::string why;
  } refused[] = {
      {(dir / "fifo").string(), "it is a FIFO"},
      {(dir / "folder").string(), "it is a folder"},
      {"/dev/null", "it is a device"},
      {(dir / "missing/out.json").string(), "cannot create " + (dir / "missing/out.json").string() + ".tmp."},
      {std::string("out\0.json", 9), "the name holds a NUL character"},
  };
  for (const auto& r : refused) {
    std::string why;
    EXPECT_FALSE(Engine::WriteWholeFile(r.path, "{}", why)) << r.path;
    // Only the start is compared, since the message for the missing folder goes on after ".tmp.".
    EXPECT_EQ(why.rfind(r.why, 0), 0u) << why;
  }
  // Neither a temporary file nor the folder "missing" may have been made by the refused writes.
  EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "folder"}));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));

  std::string why;
  ASSERT_TRUE(Engine::WriteWholeFile((dir / "out.json").string(), "new", why)) << why;
  EXPECT_EQ(Read(dir / "out.json"), "new");
}

// A write that fails at any step leaves the old file byte for byte and no temporary file.
TEST_F(OutputFileTest, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
  // Only the chosen step fails; the others do real work, so each failure meets the files as the
  // steps before it left them.
  struct Failing : Engine::FileOps {
    int step;  // 0 open, 1 write, 2 fsync, 3 close, 4 rename
    explicit Failing(int s) : step(s) {}
    int Open(const char* p, int f, mode_t m) override { return step == 0 ? (errno = EROFS, -1) : FileOps::Open(p, f, m); }
    // Up to three bytes really reach the file before the error, so "a longer new text" can leave
    // "a l" in the temporary file but never in the target.
    ssize_t Write(int fd, const void* b, std::size_t n) override {
      // A disk that fills after the first bytes.
      return step == 1 ? (FileOps::Write(fd, b, std::min<std::size_t>(n, 3)), errno = ENOSPC, -1) : FileOps::Write(fd, b, n);
    }
    int Fsync(int fd) override { return step == 2 ? (errno = EIO, -1) : FileOps::Fsync(fd); }
    int Close(int fd) override {
      // The descriptor is really closed even when a failure is reported, or the test would leak
      // one.
      const int rc = FileOps::Close(fd);
      return step == 3 ? (errno = EIO, -1) : rc;
    }
    int Rename(const char* a, const char* b) override { return step == 4 ? (errno = EIO, -1) : FileOps::Rename(a, b); }
  };
  // Indexed by step, so the order must match the numbers in Failing. The text after the colon is
  // the system's for the errno set there.
  const char* reasons[] = {"cannot create ", "write failed: No space left on device", "sync failed: Input/output error",
                           "close failed: Input/output error", "rename failed: Input/output error"};
  for (int step = 0; step < 5; ++step) {
    Put(dir / "out.json", "old");
    Failing ops(step);
    Engine::OutputOptions o;
    o.sync = true;
    o.ops = &ops;
    std::string why;
    EXPECT_FALSE(Engine::WriteWholeFile((dir / "out.json").string(), "a longer new text", why, o)) << step;
    EXPECT_NE(why.find(reasons[step]), std::string::npos) << why;
    EXPECT_EQ(Read(dir / "out.json"), "old") << step;
    EXPECT_EQ(Names(), std::vector<std::string>{"out.json"}) << step;
  }
}

TEST_F(OutputFileTest, ALinkIsWrittenThroughAndStaysALink) {
  fs::create_directories(dir / "real");
  Put(dir / "real/out.json", "old");
  fs::create_symlink(dir / "real/out.json", dir / "link.json");
  std::string why;
  ASSERT_TRUE(Engine::WriteWholeFile((dir / "link.json").string(), "new", why)) << why;
  // A rename onto the link's own name would have put a regular file in its place.
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_EQ(Read(dir / "real/out.json"), "new");
}

// Without replace, a file that appears between the check and the rename (another writer's) is
// never written over.
TEST_F(OutputFileTest, WithoutReplaceAFileMadeMeanwhileIsKept) {
  Engine::OutputOptions o;
  o.replace = false;
  Engine::OutputFile f(o);
  ASSERT_TRUE(f.Open((dir / "gen-1.json").string())) << f.error();
  ASSERT_TRUE(f.Write("mine", 4));
  // The other writer comes after Open and Write, so only Commit can notice its file.
  Put(dir / "gen-1.json", "theirs");
  EXPECT_FALSE(f.Commit());
  EXPECT_EQ(f.error(), "exists already");
  EXPECT_EQ(Read(dir / "gen-1.json"), "theirs");
  // The refused commit also removes its own temporary file.
  EXPECT_EQ(Names(), std::vector<std::string>{"gen-1.json"});

  std::string why;
  EXPECT_FALSE(Engine::WriteWholeFile((dir / "gen-1.json").string(), "mine", why, o));
  EXPECT_EQ(why, "exists already");
}

TEST_F(OutputFileTest, AFolderIsHeldByOneProcessUntilItEndsHoweverItEnds) {
  Engine::FolderLock first;
  ASSERT_EQ(first.Acquire(dir.string()), Engine::FolderLock::Result::Held);
  // Another holder in this process is refused as another process would be: the lock belongs to
  // the open file, not to the process.
  Engine::FolderLock second;
  EXPECT_EQ(second.Acquire(dir.string()), Engine::FolderLock::Result::Busy);
  EXPECT_EQ(second.holder(), ::getpid());
  first.Release();
  ASSERT_EQ(second.Acquire(dir.string()), Engine::FolderLock::Result::Held);
  second.Release();

  // A process killed while it holds the folder leaves it free.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    Engine::FolderLock held;
    // The outcome travels as a byte through the pipe, because a failed expectation in the child
    // would not be seen by the parent's test run.
    const char ok = held.Acquire(dir.string()) == Engine::FolderLock::Result::Held ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // This read blocks until the child has tried the lock; without it the parent could get there
  // first.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  Engine::FolderLock third;
  EXPECT_EQ(third.Acquire(dir.string()), Engine::FolderLock::Result::Busy);
  EXPECT_EQ(third.holder(), child);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The wait before this matters: kill only sends the signal, and the lock goes when the ended
  // child's descriptors are closed.
  EXPECT_EQ(third.Acquire(dir.string()), Engine::FolderLock::Result::Held);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
