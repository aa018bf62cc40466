#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  const char* bad[] = {"{\"Gold\": 1", "[1, 2]", "{\"Gold\": \"lots\"}", "{\"Gold\": 1.5}", "{\"Gold\": 99999999999}", ""};
  for (const char* text : bad) {
    fs::remove(dir / "prefs.json.bad");
    WriteRaw(text);
    Engine::LogCapture log;
    Prefs::Open(dir.string());
    EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1) << text;
    EXPECT_EQ(log.Lines().size(), 1u) << text;
    EXPECT_FALSE(fs::exists(dir / "prefs.json")) << text;
    EXPECT_EQ(Read(dir / "prefs.json.bad"), text);
    EXPECT_EQ(Prefs::GetInt("Gold", 0), 0);
  }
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
