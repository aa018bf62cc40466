// SPDX-License-Identifier: MIT
// The run in-process, through App::RunGame: designer data that does not fit is refused with one
// error line naming file and field, and the refused run leaves no object behind; a save that
// fails on the way out makes the run fail and keeps the old file.
#include "app/game_app.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace fs = std::filesystem;

namespace {

// Starts the whole game in-process with a chosen command line and judges it by its exit status,
// its logged errors and what it leaves on disk and in the object table. Each fixture test works in
// its own temporary directory, where the run's data and any altered copy of the assets are put.
// The asset directory and the store's file operations are process-wide, so helpers switch them for
// a test and switch them away afterwards. The last test only parses options and starts no game.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The id the next object gets: ids grow and are never reused.
int NextId() {
  // The probe uses up the id it reports, so an object made afterwards gets a higher one. Callers
  // that compare two probes must look strictly between them.
  Engine::GameObject* probe = Engine::GameObject::CreateTemplate("probe");
  const int id = probe->GetInstanceID();
  Engine::DestroyImmediate(probe);
  return id;
}

// The pointers are gathered only after the insert, which may move the strings. They point into
// this by-value copy, so they hold until the run returns.
int RunCogsong(std::vector<std::string> args) {
  args.insert(args.begin(), "cogsong");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return App::RunGame(static_cast<int>(argv.size()), argv.data());
}

class GameRunTest : public ::testing::Test {
 protected:
  // The process id and the test name keep tests that run side by side in several processes out of
  // each other's files.
  fs::path dir = fs::temp_directory_path() / ("cogsong_run_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The asset directory outlives the fixture, so it is moved off the copy before the copy is
    // deleted.
    Engine::Assets::SetDir("");
    fs::remove_all(dir);
  }
  // A copy of the shipped data with one text replaced in one file.
  void MutatedAssets(const std::string& file, const std::string& from, const std::string& to) {
    const fs::path copy = dir / "assets";
    // Starting from a fresh copy each time keeps the changes of several calls from piling up; the
    // source tree itself is never written.
    fs::remove_all(copy);
    fs::copy(fs::path(COGSONG_SOURCE_DIR) / "assets", copy, fs::copy_options::recursive);
    std::string text = Read(copy / file);
    // Only the first match is replaced, so the text must occur first at the place meant. If it is
    // missing, the test fails before the file is written or the directory is switched.
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
    // The unnamed stream closes at the end of this statement, so the text is on disk before any
    // run reads it.
    std::ofstream(copy / file, std::ios::binary | std::ios::trunc) << text;
    Engine::Assets::SetDir(copy.string());
  }
};

TEST_F(GameRunTest, DesignerDataOutsideItsRangeIsRefusedAndTheRunFreesWhatItMade) {
  struct Row {
    const char* file;
    const char* from;
    const char* to;
    // A part of the single error line that must appear; it pins the file, field or bound that
    // tells the designer where to look.
    const char* mustName;
  };
  // Each row breaks one rule. Teeth of 2 is just under the lower bound 3, and layer 32 just over
  // 31. 1e400 and 1e999 do not fit a double, so parsing itself stops. 4294967296 is 2^32 and would
  // become 0 if cut to 32 bits, so the message must show it whole. In the "Small" row the old
  // value slides over to the key "Unused", which keeps the JSON well formed apart from the number.
  const Row rows[] = {
      {"music_box/fireworks.json", "\"maxParticles\": 320", "\"maxParticles\": 2147483647",
       "field \"rocket.subEmitter.maxParticles\": expected a whole number from 1 to 10000, found 2147483647"},
      {"templates/gear_straightv.json", "\"sortingOrder\": 3", "\"sortingOrder\": 2147483647",
       "gear_straightv.json: \"Glow\": component GlowRenderer: field \"sortingOrder\": expected a whole number from -32768 to 32767"},
      {"templates/gear_straightv.json", "\"teeth\": 14", "\"teeth\": 1e400", "gear_straightv.json: not valid JSON (number overflow"},
      {"templates/gear_straightv.json", "\"teeth\": 14", "\"teeth\": 2", "field \"teeth\": expected a whole number from 3 to 120, found 2"},
      {"templates/tile_normal.json", "\"layer\": 8", "\"layer\": 9", "tiles must be on layer 8 (Tile)"},
      {"templates/gear_end.json", "\"layer\": 9", "\"layer\": 32", "field \"layer\": expected a whole number from 0 to 31, found 32"},
      {"board/sprite_collection.json", "0.16,", "1.6,", "field \"backgroundColor\": expected numbers from 0 to 1"},
      {"config/game_configuration.json", "\"Small\"", "\"Small\": {\"Big\": [1e999, 0, 0, 0, 0]}, \"Unused\"",
       "game_configuration.json: not valid JSON (number overflow"},
      {"sounds/effects.json", "\"take_off.wav\"", "\".\"", "/.: is a folder, not a file"},
      {"music_box/music_box.json", "\"teeth\": 10", "\"teeth\": 4294967296", "found 4294967296"},
  };
  for (const Row& row : rows) {
    MutatedAssets(row.file, row.from, row.to);
    // Probed after the assets are changed and right before the run, so the ids between this and
    // the later probe belong to the run.
    const int before = NextId();
    int status = 0;
    std::vector<std::string> errors;
    {
      Engine::LogCapture log;
      status = RunCogsong({"--headless", "--frames", "1", "--data-dir", (dir / "data").string()});
      errors = log.Texts(Engine::LogLevel::Error);
    }
    EXPECT_EQ(status, App::kExitData) << row.to;
    ASSERT_EQ(errors.size(), 1u) << row.to;
    EXPECT_NE(errors[0].find(row.mustName), std::string::npos) << errors[0];
    // All rows share this data directory, so a store written by any refused run would also show up
    // in the rows after it.
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.json")) << row.to;
    const int after = NextId();
    // Both ends are probes that are already destroyed. With 40 before and 47 after, the ids 41 to
    // 46 are looked up, and each must be gone.
    for (int id = before + 1; id < after; ++id)
      ASSERT_EQ(Engine::Object::FindByInstanceID(id), nullptr) << row.to << ": object " << id << " outlived the run";
  }
}

// Fails one operation of the store's save with a chosen errno.
class FailingSave : public Engine::PlayerPrefs::FileOps {
 public:
  enum class Op { Write, Fsync, Close, Rename };
  // Installed for exactly the lifetime of this object, so the run and its save at quit must finish
  // inside the object's scope.
  FailingSave(Op op, int err) : op_(op), err_(err) { Engine::PlayerPrefs::SetFileOps(this); }
  ~FailingSave() override { Engine::PlayerPrefs::SetFileOps(nullptr); }
  // The chosen operation fails without touching the disk; the others go through to the real call,
  // so the save gets as far as the step under test.
  ssize_t Write(int fd, const void* b, std::size_t n) override { return op_ == Op::Write ? Fail() : FileOps::Write(fd, b, n); }
  int Fsync(int fd) override { return op_ == Op::Fsync ? Fail() : FileOps::Fsync(fd); }
  int Close(int fd) override {
    // The descriptor is really closed before a failure is reported, so the faked error leaks none.
    const int rc = FileOps::Close(fd);
    // Only the temporary file's close fails; reading closes too.
    return op_ == Op::Close && writing_ ? Fail() : rc;
  }
  int Open(const char* p, int flags, mode_t mode) override {
    // O_RDONLY is not a bit that can be tested alone, so the access mode is masked out and
    // compared. The flag describes the latest open, which is the one the next close is taken to
    // belong to.
    writing_ = (flags & O_ACCMODE) != O_RDONLY;
    return FileOps::Open(p, flags, mode);
  }
  int Rename(const char* a, const char* b) override { return op_ == Op::Rename ? Fail() : FileOps::Rename(a, b); }

 private:
  // Fails the way the system calls do, with -1 and errno set, so the caller can build its reason
  // from errno.
  int Fail() {
    errno = err_;
    return -1;
  }
  Op op_;
  int err_;
  bool writing_ = false;
};

TEST_F(GameRunTest, AFailedSaveAtQuitFailsTheHeadlessRunAndKeepsTheOldFile) {
  using Op = FailingSave::Op;
  struct Case {
    Op op;
    int err;
    const char* reason;
  };
  // Each reason joins the step that failed with the system's text for the errno: ENOSPC on a write
  // gives "No space left on device".
  const Case cases[] = {{Op::Write, ENOSPC, "write failed: No space left on device"},
                        {Op::Fsync, EIO, "sync failed: Input/output error"},
                        {Op::Close, EIO, "close failed: Input/output error"},
                        {Op::Rename, EROFS, "rename failed: Read-only file system"}};
  const std::string old = R"({"Gold": 3, "game_lvl": 2})";
  for (const Case& c : cases) {
    fs::create_directories(dir / "data");
    // Written anew for each case, so the comparison below starts from known bytes whatever the
    // case before did.
    std::ofstream(dir / "data" / "prefs.json", std::ios::binary | std::ios::trunc) << old;
    int status = 0;
    std::vector<std::string> errors;
    {
      // Must be in place before the run, and is gone at the end of the block, so the final run
      // outside the loop saves with the real operations.
      FailingSave ops(c.op, c.err);
      Engine::LogCapture log;
      status = RunCogsong({"--headless", "--frames", "3", "--data-dir", (dir / "data").string()});
      errors = log.Texts(Engine::LogLevel::Error);
    }
    EXPECT_EQ(status, App::kExitData) << c.reason;
    ASSERT_EQ(errors.size(), 1u) << c.reason;
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    EXPECT_EQ(Read(dir / "data" / "prefs.json"), old) << c.reason;
  }
  // And without a failure the same run succeeds.
  EXPECT_EQ(RunCogsong({"--headless", "--frames", "3", "--data-dir", (dir / "data").string()}), App::kExitOk);
}

TEST_F(GameRunTest, OptionsStateTheirLimits) {
  // 4294967295 is 2^32 - 1, the largest unsigned 32-bit value, so a seed parsed as a signed int
  // would not come through.
  std::vector<std::string> args = {"cogsong", "--frames", "1000000", "--seed", "4294967295"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  auto parsed = App::ParseOptions(static_cast<int>(argv.size()), argv.data());
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->frames, 1000000);
  EXPECT_EQ(*parsed.options->seed, 4294967295u);
  for (std::vector<std::string> bad : {std::vector<std::string>{"cogsong", "--frames", "-1"}, {"cogsong", "--seed", "-1"}}) {
    std::vector<char*> v;
    for (auto& a : bad) v.push_back(a.data());
    // A new capture per command line keeps the count at the errors of this one parse.
    Engine::LogCapture log;
    auto p = App::ParseOptions(static_cast<int>(v.size()), v.data());
    EXPECT_FALSE(p.options) << bad[1];
    EXPECT_EQ(p.status, App::kExitUsage);
    ASSERT_EQ(log.CountLevel(Engine::LogLevel::Error), 1);
    EXPECT_LT(log.Texts()[0].size(), 200u) << log.Texts()[0];
  }
}

}  // namespace
